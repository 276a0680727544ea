/*
 * Works out a mask's world box from its object's transform and local size, and registers its
 * fields by name, giving the size a range of 0 to 10000.
 */
#include "platform/render/sprite_mask.hpp"

#include "platform/scene/scene_object.hpp"

namespace ink {

Rect SpriteMask::Bounds() const {
  return Object().WorldBoundsOfBox(size);
}

ComponentType SpriteMask::Describe() {
  return ComponentType::Of<SpriteMask>("SpriteMask")
      .Field("sprite", &SpriteMask::sprite)
      .Field("size", &SpriteMask::size, Range{0, 10000})
      .Field("isCustomRange", &SpriteMask::isCustomRange)
      .Field("frontSortingOrder", &SpriteMask::frontSortingOrder)
      .Field("backSortingOrder", &SpriteMask::backSortingOrder);
}

}  // namespace ink
