/*
 * Turns each frame's pointer state into clicks, drags and wheel scrolling. Install hooks
 * RoutePointer in ahead of the updates; it converts the pointer to a world point, hit-tests by
 * walking the active objects, and carries a press from frame to frame in pressed_, scrolled_,
 * pressAt_ and isDragging_. The order within a frame matters: press, drag, end of drag, then
 * click, so a drag that starts on the release frame has already cancelled the click.
 */
#include "platform/ui/ui_system.hpp"

#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/selectable.hpp"

namespace ink {

Selectable* UiSystem::SelectableAt(Vec2 world) const {
  Selectable* top = nullptr;
  engine_.VisitActive([&](SceneObject& object) {
    Selectable* selectable = object.Get<Selectable>();
    const RectTransform* rect = object.Get<RectTransform>();
    if (selectable != nullptr && rect != nullptr && selectable->IsEnabled() && selectable->IsInteractable() &&
        rect->WorldRect().Contains(world)) {
      top = selectable;  // later in scene order wins
    }
    // True keeps the walk going, since a later object may cover this one.
    return true;
  });
  return top;
}

ScrollView* UiSystem::ScrollViewAt(Vec2 world) const {
  ScrollView* inner = nullptr;
  engine_.VisitActive([&](SceneObject& object) {
    ScrollView* view = object.Get<ScrollView>();
    const RectTransform* rect = object.Get<RectTransform>();
    if (view != nullptr && rect != nullptr && view->IsEnabled() && rect->WorldRect().Contains(world)) {
      inner = view;  // a view inside another comes later in scene order
    }
    return true;
  });
  return inner;
}

UiSystem& UiSystem::Install(Engine& engine) {
  UiSystem& ui = engine.Add(std::make_unique<UiSystem>(engine));
  // The hook holds a reference to the system, so the system must live as long as the hook can run.
  engine.AddHook(FrameStage::kBeforeUpdate, [&ui](double) { ui.RoutePointer(); });
  return ui;
}

void UiSystem::RoutePointer() {
  const Input& input = engine_.Get<Input>();
  const Camera* camera = engine_.MainCamera();
  // With no camera there is no world point to test, so the press is forgotten and its later
  // release clicks nothing.
  if (camera == nullptr) {
    pressed_ = {};
    scrolled_ = {};
    isDragging_ = false;
    return;
  }
  const Vec2 world = camera->ScreenToWorld(input.PointerPosition());
  if (input.WheelSteps() != 0) {
    if (ScrollView* view = ScrollViewAt(world)) {
      view->Wheel(input.WheelSteps());
    }
  }
  // A press and its release may arrive in the same frame: the press is handled first.
  if (input.PointerWentDown()) {
    Selectable* selectable = SelectableAt(world);
    pressed_ =
        selectable != nullptr ? Ref<Selectable>(selectable->Object().Ref(), selectable) : Ref<Selectable>{};
    ScrollView* view = ScrollViewAt(world);
    scrolled_ = view != nullptr ? view->Object().GetRef<ScrollView>() : Ref<ScrollView>{};
    pressAt_ = world;
    isDragging_ = false;
  }
  if (input.PointerHeld() || input.PointerWentUp()) {
    if (ScrollView* view = scrolled_.Get()) {
      if (!isDragging_) {
        const float worldPerUnit = view->Object().LossyScale().y;  // of the view's own UI units
        // The threshold scales with the view: at a scale of 0.01 it is 20 * 0.01 = 0.2 world
        // units, so a move of 0.15 can still click and one of 0.25 drags.
        if ((world - pressAt_).Length() > kDragStartUnits * worldPerUnit) {
          isDragging_ = true;
          pressed_ = {};  // a drag clicks nothing
          view->BeginDrag(pressAt_);
        }
      }
      if (isDragging_) {
        view->Drag(world);
      }
    }
  }
  if (input.PointerWentUp() || input.PointerWasCancelled()) {
    if (ScrollView* view = scrolled_.Get(); view != nullptr && isDragging_) {
      view->EndDrag();
    }
    scrolled_ = {};
    isDragging_ = false;
  }
  if (input.PointerWasCancelled() && !input.PointerWentUp()) {
    pressed_ = {};
  }
  if (input.PointerWentUp()) {
    Selectable* pressed = pressed_.Get();
    // Cleared before Click, so handlers it runs already see Held() as null.
    pressed_ = {};
    if (pressed != nullptr && SelectableAt(world) == pressed) {
      pressed->Click();
    }
  }
}

}  // namespace ink
