#pragma once

// Putting the ball in flight, for tests and benchmarks: straight onto a course, or the player's way
// (a press in the spawn area, a drag, the release) through a session's input.

#include "platform/base/vec.hpp"

namespace ink {
class GameSession;
class SceneObject;
}  // namespace ink

namespace ink::support {

// The speed the game holds the ball at once shot, in world units per second: the player's speed
// setting of 200 pushing a ball of mass 1 for one 0.02 s physics step.
inline constexpr float kBallSpeed = 4;

// Puts `body` at `at`, keeping its depth, flying at `velocity` (world units per second): as if it
// had been shot from there. Throws std::runtime_error when it has no Rigidbody2D.
void Launch(SceneObject& body, Vec2 at, Vec2 velocity);

// Presses on the spawn area's centre and drags `drag` (world units) away from it, running a frame
// after each: the ball is placed and aimed. Returns where the press went.
Vec2 AimFromSpawnArea(GameSession& session, Vec2 drag);
// Lifts the pointer (the aimed ball is shot) and runs a frame.
void Release(GameSession& session);

}  // namespace ink::support
