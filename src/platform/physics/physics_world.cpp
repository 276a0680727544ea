#include "platform/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/constants.hpp"
#include "platform/physics/box2d_convert.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_events.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Frame times are floats: 0.02f is a hair below 0.02, and a 50 Hz frame must still run its step.
constexpr double kStepSlack = 1e-6;

Collider2D* ColliderOf(b2Fixture* fixture) {
  return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

// Null for the static body of a collider without a Rigidbody2D above it.
Rigidbody2D* OwnerOf(b2Body& body) {
  return reinterpret_cast<Rigidbody2D*>(body.GetUserData().pointer);
}

Ref<Collider2D> RefOf(Collider2D* collider) {
  return Ref<Collider2D>(collider->Object().Ref(), collider);
}

// The object's position in scene order: its ancestors' and its own index among their siblings.
void SceneOrderPath(const Engine& engine, const SceneObject& object, std::vector<std::size_t>& out) {
  out.clear();
  const SceneObject* o = &object;
  for (; o->Parent() != nullptr; o = o->Parent()) {
    out.push_back(o->SiblingIndex());
  }
  const auto& roots = engine.Roots();
  out.push_back(static_cast<std::size_t>(
      std::find_if(roots.begin(), roots.end(), [o](const auto& root) { return root.get() == o; }) -
      roots.begin()));
  std::reverse(out.begin(), out.end());
}

// Depth first, parents before their children.
bool IsLaterInSceneOrder(const Engine& engine, const SceneObject& a, const SceneObject& b) {
  std::vector<std::size_t> pathA, pathB;
  SceneOrderPath(engine, a, pathA);
  SceneOrderPath(engine, b, pathB);
  return std::lexicographical_compare(pathB.begin(), pathB.end(), pathA.begin(), pathA.end());
}

}  // namespace

struct PhysicsWorld::Impl : b2ContactListener {
  // One event of a step, between the colliders of fixtures A and B.
  struct Record {
    enum class Kind { Contact, TriggerEnter, TriggerExit };
    Kind kind = Kind::Contact;
    Ref<Collider2D> a, b;
    Vec2 point;                         // contacts: first manifold point, world
    Vec2 normal;                        // contacts: from A toward B
    Vec2 velocityA, velocityB;          // contacts: at `point`
    Vec2 bodyVelocityA, bodyVelocityB;  // contacts: of the bodies, spin aside

    static Record Trigger(Kind kind, const Ref<Collider2D>& a, const Ref<Collider2D>& b) {
      Record r;
      r.kind = kind;
      r.a = a;
      r.b = b;
      return r;
    }
  };
  // A touching pair whose fixture is being replaced (see KeepContacts).
  struct KeptPair {
    Ref<Collider2D> a, b;
    bool isSensor = false;
  };

  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;
  // Each touching solid pair, before the solver: both bodies note the touch (see Rigidbody2D), and a
  // kinematic body moved by code carries a body at rest along instead of bouncing it off.
  void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
  // A body's velocity as contacts report it: a body held at rest is at rest (its spin aside), even
  // where a contact begins after the solver has moved it.
  static b2Vec2 ReportedVelocity(b2Body& body);
  static b2Vec2 ReportedVelocityAt(b2Body& body, const b2Vec2& point);
  void NewWorld();
  // Pairs still kept after a step no longer touch: the sensor ones are trigger exits.
  void CloseKeptPairs();

  std::unique_ptr<b2World> world;
  std::vector<Rigidbody2D*> bodies;
  std::vector<Collider2D*> colliders;
  std::vector<Record> records;
  std::vector<KeptPair> kept;
  const Collider2D* keepingCollider = nullptr;
  const b2Body* keepingBody = nullptr;
  std::uint64_t bodyGeneration = 1;  // a collider's 0 means "never synced"
  double accumulator = 0;
  double stepSeconds = kFixedStepSeconds;
  double clock = 0;  // simulated seconds: the steps run so far
  std::int64_t stepCount = 0;
};

void PhysicsWorld::Impl::NewWorld() {
  world = std::make_unique<b2World>(ToB2(kGravity));
  world->SetContactListener(this);
  // Sleeping bodies skip contact updates, so a trigger moved onto a resting ball would go unnoticed;
  // a scene has a few dozen bodies at most.
  world->SetAllowSleeping(false);
  // Room for a busy step's events up front, so that a first crowded step does not allocate mid-play.
  constexpr std::size_t kEventRoom = 64;
  records.reserve(kEventRoom);
  kept.reserve(kEventRoom);
}

