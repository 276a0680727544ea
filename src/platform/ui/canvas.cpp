/*
 * Sizes the canvas from the screen and fits its object to the main camera, reading both afresh at
 * each call and caching nothing.
 */
#include "platform/ui/canvas.hpp"

#include "platform/render/camera.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

Rect Canvas::LocalRect() const {
  const ScreenSize screen = GetEngine().Screen();
  // A 1080 x 2400 screen gives half {540, 1200}; only the height follows the screen.
  const Vec2 half{kReferenceWidth / 2,
                  kReferenceWidth * static_cast<float>(screen.height) / static_cast<float>(screen.width) / 2};
  return {-half, half};
}

float Canvas::WorldPerUnit() const {
  const Camera* camera = GetEngine().MainCamera();
  return camera != nullptr ? camera->VisibleWidth() / kReferenceWidth : 0;
}

void Canvas::Layout() {
  const Camera* camera = GetEngine().MainCamera();
  if (camera == nullptr) {
    return;
  }
  SceneObject& object = Object();
  const Vec3 centre = camera->Object().Position();
  object.SetPosition({centre.x, centre.y, object.Position().z});
  object.SetRotation(0);
  // Local scale so that the lossy scale is WorldPerUnit() whatever the ancestors' scales are.
  const float k = WorldPerUnit();
  // Dividing by the parent's lossy scale cancels it: k 0.01 under a parent scaled 2 gives 0.005. A
  // zero parent scale can't be cancelled, so k is used as it is.
  const Vec3 parentScale = object.Parent() != nullptr ? object.Parent()->LossyScale() : Vec3{1, 1, 1};
  object.SetLocalScale({parentScale.x != 0 ? k / parentScale.x : k,
                        parentScale.y != 0 ? k / parentScale.y : k, object.LocalScale().z});
}

ComponentType Canvas::Describe() {
  return ComponentType::Of<Canvas>("Canvas");
}

}  // namespace ink
