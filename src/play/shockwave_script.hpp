#pragma once

#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// A ring (or any effect) that grows once and vanishes: every frame while its object is active, its
// local scale grows by `speed` on every axis (per frame, not per second), and once the x scale is
// past `size` the object switches itself off. Nothing shrinks it back: switched on again, it is
// already past `size` and vanishes in its first frame.
class ShockwaveScript : public Component {
 public:
  // ---- Set by the level ----
  float speed = 0;  // scale added per frame
  float size = 0;   // the local x scale past which the object switches off

  static ComponentType Describe();

 protected:
  void OnUpdate() override;
};

}  // namespace ink
