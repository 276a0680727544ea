/*
 * Ties a scene object's transform to a Box2D body in both directions. Before a step,
 * SyncBeforeStep compares the object's pose with writtenPose_, the last one read or written here:
 * a difference means code moved the object, which teleports the body or, if kinematic, drives it
 * there by velocity. During the step NoteTouch records what a resting body meets, and
 * WriteBackAfterStep then restores held velocities and copies the body's pose to the object. Every
 * write to the object must therefore end in ReadWrittenPose, or the next sync would mistake it for
 * a move by code.
 */
#include "platform/physics/rigidbody.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/physics/box2d_convert.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

namespace {

b2BodyType ToB2Type(BodyType type) {
  switch (type) {
    case BodyType::Static:
      return b2_staticBody;
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Dynamic:
      break;
  }
  return b2_dynamicBody;
}

// The signed shortest turn from `from` to `to`, degrees in [-180, 180].
float TurnDegrees(float from, float to) {
  // From 350 to 10 the difference is -340, which remainder turns into +20, so the turn crosses
  // zero instead of going back round.
  return std::remainder(to - from, 360.0f);
}

}  // namespace

Vec2 Rigidbody2D::Velocity() const {
  return body_ != nullptr ? FromB2(body_->GetLinearVelocity()) : startVelocity_;
}

void Rigidbody2D::SetVelocity(Vec2 velocity) {
  if (body_ != nullptr) {
    body_->SetLinearVelocity(ToB2(velocity));
  } else {
    // Kept until CreateBody hands it to the new body; PhysicsWorld::Reset saves the live velocity
    // here for the same purpose.
    startVelocity_ = velocity;
  }
}

float Rigidbody2D::AngularVelocity() const {
  return body_ != nullptr ? body_->GetAngularVelocity() * kRadToDeg : startAngularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (body_ != nullptr) {
    body_->SetAngularVelocity(degreesPerSecond * kDegToRad);
  } else {
    startAngularVelocity_ = degreesPerSecond;
  }
}

void Rigidbody2D::AddForce(Vec2 force) {
  // Forces add up until the next sync of an enabled body; while the body is disabled they stay
  // pending.
  pendingForce_ += force;
}

void Rigidbody2D::SetBodyType(BodyType type) {
  bodyType = type;
  if (body_ != nullptr) {
    ApplySettings();
  }
}

Pose2 Rigidbody2D::InterpolatedPose() const {
  const float alpha = GetEngine().Get<PhysicsWorld>().InterpolationAlpha();
  // Blending along the shortest turn matters at the wrap: from 170 to -170 at alpha 0.5 gives 180,
  // where a plain blend would give 0.
  return {previousPose_.position + (currentPose_.position - previousPose_.position) * alpha,
          previousPose_.rotation + TurnDegrees(previousPose_.rotation, currentPose_.rotation) * alpha};
}

void Rigidbody2D::OnCreate() {
  CreateBody(false);  // enabled by OnEnable
  PhysicsWorld& physics = GetEngine().Get<PhysicsWorld>();
  physics.Add(*this);
  physics.OnBodiesChanged();
  // A body added at run time takes over the colliders below it that used bodies of their own.
  const std::function<void(SceneObject&)> claim = [&claim](SceneObject& object) {
    for (const auto& component : object.Components()) {
      if (auto* collider = dynamic_cast<Collider2D*>(component.get()); collider != nullptr) {
        collider->Refresh();
      }
    }
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
      claim(*object.Child(i));
    }
  };
  claim(Object());
}

// Runs at creation and again from PhysicsWorld::Reset, which has by then dropped the old body and
// stored its velocities in the start fields.
void Rigidbody2D::CreateBody(bool isEnabled) {
  const Pose2 pose = Pose2::Of(Object());
  b2BodyDef def;
  def.type = ToB2Type(bodyType);
  def.position = ToB2(pose.position);
  def.angle = pose.rotation * kDegToRad;
  def.linearVelocity = ToB2(startVelocity_);
  def.angularVelocity = startAngularVelocity_ * kDegToRad;
  def.enabled = isEnabled;
  // Contact handling finds the owner through this pointer; a collider's own static body has null
  // there.
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
  body_ = GetEngine().Get<PhysicsWorld>().World().CreateBody(&def);
  previousPose_ = currentPose_ = pose;
  ReadWrittenPose();
  isDriven_ = false;
  ApplyMass();
  ApplySettings();
}

void Rigidbody2D::OnEnable() {
  body_->SetEnabled(true);
  const Pose2 pose = Pose2::Of(Object());
  if (pose != writtenPose_) {
    Teleport(pose);  // placed while inactive
  }
}

