#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/base/vec.hpp"
#include "platform/scene/scene_object.hpp"

class b2Body;
class b2World;

namespace ink {

class Engine;
class Collider2D;
class Rigidbody2D;

// One Box2D world per scene, stepped at the engine's fixed step (EngineDef::fixedStep) with an
// accumulator: a frame runs as many steps as its time owes, at most EngineDef::maxStepsPerFrame, and
// a stall's excess time is dropped. After each step, the contacts and trigger enters/leaves collected
// during it are delivered to the components of both objects (collider's object and body's object).
//
// Each step, in this order:
//  1. bodies take over what code did to their objects: a moved dynamic or static body is teleported,
//     a moved kinematic body is given the velocity that follows its object's motion; forces added
//     since the last step are applied; colliders rebuild their fixtures when their shape, scale,
//     offset, body or material changed, and colliders without a body follow their object;
//  2. the Box2D step, in which a kinematic body moved by code pushes a dynamic body at rest out of
//     its way without bouncing it off (Rigidbody2D);
//  3. a body so pushed is put back at rest; dynamic and kinematic bodies write their poses back into
//     their objects (except a kinematic body following code: its object stays where code put it);
//  4. the step's events are delivered, oldest first, to every created component of the active
//     objects involved (disabled components included). A record is dropped once either of its
//     colliders' objects is gone. Events caused during delivery (a handler disables a collider
//     inside a trigger) are delivered in the same pass.
//
// Component code never runs while Box2D is stepping, so handlers may change bodies and colliders
// freely. A fixture rebuilt for a new shape or body keeps its contacts: it gets no second contact
// begin or trigger enter for a pair that was already touching.
class PhysicsWorld {
 public:
  static constexpr Vec2 kGravity{0, -9.81f};  // world units/s²; the ball cancels it with gravityScale 0

  // The point query's second key for a collider's object (higher is in front): the layer above
  // gives the sorting order of what is drawn there. Without one, every object ranks 0.
  using SortKey = std::function<int(const SceneObject&)>;

  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();

  // Makes the engine's world: it steps after the per-frame steps and empties itself at every scene
  // change. Call once, before the first scene.
  static PhysicsWorld& Install(Engine& engine, SortKey sortKey = {});

  // An empty world for a new scene. Bodies and colliders of objects kept across loads are rebuilt
  // in it at their objects' poses.
  void Reset();
  // Runs the steps owed for `deltaTime` seconds of game time.
  void Advance(double deltaTime);
  // The front-most collider at a world point (triggers included): lowest world z first, then the
  // higher sort key of the collider's object, then the later in scene order.
  // Disabled colliders and colliders of disabled bodies are not found.
  Collider2D* QueryPoint(Vec2 world) const;

  // How far the game clock is into the next step, as a fraction of a step (0..1).
  float InterpolationAlpha() const;
  // The object's local-to-world transform as drawing should show it: when the object is moved by a
  // dynamic or kinematic body (its own or an ancestor's) and code has not placed it since the last
  // step, blended between the body's last two step poses by InterpolationAlpha; otherwise its plain
  // LocalToWorld.
  Affine2 InterpolatedLocalToWorld(const SceneObject& object) const;
  // Fixed steps run since the engine started.
  std::int64_t StepCount() const;

 private:
  friend class Rigidbody2D;
  friend class Collider2D;

  struct Impl;

  // While one exists, contacts that end because the given collider's fixture or the given body is
  // being replaced are remembered instead of reported, and the replacement's matching begins are
  // swallowed: a rebuild is not an exit followed by an enter.
  class KeepContacts {
   public:
    KeepContacts(PhysicsWorld& physics, const Collider2D* collider, const b2Body* body);
    KeepContacts(const KeepContacts&) = delete;
    KeepContacts& operator=(const KeepContacts&) = delete;
    ~KeepContacts();

   private:
    Impl& impl_;
  };

  b2World& World() const;
  // Changes whenever a Rigidbody2D comes or goes or the world is replaced: which body a collider
  // belongs to, and that body's Box2D part, hold only while it stays the same.
  std::uint64_t BodyGeneration() const;
  void OnBodiesChanged();
  void Add(Rigidbody2D& body);
  void Remove(Rigidbody2D& body);
  void Add(Collider2D& collider);
  void Remove(Collider2D& collider);

  void SyncBeforeStep();
  void WriteBackAfterStep();
  void Dispatch();

  Engine& engine_;
  SortKey sortKey_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ink
