/*
 * Brings the display ball in and takes it away again through two routines that move one step per
 * frame. StartDisplayPlayer and TakeThePlayerAway start them and set the rig's velocity, while
 * OnUpdate passes the isShown_ flag on to the emitters each frame. Since the ball and camera move
 * in local coordinates, the rig's drift does not disturb their paths.
 */
#include "menu/display_player.hpp"

#include "platform/physics/rigidbody.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_object.hpp"

namespace ink {

namespace {

// One frame's move of an object's local x (and depth) toward (x, depth), its y kept; true once there.
bool StepToward(SceneObject& object, float x, float depth, float maxDistance) {
  // The test comes before the move, so the call that lands on the target still returns false and
  // the next one returns true. At 60 frames per second the camera steps 10 units, from -9.3 to
  // 0.7, 10.7 and 20, and the fourth call reports arrival.
  const Vec3 at = object.LocalPosition();
  const Vec3 target{x, at.y, depth};
  if (Vec3::Approx(at, target)) {
    return true;
  }
  object.SetLocalPosition(MoveTowards(at, target, maxDistance));
  return false;
}

void PlaceX(SceneObject& object, float x, float depth) {
  object.SetLocalPosition({x, object.LocalPosition().y, depth});
}

}  // namespace

void DisplayPlayer::SetRigVelocity(Vec2 velocity) {
  if (auto* body = Object().Get<Rigidbody2D>()) {
    body->SetVelocity(velocity);
  }
}

void DisplayPlayer::SetTrailEmission(SceneObject& object, bool isOn) {
  // Walking all components reaches several emitters on one object, which a single lookup by type
  // may not. SetEmission is called only on a change, as this runs every frame.
  for (const auto& component : object.Components()) {
    if (auto* emitter = dynamic_cast<ParticleEmitter*>(component.get());
        emitter != nullptr && emitter->isEmitting != isOn) {
      emitter->SetEmission(isOn);
    }
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) {
    SetTrailEmission(*object.Child(i), isOn);
  }
}

void DisplayPlayer::OnUpdate() {
  // Every frame: trails the shops put under the rig follow too, whenever they come.
  SetTrailEmission(Object(), isShown_);
}

void DisplayPlayer::StartDisplayPlayer() {
  isShown_ = true;
  if (SceneObject* camera = displayCamera.Get()) {
    PlaceX(*camera, kCameraShownX, kCameraDepth);
  }
  SetRigVelocity({vel, 0});
  BringForwardThePlayer();
}

Routine DisplayPlayer::BringForwardThePlayer() {
  if (SceneObject* ball = displayPlayer.Get()) {
    PlaceX(*ball, kBallParkedX, 0);
  }
  for (;;) {
    // The reference is resolved anew on each pass, because the ball may disappear while the
    // routine waits for the next frame.
    SceneObject* ball = displayPlayer.Get();
    if (ball == nullptr || StepToward(*ball, kBallShownX, 0, kBallSpeed * GetEngine().DeltaTime())) {
      co_return;
    }
    co_await NextFrame();
  }
}

void DisplayPlayer::TakeThePlayerAway() {
  MoveCameraAwayFromPlayer();
  // Only the velocity is cleared; the rig stays where its drift has taken it, and the next showing
  // goes on from there.
  SetRigVelocity({0, 0});
}

Routine DisplayPlayer::MoveCameraAwayFromPlayer() {
  for (;;) {
    SceneObject* camera = displayCamera.Get();
    if (camera == nullptr) {
      co_return;
    }
    if (StepToward(*camera, kCameraAwayX, kCameraDepth, kCameraSpeed * GetEngine().DeltaTime())) {
      break;
    }
    co_await NextFrame();
  }
  if (SceneObject* ball = displayPlayer.Get()) {
    PlaceX(*ball, kBallParkedX, 0);
  }
  // The flag falls only after the ball is parked, so the trail keeps emitting while the camera is
  // still leaving.
  isShown_ = false;
}

// The range of vel includes negative values, which make the rig drift the other way.
ComponentType DisplayPlayer::Describe() {
  return ComponentType::Of<DisplayPlayer>("DisplayPlayer")
      .Field("vel", &DisplayPlayer::vel, Range{-1000, 1000})
      .Field("displayPlayer", &DisplayPlayer::displayPlayer)
      .Field("displayCamera", &DisplayPlayer::displayCamera);
}

}  // namespace ink
