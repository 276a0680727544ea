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

// Simple stretches the art over the drawn rectangle; Sliced keeps the art's 9-slice corners at their
// own size (pixelsPerUnit art pixels per world unit, whatever the object's scale) and stretches the
// edges and the middle. Art without slice borders draws Simple either way.
enum class SpriteDrawMode { Simple, Sliced };

template <>
struct EnumNames<SpriteDrawMode> {
  static constexpr std::pair<const char*, SpriteDrawMode> kValues[] = {{"Simple", SpriteDrawMode::Simple},
                                                                       {"Sliced", SpriteDrawMode::Sliced}};
};

// A piece of art drawn at its object's transform: a rectangle of `size` local units centred on the
// object, tinted by `color`. Sprites draw by sorting order (higher in front), then by depth (the
// world z: farther first), then in scene order. Shown while enabled and its object is active.
class SpriteRenderer : public Component {
 public:
  std::string sprite;  // the art's name in the atlas
  Color color;
  Vec2 size{1, 1};  // drawn size in the object's local units, before its scale
  int sortingOrder = 0;
  MaskInteraction maskInteraction = MaskInteraction::None;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
  float pixelsPerUnit = 100;  // Sliced: art pixels per world unit of the corners

  // The world-space box around the drawn rectangle (size times the object's scale, rotated with it).
  Rect Bounds() const;

  static ComponentType Describe();
};

}  // namespace ink
