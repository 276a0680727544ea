#pragma once

namespace ink {

class Engine;

// Routes the primary pointer to UI elements each frame, before the per-frame steps: a press on an
// interactable button and a release over it clicks it.
class UiSystem {
 public:
  explicit UiSystem(Engine& engine) : engine_(engine) {}
  void RoutePointer();

 private:
  Engine& engine_;
};

}  // namespace ink