void PhysicsWorld::Impl::BeginContact(b2Contact* contact) {
  b2Fixture* fixtureA = contact->GetFixtureA();
  b2Fixture* fixtureB = contact->GetFixtureB();
  Collider2D* a = ColliderOf(fixtureA);
  Collider2D* b = ColliderOf(fixtureB);
  const bool isSensor = fixtureA->IsSensor() || fixtureB->IsSensor();

  const auto keptIt = std::find_if(kept.begin(), kept.end(), [a, b](const KeptPair& p) {
    return (p.a.Get() == a && p.b.Get() == b) || (p.a.Get() == b && p.b.Get() == a);
  });
  if (keptIt != kept.end()) {
    const KeptPair pair = *keptIt;
    kept.erase(keptIt);
    if (pair.isSensor == isSensor) {
      return;  // the same touch, continued by the rebuilt fixture
    }
    if (pair.isSensor) {
      records.push_back(Record::Trigger(Record::Kind::TriggerExit, pair.a, pair.b));
    }
  }

  if (isSensor) {
    records.push_back(Record::Trigger(Record::Kind::TriggerEnter, RefOf(a), RefOf(b)));
    return;
  }
  b2WorldManifold manifold;
  contact->GetWorldManifold(&manifold);
  b2Body& bodyA = *fixtureA->GetBody();
  b2Body& bodyB = *fixtureB->GetBody();
  const b2Vec2 point = contact->GetManifold()->pointCount > 0 ? manifold.points[0] : bodyA.GetPosition();
  records.push_back({.kind = Record::Kind::Contact,
                     .a = RefOf(a),
                     .b = RefOf(b),
                     .point = FromB2(point),
                     .normal = FromB2(manifold.normal),
                     .velocityA = FromB2(ReportedVelocityAt(bodyA, point)),
                     .velocityB = FromB2(ReportedVelocityAt(bodyB, point)),
                     .bodyVelocityA = FromB2(ReportedVelocity(bodyA)),
                     .bodyVelocityB = FromB2(ReportedVelocity(bodyB))});
}

void PhysicsWorld::Impl::PreSolve(b2Contact* contact, const b2Manifold* /*oldManifold*/) {
  Rigidbody2D* a = OwnerOf(*contact->GetFixtureA()->GetBody());
  Rigidbody2D* b = OwnerOf(*contact->GetFixtureB()->GetBody());
  const bool isPushA = a != nullptr && a->NoteTouch(b);
  const bool isPushB = b != nullptr && b->NoteTouch(a);
  // An override lasts as long as the touch: once the body moves of its own, it bounces as usual.
  if (isPushA || isPushB) {
    contact->SetRestitution(0);
  } else {
    contact->ResetRestitution();
  }
}

b2Vec2 PhysicsWorld::Impl::ReportedVelocity(b2Body& body) {
  const Rigidbody2D* owner = OwnerOf(body);
  return owner != nullptr && owner->IsHeldAtRest() ? b2Vec2_zero : body.GetLinearVelocity();
}

b2Vec2 PhysicsWorld::Impl::ReportedVelocityAt(b2Body& body, const b2Vec2& point) {
  const Rigidbody2D* owner = OwnerOf(body);
  if (owner != nullptr && owner->IsHeldAtRest()) {
    return b2Cross(owner->restingSpin_, point - body.GetWorldCenter());
  }
  return body.GetLinearVelocityFromWorldPoint(point);
}

void PhysicsWorld::Impl::EndContact(b2Contact* contact) {
  b2Fixture* fixtureA = contact->GetFixtureA();
  b2Fixture* fixtureB = contact->GetFixtureB();
  Collider2D* a = ColliderOf(fixtureA);
  Collider2D* b = ColliderOf(fixtureB);
  const bool isSensor = fixtureA->IsSensor() || fixtureB->IsSensor();
  const bool isKept =
      (keepingCollider != nullptr && (keepingCollider == a || keepingCollider == b)) ||
      (keepingBody != nullptr && (keepingBody == fixtureA->GetBody() || keepingBody == fixtureB->GetBody()));
  if (isKept) {
    kept.push_back({RefOf(a), RefOf(b), isSensor});
  } else if (isSensor) {
    records.push_back(Record::Trigger(Record::Kind::TriggerExit, RefOf(a), RefOf(b)));
  }
}

void PhysicsWorld::Impl::CloseKeptPairs() {
  for (const KeptPair& pair : kept) {
    if (pair.isSensor) {
      records.push_back(Record::Trigger(Record::Kind::TriggerExit, pair.a, pair.b));
    }
  }
  kept.clear();
}