void Rigidbody2D::OnDisable() {
  body_->SetEnabled(false);
}

void Rigidbody2D::OnDestroy() {
  PhysicsWorld& physics = GetEngine().Get<PhysicsWorld>();
  physics.Remove(*this);
  // Colliders still on the body (normally none: they are disabled first) lose their fixtures with it.
  for (b2Fixture* f = body_->GetFixtureList(); f != nullptr; f = f->GetNext()) {
    reinterpret_cast<Collider2D*>(f->GetUserData().pointer)->fixture_ = nullptr;
  }
  physics.World().DestroyBody(body_);
  body_ = nullptr;
  physics.OnBodiesChanged();
}

// Picks up fields written directly, since it runs before each step of an enabled body. Values are
// compared with the body's own first, so unchanged settings cost no Box2D call.
void Rigidbody2D::ApplySettings() {
  const b2BodyType type = ToB2Type(bodyType);
  bool isMassStale = appliedMass_ != mass;
  if (body_->GetType() != type) {
    // Box2D drops the body's contacts on a type change; the touching ones go on.
    const PhysicsWorld::KeepContacts keep(GetEngine().Get<PhysicsWorld>(), nullptr, body_);
    body_->SetType(type);
    // SetType recomputes the mass from the fixtures' densities, which overwrites the total set by
    // ApplyMass. SetFixedRotation below does the same.
    isMassStale = true;
    if (isDriven_ && bodyType != BodyType::Kinematic) {
      EndDrive();
    }
  }
  if (body_->IsBullet() != isBullet) {
    body_->SetBullet(isBullet);
  }
  if (body_->GetGravityScale() != gravityScale) {
    body_->SetGravityScale(gravityScale);
  }
  if (body_->GetLinearDamping() != linearDamping) {
    body_->SetLinearDamping(linearDamping);
  }
  if (body_->GetAngularDamping() != angularDamping) {
    body_->SetAngularDamping(angularDamping);
  }
  if (body_->IsFixedRotation() != isFixedRotation) {
    body_->SetFixedRotation(isFixedRotation);
    isMassStale = true;
  }
  if (isMassStale) {
    ApplyMass();
  }
}

void Rigidbody2D::ApplyMass() {
  appliedMass_ = mass;
  if (body_->GetType() != b2_dynamicBody) {
    return;  // Box2D gives other bodies no mass
  }
  // Back to the mass the shapes give at density 1, so that the scaling starts from their true
  // centre and inertia, not from an earlier target. Shapes of mass 2 with a target of 6 get three
  // times their inertia.
  body_->ResetMassData();
  b2MassData data;
  body_->GetMassData(&data);
  const float target = mass > 0 ? mass : 1.0f;  // Box2D's own rule for a massless dynamic body
  if (data.mass > 0) {
    data.I *= target / data.mass;
  } else {
    data.center.SetZero();  // no shapes yet
    data.I = 0;
  }
  data.mass = target;
  body_->SetMassData(&data);
}

Pose2 Rigidbody2D::BodyPose() const {
  return {FromB2(body_->GetPosition()), body_->GetAngle() * kRadToDeg};
}

void Rigidbody2D::ReadWrittenPose() {
  writtenPose_ = Pose2::Of(Object());
  writtenStamp_.Record(Object());
  isLastWriteStamped_ = false;
}

void Rigidbody2D::Teleport(Pose2 pose) {
  // Reads the object, not `pose`, so callers pass the object's current pose. Velocity is kept;
  // equal previous and current poses stop drawing from sweeping across the jump.
  ReadWrittenPose();
  body_->SetTransform(ToB2(pose.position), pose.rotation * kDegToRad);
  body_->SetAwake(true);
  previousPose_ = currentPose_ = pose;
  isDriven_ = false;
}

