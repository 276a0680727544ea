#pragma once

#include <utility>

#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/physics/pose.hpp"
#include "platform/physics/transform_stamp.hpp"
#include "platform/scene/component.hpp"

class b2Body;

namespace ink {

// Static bodies never move on their own; kinematic bodies move by their velocity (or follow their
// object when code moves it) and push dynamic bodies without being pushed; dynamic bodies are moved
// by forces, gravity and contacts.
enum class BodyType { Static, Kinematic, Dynamic };

template <>
struct EnumNames<BodyType> {
  static constexpr std::pair<const char*, BodyType> kValues[] = {
      {"Static", BodyType::Static}, {"Kinematic", BodyType::Kinematic}, {"Dynamic", BodyType::Dynamic}};
};

// A 2D physics body at its object's world position and rotation. Colliders on the object and on its
// descendants (down to the next Rigidbody2D) are its shapes. The body lives from the creation step to
// the object's removal and takes part in the simulation while the component is active and enabled.
//
// Code may move the object at any time: a dynamic or static body is then teleported there before the
// next step (keeping its velocity); a kinematic body follows by velocity, at the speed of that
// motion and at most a step behind, so that it pushes what it meets instead of tunnelling into it
// and bodies in motion bounce off it with its motion, and its object stays where code put it. Code
// places such a body, though: a dynamic body at rest that it meets (no velocity, no force and no
// gravity to move it; spin in place aside) is only pushed out of its way and ends the step at rest
// with its spin, and its contacts of that step report it at rest. A body at rest that something
// moving of its own (a dynamic body in motion, a kinematic one moving by its velocity) touches in
// the same step is set moving as usual. The fields are read again before every step; the setters
// below act at once.
class Rigidbody2D : public Component {
 public:
  BodyType bodyType = BodyType::Dynamic;
  float mass = 1;  // of the whole body, whatever its colliders' sizes; spread over them by area
  float gravityScale = 1;
  bool isBullet = false;  // continuous collision against moving bodies too (static ones always have it)
  bool isFixedRotation = false;
  float linearDamping = 0;   // 1/s
  float angularDamping = 0;  // 1/s

  // World units/s. Before the creation step, the velocity the body will start with.
  Vec2 Velocity() const;
  void SetVelocity(Vec2 velocity);
  // Degrees/s, counter-clockwise.
  float AngularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  // A plain force (mass · world units/s²) at the centre of mass, acting during the next physics step
  // only, even when this frame runs no step. Forces added before one step add up.
  void AddForce(Vec2 force);
  void SetBodyType(BodyType type);

  // The pose to draw: between the poses of the last two steps, by the world's interpolation alpha.
  Pose2 InterpolatedPose() const;

  static ComponentType Describe();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class Collider2D;

  // Creates the Box2D body at the object's pose (also when a new world replaces the old one).
  void CreateBody(bool isEnabled);
  // Reads the fields into the body (type, bullet, gravity, damping, rotation lock, mass).
  void ApplySettings();
  // Sets the body's mass to `mass` exactly, keeping the centre and the shape of the inertia that
  // Box2D computes from the fixtures. Box2D recomputes mass whenever a fixture comes or goes or the
  // type changes, so every such change ends with this call.
  void ApplyMass();
  // `pose` is the object's pose as it is now.
  void Teleport(Pose2 pose);
  // Sets writtenPose_ to the object's pose as it is now.
  void ReadWrittenPose();
  Pose2 BodyPose() const;
  // Steps 1 and 3 of PhysicsWorld's step. `clock` is the physics time at the start (end) of the
  // step, `owedSeconds` the time from there to the current frame's game time.
  void SyncBeforeStep(float stepSeconds, double clock, double owedSeconds);
  void WriteBackAfterStep(double clock);
  // Notes, during the step, that this body's shapes touch `other`'s (null: a collider without a
  // body); true when `other` is a kinematic body moved by code meeting this body at rest.
  bool NoteTouch(const Rigidbody2D* other);
  // At rest since the step began, only pushed aside: the step ends with it at rest (see the class).
  bool IsHeldAtRest() const { return isResting_ && isPushed_ && !isStruck_; }
  // Writes a pose into the object, keeping its z.
  void WritePose(Pose2 pose);
  void EndDrive();
  bool IsMovedByPhysics() const;

  b2Body* body_ = nullptr;
  Pose2 writtenPose_;  // the object's pose as the physics last left it; any other pose was set by code
  // The object's placement when writtenPose_ was read from it: while it matches, writtenPose_ is the
  // object's pose without reading it again.
  TransformStamp writtenStamp_;
  // The body pose WritePose last wrote, when nothing but that write set writtenPose_ since: while
  // writtenStamp_ also matches, writing it again would change nothing.
  Pose2 lastWrite_;
  bool isLastWriteStamped_ = false;
  Pose2 previousPose_, currentPose_;  // body poses after the last two steps
  // Kinematic bodies moved by code: the object keeps the pose code gave it, and the body follows at
  // the speed of that motion, to be there at the (physics clock) time code put the object there.
  Pose2 driveTarget_;
  double driveTargetTime_ = 0;
  bool isDriven_ = false;
  // Set before each step. Resting: a dynamic body with no velocity and nothing of its own to move
  // it, or a kinematic body with neither velocity nor spin that code is not moving.
  bool isResting_ = false;
  float restingSpin_ = 0;  // radians/s, a resting dynamic body's spin as the step began
  bool isPushed_ = false;  // a kinematic body moved by code touched it in this step
  bool isStruck_ = false;  // a body moving of its own touched it in this step
  Vec2 pendingForce_;
  Vec2 startVelocity_;
  float startAngularVelocity_ = 0;  // degrees/s
  float appliedMass_ = 0;
};

}  // namespace ink