PhysicsWorld::KeepContacts::KeepContacts(PhysicsWorld& physics, const Collider2D* collider,
                                         const b2Body* body)
    : impl_(*physics.impl_) {
  impl_.keepingCollider = collider;
  impl_.keepingBody = body;
}

PhysicsWorld::KeepContacts::~KeepContacts() {
  impl_.keepingCollider = nullptr;
  impl_.keepingBody = nullptr;
}

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
  impl_->stepSeconds = engine_.Def().fixedStep;
  impl_->NewWorld();
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Install(Engine& engine, SortKey sortKey) {
  PhysicsWorld& physics = engine.Add(std::make_unique<PhysicsWorld>(engine));
  physics.sortKey_ = std::move(sortKey);
  engine.AddHook(FrameStage::kAfterUpdate, [&physics](double seconds) { physics.Advance(seconds); });
  engine.AddHook(FrameStage::kSceneEnded, [&physics](double) { physics.Reset(); });
  return physics;
}

b2World& PhysicsWorld::World() const {
  return *impl_->world;
}

std::uint64_t PhysicsWorld::BodyGeneration() const {
  return impl_->bodyGeneration;
}

void PhysicsWorld::OnBodiesChanged() {
  ++impl_->bodyGeneration;
}

void PhysicsWorld::Add(Rigidbody2D& body) {
  impl_->bodies.push_back(&body);
}
void PhysicsWorld::Remove(Rigidbody2D& body) {
  std::erase(impl_->bodies, &body);
}
void PhysicsWorld::Add(Collider2D& collider) {
  impl_->colliders.push_back(&collider);
}
void PhysicsWorld::Remove(Collider2D& collider) {
  std::erase(impl_->colliders, &collider);
}

void PhysicsWorld::Reset() {
  Impl& w = *impl_;
  // Only objects kept across the load are still registered; their Box2D parts die with the old world.
  for (Collider2D* collider : w.colliders) {
    collider->fixture_ = nullptr;
    collider->ownBody_ = nullptr;
  }
  for (Rigidbody2D* body : w.bodies) {
    body->startVelocity_ = body->Velocity();  // carried into the new world
    body->startAngularVelocity_ = body->AngularVelocity();
    body->body_ = nullptr;
  }
  w.records.clear();
  w.kept.clear();
  w.accumulator = 0;
  w.NewWorld();
  OnBodiesChanged();
  for (Rigidbody2D* body : w.bodies) {
    body->CreateBody(body->isEnableNotified_);
  }
  for (Collider2D* collider : w.colliders) {
    collider->Refresh();
  }
}

void PhysicsWorld::Advance(double deltaTime) {
  Impl& w = *impl_;
  w.accumulator += deltaTime;
  const int maxSteps = engine_.Def().maxStepsPerFrame;
  int steps = static_cast<int>(std::floor((w.accumulator + kStepSlack) / w.stepSeconds));
  if (steps > maxSteps) {
    steps = maxSteps;  // a stall: the time beyond the last step is dropped
    w.accumulator = steps * w.stepSeconds;
  }
  for (int i = 0; i < steps; ++i) {
    SyncBeforeStep();
    w.world->Step(static_cast<float>(w.stepSeconds), kVelocityIterations, kPositionIterations);
    ++w.stepCount;
    w.clock += w.stepSeconds;
    w.accumulator -= w.stepSeconds;
    WriteBackAfterStep();
    w.CloseKeptPairs();
    Dispatch();
  }
  w.accumulator = std::max(0.0, w.accumulator);
}

void PhysicsWorld::SyncBeforeStep() {
  Impl& w = *impl_;
  const float stepSeconds = static_cast<float>(w.stepSeconds);
  for (Rigidbody2D* body : w.bodies) {
    body->SyncBeforeStep(stepSeconds, w.clock, w.accumulator);
  }
  for (Collider2D* collider : w.colliders) {
    collider->SyncBeforeStep();
  }
}

void PhysicsWorld::WriteBackAfterStep() {
  for (Rigidbody2D* body : impl_->bodies) {
    body->WriteBackAfterStep(impl_->clock);
  }
}

namespace {

// Delivers to every created component of an active object; components added meanwhile get it too.
template <class Deliver>
void SendToObject(SceneObject& object, Deliver deliver) {
  if (!object.IsActiveInHierarchy()) {
    return;
  }
  const auto& components = object.Components();
  for (std::size_t i = 0; i < components.size(); ++i) {
    deliver(*components[i]);
  }
}

}  // namespace

