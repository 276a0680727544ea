/*
 * Keeps the spawn area's picture and collider the same size and enlarges both to the whole field
 * on request. Every size change goes through SetSize, whether it comes from creation, the hint or
 * the Space key. The animated path ends in the same ResizeSpawnArea that other code can call
 * directly.
 */
#include "level/set_up_spawn_area.hpp"

#include "platform/anim/animator.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

namespace {
constexpr int kSortingOrder = 900;
constexpr float kShrinkSeconds = 0.25f;
constexpr Vec3 kWholeFieldPosition{0, 0, 0.1f};

// A wall's thickness in world units: its sprite's drawn height times its local y scale (the wall's
// art runs along its local x axis, so y is across the wall). Zero when the wall is missing.
float WallThickness(const Engine& engine, std::string_view name) {
  const SceneObject* wall = engine.Find(name);
  const SpriteRenderer* sprite = wall != nullptr ? wall->Get<SpriteRenderer>() : nullptr;
  return sprite != nullptr ? sprite->Size().y * wall->LocalScale().y : 0;
}

// An area without an animator skips the animation, and AnimateArea still resizes it.
void PlayState(SceneObject& area, std::string_view state) {
  if (auto* animator = area.Get<Animator>()) {
    animator->Play(state);
  }
}
}  // namespace

void SetUpSpawnArea::OnCreate() {
  if (const auto* sprite = Object().Get<SpriteRenderer>()) {
    // Writing the sprite's own size back leaves the picture unchanged and brings the collider into
    // line with it.
    SetSize(sprite->Size());
  }
}

void SetUpSpawnArea::OnStart() {
  if (auto* sprite = Object().Get<SpriteRenderer>()) {
    sprite->SetSortingOrder(kSortingOrder);
  }
}

void SetUpSpawnArea::OnUpdate() {
  if (GetEngine().Get<Input>().KeyPressed(Key::Space)) {
    AnimateArea();
  }
}

void SetUpSpawnArea::SetFullScreen() {
  AnimateArea();
}

Routine SetUpSpawnArea::AnimateArea() {
  PlayState(Object(), "SpawnAreaShrinkAnim");
  co_await Wait(kShrinkSeconds);
  // The resize stands between the two states, so the jump in size and place comes after the shrink
  // has had its time and before the grow begins.
  ResizeSpawnArea();
  PlayState(Object(), "SpawnAreaGrowAnim");
}

void SetUpSpawnArea::ResizeSpawnArea() {
  Engine& engine = GetEngine();
  // The move comes before the camera test, so without a main camera the area is still centred but
  // keeps its size.
  Object().SetPosition(kWholeFieldPosition);
  const Camera* camera = engine.MainCamera();
  if (camera == nullptr) {
    return;
  }
  const float h = camera->VisibleHeight();
  const float w = camera->VisibleWidth();
  // With w = 6 and a wall 0.5 thick the area is 5.5 wide, from -2.75 to 2.75; a missing wall takes
  // nothing off.
  SetSize({w - WallThickness(engine, "LeftWall"), h - WallThickness(engine, "TopWall")});
}

void SetUpSpawnArea::SetSize(Vec2 size) {
  if (auto* sprite = Object().Get<SpriteRenderer>()) {
    sprite->SetSize(size);
  }
  if (auto* collider = Object().Get<BoxCollider2D>()) {
    collider->SetSize(size);
  }
}

ComponentType SetUpSpawnArea::Describe() {
  return ComponentType::Of<SetUpSpawnArea>("SetUpSpawnArea")
      .Handler("SetFullScreen", &SetUpSpawnArea::SetFullScreen);
}

}  // namespace ink
