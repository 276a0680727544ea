/*
 * Fits the object to the screen once at start and leaves its scale alone when there is no main
 * camera or sprite renderer.
 */
#include "level/set_up_gray_background.hpp"

#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

void SetUpGrayBackground::OnStart() {
  const Camera* camera = GetEngine().MainCamera();
  const auto* sprite = Object().Get<SpriteRenderer>();
  if (camera == nullptr || sprite == nullptr) {
    return;
  }
  // A visible width of 6 over a sprite 3 wide gives an x scale of 2.
  Object().SetLocalScale(
      {camera->VisibleWidth() / sprite->Size().x, camera->VisibleHeight() / sprite->Size().y, 1});
}

ComponentType SetUpGrayBackground::Describe() {
  return ComponentType::Of<SetUpGrayBackground>("SetUpGrayBackground");
}

}  // namespace ink