void Rigidbody2D::SyncBeforeStep(float stepSeconds, double clock, double owedSeconds) {
  isPushed_ = false;
  isStruck_ = false;
  if (!body_->IsEnabled()) {
    isResting_ = false;
    return;
  }
  ApplySettings();
  const Pose2 pose = writtenStamp_.Matches(Object()) ? writtenPose_ : Pose2::Of(Object());
  if (pose != writtenPose_) {
    if (bodyType == BodyType::Kinematic) {
      ReadWrittenPose();
      driveTarget_ = pose;
      // owedSeconds still includes the step about to run. With 0.02 s steps and 0.03 s owed, this
      // step covers two thirds of the way and the next, held to the one-step minimum, the rest.
      driveTargetTime_ = clock + owedSeconds;
      isDriven_ = true;
    } else {
      Teleport(pose);
    }
  }
  if (isDriven_) {
    // By velocity, so that what the body meets on the way is pushed; never sooner than in one step.
    const float seconds =
        static_cast<float>(std::max(driveTargetTime_ - clock, static_cast<double>(stepSeconds)));
    const Pose2 now = BodyPose();
    body_->SetLinearVelocity(ToB2((driveTarget_.position - now.position) / seconds));
    body_->SetAngularVelocity(TurnDegrees(now.rotation, driveTarget_.rotation) * kDegToRad / seconds);
  }
  // Remembered before the force is cleared: a body about to be accelerated does not count as
  // resting, even at zero velocity.
  const bool hasForce = pendingForce_ != Vec2{};
  if (hasForce) {
    body_->ApplyForceToCenter(ToB2(pendingForce_), true);
    pendingForce_ = {};
  }
  const bool isStill = body_->GetLinearVelocity() == b2Vec2_zero;
  switch (body_->GetType()) {
    case b2_dynamicBody:
      // A dynamic body may spin and still rest; its spin is saved below, before the solver can
      // alter it.
      isResting_ = isStill && !hasForce && body_->GetGravityScale() == 0;
      break;
    case b2_kinematicBody:
      isResting_ = isStill && !isDriven_ && body_->GetAngularVelocity() == 0;
      break;
    case b2_staticBody:
      isResting_ = false;
      break;
  }
  restingSpin_ = body_->GetAngularVelocity();
}

// Called from PreSolve for each side of a touching solid pair; true makes the contact lose its
// restitution. Another resting body or a static one neither pushes nor strikes.
bool Rigidbody2D::NoteTouch(const Rigidbody2D* other) {
  if (!isResting_ || body_->GetType() != b2_dynamicBody || other == nullptr) {
    return false;
  }
  if (other->isDriven_) {
    isPushed_ = true;
    return true;
  }
  if (!other->isResting_ && other->body_->GetType() != b2_staticBody) {
    isStruck_ = true;
  }
  return false;
}

void Rigidbody2D::WriteBackAfterStep(double clock) {
  if (!body_->IsEnabled() || body_->GetType() == b2_staticBody) {
    return;
  }
  if (IsHeldAtRest()) {
    body_->SetLinearVelocity(b2Vec2_zero);  // what the push gave it moved it aside, no further
    body_->SetAngularVelocity(restingSpin_);
  }
  previousPose_ = currentPose_;
  currentPose_ = BodyPose();
  // A driven body leaves its object alone, as code has already placed it at the target. The small
  // slack absorbs rounding in the summed clock.
  if (!isDriven_) {
    WritePose(currentPose_);
  } else if (driveTargetTime_ <= clock + 1e-9) {
    EndDrive();  // arrived
  }
}

void Rigidbody2D::EndDrive() {
  isDriven_ = false;
  // Without this the body would coast past its target at the drive's velocity.
  body_->SetLinearVelocity(b2Vec2_zero);
  body_->SetAngularVelocity(0);
  previousPose_ = currentPose_;  // drawing takes over from the object's pose without a jump
}

void Rigidbody2D::WritePose(Pose2 pose) {
  SceneObject& object = Object();
  if (isLastWriteStamped_ && pose == lastWrite_ && writtenStamp_.Matches(object)) {
    return;  // a body at rest: the object already holds what this write would give it
  }
  object.SetPosition({pose.position, object.Position().z});
  // Box2D's angle keeps growing with each turn; 725 degrees is stored as 5.
  object.SetRotation(std::remainder(pose.rotation, 360.0f));
  ReadWrittenPose();  // as read back, so that an untouched object compares equal
  // Set after ReadWrittenPose, which clears the stamped flag.
  lastWrite_ = pose;
  isLastWriteStamped_ = true;
}

// Turns false as soon as code moves the object, so drawing shows the new place at once instead of
// blending toward it.
bool Rigidbody2D::IsMovedByPhysics() const {
  return body_ != nullptr && body_->IsEnabled() && body_->GetType() != b2_staticBody && !isDriven_ &&
         Pose2::Of(Object()) == writtenPose_;
}

ComponentType Rigidbody2D::Describe() {
  return ComponentType::Of<Rigidbody2D>("Rigidbody2D")
      .Field("bodyType", &Rigidbody2D::bodyType)
      .Field("mass", &Rigidbody2D::mass, Range{0, 1000000})
      .Field("gravityScale", &Rigidbody2D::gravityScale)
      .Field("isBullet", &Rigidbody2D::isBullet)
      .Field("isFixedRotation", &Rigidbody2D::isFixedRotation)
      .Field("linearDamping", &Rigidbody2D::linearDamping, Range{0, 10000})
      .Field("angularDamping", &Rigidbody2D::angularDamping, Range{0, 10000});
}

}  // namespace ink
