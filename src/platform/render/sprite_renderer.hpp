#pragma once

#include <string>
#include <utility>

#include "platform/base/color.hpp"
#include "platform/base/rect.hpp"
#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// How a sprite reacts to the sprite masks whose sorting range holds its sorting order.
enum class MaskInteraction { None, VisibleInside, VisibleOutside };

template <>
struct EnumNames<MaskInteraction> {
  static constexpr std::pair<const char*, MaskInteraction> kValues[] = {
      {"None", MaskInteraction::None},
      {"VisibleInside", MaskInteraction::VisibleInside},
      {"VisibleOutside", MaskInteraction::VisibleOutside}};
};

// A piece of art drawn at its object's transform: a rectangle of `size` local units centred on the
// object, tinted by `color`. Sprites draw by sorting order (higher in front). Shown while enabled and
// its object is active.
class SpriteRenderer : public Component {
 public:
  std::string sprite;  // the art's name in the atlas
  Color color;
  Vec2 size{1, 1};  // drawn size in the object's local units, before its scale
  int sortingOrder = 0;
  MaskInteraction maskInteraction = MaskInteraction::None;

  // The world-space box around the drawn rectangle (size times the object's scale, rotated with it).
  Rect Bounds() const;

  static ComponentType Describe();
};

}  // namespace ink
