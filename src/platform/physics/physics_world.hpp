#pragma once

#include <memory>

#include "platform/base/vec.hpp"

namespace ink {

class Engine;
class Collider2D;

// One Box2D world per scene, stepped at the engine's fixed step (EngineDef::fixedStep) with an
// accumulator: a frame runs as many steps as its time owes, at most EngineDef::maxStepsPerFrame, and
// a stall's excess time is dropped. After each step, the contacts and trigger enters/leaves collected
// during it are delivered to the components of both objects (collider's object and body's object).
class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();

  // An empty world for a new scene.
  void Reset();
  // Runs the steps owed for `deltaTime` seconds of game time.
  void Advance(double deltaTime);
  // The front-most collider at a world point (triggers included): lowest world z first, then the
  // higher sorting order of a sprite on the collider's object, then the later in scene order.
  Collider2D* QueryPoint(Vec2 world) const;

 private:
  struct Impl;
  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ink
