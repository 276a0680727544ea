#include "platform/ui/image.hpp"

namespace ink {

ComponentType Image::Describe() {
  return ComponentType::Of<Image>("Image").Field("sprite", &Image::sprite_).Field("color", &Image::color_);
}

}  // namespace ink