void PhysicsWorld::Dispatch() {
  Impl& w = *impl_;
  // Index loop over a copy of each record: handlers may append trigger exits (disabling colliders).
  for (std::size_t i = 0; i < w.records.size(); ++i) {
    const Impl::Record record = w.records[i];
    for (int side = 0; side < 2; ++side) {
      Collider2D* own = (side == 0 ? record.a : record.b).Get();
      Collider2D* other = (side == 0 ? record.b : record.a).Get();
      if (own == nullptr || other == nullptr) {
        break;  // an object of the pair is gone
      }
      SceneObject& ownObject = own->Object();
      Rigidbody2D* ownBody = own->AttachedBody();
      SceneObject* bodyObject =
          ownBody != nullptr && &ownBody->Object() != &ownObject ? &ownBody->Object() : nullptr;
      if (record.kind == Impl::Record::Kind::Contact) {
        const float sign = side == 0 ? -1.0f : 1.0f;  // Box2D's normal points from A to B
        const ContactEvent event{.collider = other,
                                 .otherBody = other->AttachedBody(),
                                 .ownCollider = own,
                                 .point = record.point,
                                 .normal = record.normal * sign,
                                 .relativeVelocity = side == 0 ? record.velocityA - record.velocityB
                                                               : record.velocityB - record.velocityA,
                                 .otherVelocity = side == 0 ? record.bodyVelocityB : record.bodyVelocityA};
        const auto deliver = [&event](Component& c) {
          if (c.isCreated_) {
            c.OnContact(event);
          }
        };
        SendToObject(ownObject, deliver);
        if (bodyObject != nullptr) {
          SendToObject(*bodyObject, deliver);
        }
      } else {
        const TriggerEvent event{.other = other, .own = own};
        const bool isEnter = record.kind == Impl::Record::Kind::TriggerEnter;
        const auto deliver = [&event, isEnter](Component& c) {
          if (!c.isCreated_) {
            return;
          }
          if (isEnter) {
            c.OnTriggerEnter(event);
          } else {
            c.OnTriggerExit(event);
          }
        };
        SendToObject(ownObject, deliver);
        if (bodyObject != nullptr) {
          SendToObject(*bodyObject, deliver);
        }
      }
    }
  }
  w.records.clear();
}

Collider2D* PhysicsWorld::QueryPoint(Vec2 world) const {
  struct Query : b2QueryCallback {
    const Engine& engine;
    const SortKey& sortKey;
    b2Vec2 point;
    Collider2D* best = nullptr;
    float bestZ = 0;
    int bestOrder = 0;

    Query(const Engine& e, const SortKey& k, b2Vec2 p) : engine(e), sortKey(k), point(p) {}
    bool ReportFixture(b2Fixture* fixture) override {
      if (!fixture->TestPoint(point)) {
        return true;
      }
      Collider2D* candidate = ColliderOf(fixture);
      const SceneObject& object = candidate->Object();
      const float z = object.Position().z;
      const int order = sortKey ? sortKey(object) : 0;
      const bool isBetter =
          best == nullptr || z < bestZ ||
          (z == bestZ && (order > bestOrder ||
                          (order == bestOrder && IsLaterInSceneOrder(engine, object, best->Object()))));
      if (isBetter) {
        best = candidate;
        bestZ = z;
        bestOrder = order;
      }
      return true;
    }
  };
  Query query(engine_, sortKey_, ToB2(world));
  b2AABB box;
  box.lowerBound = query.point - b2Vec2(b2_linearSlop, b2_linearSlop);
  box.upperBound = query.point + b2Vec2(b2_linearSlop, b2_linearSlop);
  impl_->world->QueryAABB(&query, box);
  return query.best;
}

float PhysicsWorld::InterpolationAlpha() const {
  return static_cast<float>(std::clamp(impl_->accumulator / impl_->stepSeconds, 0.0, 1.0));
}

Affine2 PhysicsWorld::InterpolatedLocalToWorld(const SceneObject& object) const {
  const Affine2 world = object.LocalToWorld();
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
    if (const Rigidbody2D* body = o->Get<Rigidbody2D>()) {
      if (!body->IsMovedByPhysics()) {
        return world;
      }
      // Carry the object along with the body from where its object is to where it is drawn.
      return body->InterpolatedPose().ToAffine() * Pose2::Of(*o).ToAffine().Inverse() * world;
    }
  }
  return world;
}

std::int64_t PhysicsWorld::StepCount() const {
  return impl_->stepCount;
}

}  // namespace ink
