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
//
// The fields are set through the setters, which tell the object that what it draws changed (the
// subtree revision rises): the renderer keeps what unchanged subtrees draw from frame to frame and
// looks at none of their sprites until then.
class SpriteRenderer : public Component {
 public:
  const std::string& Sprite() const { return sprite_; }  // the art's name in the atlas
  void SetSprite(std::string sprite);
  Color GetColor() const { return color_; }
  void SetColor(Color color);
  Vec2 Size() const { return size_; }  // drawn size in the object's local units, before its scale
  void SetSize(Vec2 size);
  int SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order);
  MaskInteraction GetMaskInteraction() const { return maskInteraction_; }
  void SetMaskInteraction(MaskInteraction interaction);
  SpriteDrawMode DrawMode() const { return drawMode_; }
  void SetDrawMode(SpriteDrawMode mode);
  float PixelsPerUnit() const { return pixelsPerUnit_; }  // Sliced: art pixels per world unit of the corners
  void SetPixelsPerUnit(float pixelsPerUnit);

  // The world-space box around the drawn rectangle (size times the object's scale, rotated with it).
  Rect Bounds() const;

  static ComponentType Describe();

 private:
  // Sets a field; a change is told to the object.
  template <class T>
  void Set(T& field, T value);

  std::string sprite_;
  Color color_;
  Vec2 size_{1, 1};
  int sortingOrder_ = 0;
  MaskInteraction maskInteraction_ = MaskInteraction::None;
  SpriteDrawMode drawMode_ = SpriteDrawMode::Simple;
  float pixelsPerUnit_ = 100;
};

}  // namespace ink
