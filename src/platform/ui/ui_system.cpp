#include "platform/ui/ui_system.hpp"

#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/rect_transform.hpp"

namespace ink {

Button* UiSystem::ButtonAt(Vec2 world) const {
  Button* top = nullptr;
  engine_.VisitActive([&](SceneObject& object) {
    Button* button = object.Get<Button>();
    const RectTransform* rect = object.Get<RectTransform>();
    if (button != nullptr && rect != nullptr && button->IsEnabled() && button->IsInteractable() &&
        rect->WorldRect().Contains(world)) {
      top = button;  // later in scene order wins
    }
    return true;
  });
  return top;
}

UiSystem& UiSystem::Install(Engine& engine) {
  UiSystem& ui = engine.Add(std::make_unique<UiSystem>(engine));
  engine.AddHook(FrameStage::kBeforeUpdate, [&ui](double) { ui.RoutePointer(); });
  return ui;
}

void UiSystem::RoutePointer() {
  const Input& input = engine_.Get<Input>();
  const Camera* camera = engine_.MainCamera();
  if (camera == nullptr) {
    pressed_ = {};
    return;
  }
  // A press and its release may arrive in the same frame: the press is handled first.
  if (input.PointerWentDown()) {
    Button* button = ButtonAt(camera->ScreenToWorld(input.PointerPosition()));
    pressed_ = button != nullptr ? button->Object().GetRef<Button>() : Ref<Button>{};
  }
  if (input.PointerWasCancelled() && !input.PointerWentUp()) {
    pressed_ = {};
  }
  if (input.PointerWentUp()) {
    Button* pressed = pressed_.Get();
    pressed_ = {};
    if (pressed != nullptr && ButtonAt(camera->ScreenToWorld(input.PointerPosition())) == pressed) {
      pressed->Click();
    }
  }
}

}  // namespace ink
