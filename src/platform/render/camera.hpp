#pragma once

#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// The main orthographic camera, centred on its object (the world origin in every scene), looking at
// the screen plane. The visible area is 2 * orthographicSize high and as wide as the screen ratio gives.
class Camera : public Component {
 public:
  float orthographicSize = 5;  // half the visible height, world units
  Color backgroundColor{0.5f, 0.5f, 0.5f, 1};

  // Visible area in world units: H = 2 * size, W = H / screen height * screen width (division first).
  float VisibleHeight() const { return 2 * orthographicSize; }
  float VisibleWidth() const;
  // Screen pixels (origin top-left, the virtual screen) to world units, and back.
  Vec2 ScreenToWorld(Vec2 pixels) const;
  Vec2 WorldToScreen(Vec2 world) const;

  static ComponentType Describe();

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ink
