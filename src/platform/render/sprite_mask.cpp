#include "platform/render/sprite_mask.hpp"

#include "platform/scene/scene_object.hpp"

namespace ink {

Rect SpriteMask::Bounds() const {
  const Affine2 toWorld = Object().LocalToWorld();
  const Vec2 half = size * 0.5f;
  return Rect::Bounding({-half, half}, [&](Vec2 p) { return toWorld.Apply(p); });
}

ComponentType SpriteMask::Describe() {
  return ComponentType::Of<SpriteMask>("SpriteMask")
      .Field("sprite", &SpriteMask::sprite)
      .Field("size", &SpriteMask::size)
      .Field("isCustomRange", &SpriteMask::isCustomRange)
      .Field("frontSortingOrder", &SpriteMask::frontSortingOrder)
      .Field("backSortingOrder", &SpriteMask::backSortingOrder);
}

}  // namespace ink
