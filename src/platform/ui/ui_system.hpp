#pragma once

#include "platform/base/vec.hpp"
#include "platform/scene/handle.hpp"

namespace ink {

class Engine;
class ScrollView;
class Selectable;

// Routes the primary pointer to the UI each frame, before the per-frame steps.
// - A press picks the top-most active, enabled, interactable selectable (button or toggle) whose
//   rectangle holds the pointer (top-most: the last in scene order, which is drawn last), and the
//   innermost scroll view under it; a release over that same selectable clicks it. A release
//   elsewhere, or a selectable that stopped being clickable in between, clicks nothing.
// - A press that moves more than kDragStartUnits UI units inside a scroll view becomes a drag of
//   that view: the view follows the pointer and is flung on release, and the press clicks nothing.
// - The mouse wheel scrolls the innermost scroll view under the pointer.
class UiSystem {
 public:
  static constexpr float kDragStartUnits = 20;  // UI units of the scroll view

  explicit UiSystem(Engine& engine) : engine_(engine) {}
  // Makes the engine's router: it runs before the per-frame steps of every frame. Call once.
  static UiSystem& Install(Engine& engine);
  void RoutePointer();
  // The selectable the pointer pressed and still holds, or null: drawn pressed.
  const Selectable* Held() const { return pressed_.Get(); }

 private:
  // The top-most clickable selectable at a world point, or null.
  Selectable* SelectableAt(Vec2 world) const;
  ScrollView* ScrollViewAt(Vec2 world) const;

  Engine& engine_;
  Ref<Selectable> pressed_;   // the selectable the current press started on
  Ref<ScrollView> scrolled_;  // the scroll view under the press, dragged once it moves far enough
  Vec2 pressAt_;              // world
  bool isDragging_ = false;
};

}  // namespace ink
