/*
 * Puts a body in flight directly, or shoots the ball through pointer input in two halves,
 * AimFromSpawnArea leaving the pointer down until Release lifts it.
 */
#include "support/ball_flight.hpp"

#include <stdexcept>

#include "app/game_session.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_object.hpp"

namespace ink::support {

void Launch(SceneObject& body, Vec2 at, Vec2 velocity) {
  Rigidbody2D* rigidbody = body.Get<Rigidbody2D>();
  // Checked before anything changes, so a throw leaves the body where it was.
  if (rigidbody == nullptr) {
    throw std::runtime_error(body.Path() + " has no Rigidbody2D to launch");
  }
  body.SetPosition({at, body.Position().z});
  rigidbody->SetVelocity(velocity);
}

Vec2 AimFromSpawnArea(GameSession& session, Vec2 drag) {
  Engine& engine = session.GetEngine();
  Input& input = engine.Get<Input>();
  const Camera& camera = *engine.MainCamera();
  const Vec2 spawn = engine.Find("SpawnArea")->Position().xy();
  input.FeedPointerDown(camera.WorldToScreen(spawn));
  // A frame of its own lets the game handle the press at the spawn point before the pointer moves.
  session.Frame();
  input.FeedPointerMove(camera.WorldToScreen(spawn + drag));
  session.Frame();
  return spawn;
}

void Release(GameSession& session) {
  session.GetEngine().Get<Input>().FeedPointerUp();
  session.Frame();
}

}  // namespace ink::support
