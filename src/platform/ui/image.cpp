/*
 * Registers the image's data fields; color is animated through its getter and setter.
 */
#include "platform/ui/image.hpp"

namespace ink {

ComponentType Image::Describe() {
  return ComponentType::Of<Image>("Image")
      .Field("sprite", &Image::sprite_)
      .AnimatedField("color", &Image::color_, &Image::GetColor, &Image::SetColor);
}

}  // namespace ink
