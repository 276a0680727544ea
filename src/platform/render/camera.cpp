/*
 * Converts between pixels of the engine's screen and world units around the camera's object, and
 * keeps the camera registered as the engine's main one while it is enabled.
 */
#include "platform/render/camera.hpp"

#include "platform/scene/engine.hpp"

namespace ink {

float Camera::VisibleWidth() const {
  const ScreenSize screen = GetEngine().Screen();
  return VisibleHeight() / static_cast<float>(screen.height) * static_cast<float>(screen.width);
}

Vec2 Camera::ScreenToWorld(Vec2 pixels) const {
  const ScreenSize screen = GetEngine().Screen();
  const Vec3 centre = Object().Position();
  const float h = VisibleHeight(), w = VisibleWidth();
  // Pixel y grows downwards and world y upwards, hence the swapped subtraction. With size 5 on an
  // 800 by 400 screen the area is 20 by 10, so pixel (800, 0) lands at centre + (10, 5).
  return {centre.x + (pixels.x / static_cast<float>(screen.width) - 0.5f) * w,
          centre.y + (0.5f - pixels.y / static_cast<float>(screen.height)) * h};
}

Vec2 Camera::WorldToScreen(Vec2 world) const {
  const ScreenSize screen = GetEngine().Screen();
  const Vec3 centre = Object().Position();
  const float h = VisibleHeight(), w = VisibleWidth();
  return {((world.x - centre.x) / w + 0.5f) * static_cast<float>(screen.width),
          (0.5f - (world.y - centre.y) / h) * static_cast<float>(screen.height)};
}

void Camera::OnEnable() {
  GetEngine().SetMainCamera(this);
}

void Camera::OnDisable() {
  // Another camera may have taken over as the main one since; it must stay registered.
  if (GetEngine().MainCamera() == this) {
    GetEngine().SetMainCamera(nullptr);
  }
}

ComponentType Camera::Describe() {
  return ComponentType::Of<Camera>("Camera")
      .Field("orthographicSize", &Camera::orthographicSize, Range{0.001, 10000})
      .Field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace ink
