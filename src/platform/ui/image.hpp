#pragma once

#include <string>

#include "platform/base/color.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// A UI picture: the named art stretched over its object's RectTransform, tinted by its colour.
// Shown while enabled and its object is active.
class Image : public Component {
 public:
  const std::string& Sprite() const { return sprite_; }
  void SetSprite(std::string sprite) { sprite_ = std::move(sprite); }
  Color GetColor() const { return color_; }
  void SetColor(Color color) { color_ = color; }

  static ComponentType Describe();

 private:
  std::string sprite_;  // the art's name in the atlas; empty draws a plain rectangle of the colour
  Color color_;
};

}  // namespace ink
