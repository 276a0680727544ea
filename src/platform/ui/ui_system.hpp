#pragma once

#include "platform/base/vec.hpp"
#include "platform/scene/handle.hpp"

namespace ink {

class Button;
class Engine;

// Routes the primary pointer to UI buttons each frame, before the per-frame steps. A press picks the
// top-most active, enabled, interactable button whose rectangle holds the pointer (top-most: the last
// in scene order, which is drawn last); a release over that same button clicks it. A release
// elsewhere, or a button that stopped being clickable in between, clicks nothing.
class UiSystem {
 public:
  explicit UiSystem(Engine& engine) : engine_(engine) {}
  // Makes the engine's router: it runs before the per-frame steps of every frame. Call once.
  static UiSystem& Install(Engine& engine);
  void RoutePointer();
  // The button the pointer pressed and still holds, or null: drawn pressed.
  const Button* Held() const { return pressed_.Get(); }

 private:
  // The top-most clickable button at a world point, or null.
  Button* ButtonAt(Vec2 world) const;

  Engine& engine_;
  Ref<Button> pressed_;  // the button the current press started on
};

}  // namespace ink
