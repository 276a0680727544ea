#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "platform/physics/collider.hpp"
#include "platform/physics/physics_events.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene_test_support.hpp"
#include "support/allocation_counter.hpp"

namespace ink {
namespace {

// Writes every physics event it hears as a line: "contact Wall", "enter Star", "exit Star".
class EventRecorder : public Component {
 public:
  std::vector<std::string> lines;
  std::vector<ContactEvent> contacts;
  std::function<void(const ContactEvent&)> onContact;
  std::function<void(const TriggerEvent&)> onTriggerEnter;

 protected:
  void OnContact(const ContactEvent& event) override {
    lines.push_back("contact " + event.collider->Object().Name());
    contacts.push_back(event);
    if (onContact) {
      onContact(event);
    }
  }
  void OnTriggerEnter(const TriggerEvent& event) override {
    lines.push_back("enter " + event.other->Object().Name());
    if (onTriggerEnter) {
      onTriggerEnter(event);
    }
  }
  void OnTriggerExit(const TriggerEvent& event) override {
    lines.push_back("exit " + event.other->Object().Name());
  }
};

using Lines = std::vector<std::string>;

class PhysicsTest : public ::testing::Test, public test::EngineFixture {
 protected:
  // The game's ball: mass 1, radius 0.25, a bullet with no gravity, elastic and frictionless.
  SceneObject& MakeBall(Vec2 at, Vec2 velocity = {}, const std::string& name = "Ball") {
    auto object = engine.NewObject(name);
    object->SetLocalPosition({at.x, at.y, 0});
    auto& body = object->Add<Rigidbody2D>();
    body.isBullet = true;
    body.gravityScale = 0;
    body.SetVelocity(velocity);
    auto& collider = object->Add<CircleCollider2D>();
    collider.radius = 0.25f;
    collider.material.restitution = 1;
    collider.material.friction = 0;
    collider.material.restitutionThreshold = 0;
    object->Add<EventRecorder>();
    return engine.Attach(std::move(object));
  }
  // A box collider with no body (a static body of its own), or on a body of the given type.
  SceneObject& MakeBox(const std::string& name, Vec2 at, Vec2 size, bool isTrigger = false) {
    auto object = engine.NewObject(name);
    object->SetLocalPosition({at.x, at.y, 0});
    auto& collider = object->Add<BoxCollider2D>();
    collider.size = size;
    collider.isTrigger = isTrigger;
    object->Add<EventRecorder>();
    return engine.Attach(std::move(object));
  }
  SceneObject& MakeBodyBox(const std::string& name, Vec2 at, Vec2 size, BodyType type) {
    auto object = engine.NewObject(name);
    object->SetLocalPosition({at.x, at.y, 0});
    auto& body = object->Add<Rigidbody2D>();
    body.bodyType = type;
    body.gravityScale = 0;
    object->Add<BoxCollider2D>().size = size;
    object->Add<EventRecorder>();
    return engine.Attach(std::move(object));
  }
  SceneObject& MakeTriggerCircle(const std::string& name, Vec2 at, float radius) {
    auto object = engine.NewObject(name);
    object->SetLocalPosition({at.x, at.y, 0});
    auto& collider = object->Add<CircleCollider2D>();
    collider.radius = radius;
    collider.isTrigger = true;
    object->Add<EventRecorder>();
    return engine.Attach(std::move(object));
  }
  void Seconds(double seconds) { Frames(static_cast<int>(std::lround(seconds / test::kFrame60))); }

  static Rigidbody2D& Body(SceneObject& object) { return *object.Get<Rigidbody2D>(); }
  static EventRecorder& Events(SceneObject& object) { return *object.Get<EventRecorder>(); }
  PhysicsWorld& Physics() { return engine.Get<PhysicsWorld>(); }
};

// ---- Forces and mass ----------------------------------------------------------------------------

struct PushCase {
  float radius;
  float mass;
  float expectedSpeed;  // force × step ÷ mass
};

class PushTest : public PhysicsTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushTest, OneStepForceGivesSpeedFromMassAloneAndActsOnce) {
  SceneObject& ball = MakeBall({0, 0});
  ball.Get<CircleCollider2D>()->SetRadius(GetParam().radius);
  Body(ball).mass = GetParam().mass;
  const Vec2 direction{0.6f, 0.8f};
  Body(ball).AddForce(direction * 200);

  const std::int64_t steps = Physics().StepCount();
  engine.RunFrame(1 / 60.f);  // too short for a step: the force waits for the next one
  EXPECT_EQ(Physics().StepCount(), steps);
  EXPECT_EQ(Body(ball).Velocity(), (Vec2{0, 0}));
  engine.RunFrame(1 / 60.f);
  ASSERT_EQ(Physics().StepCount(), steps + 1);
  EXPECT_NEAR(Body(ball).Velocity().Length(), GetParam().expectedSpeed, 1e-5f);
  EXPECT_NEAR(Body(ball).Velocity().x / Body(ball).Velocity().y, 0.75f, 1e-5f);

  Seconds(1);
  EXPECT_NEAR(Body(ball).Velocity().Length(), GetParam().expectedSpeed, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Physics, PushTest,
                         ::testing::Values(PushCase{0.25f, 1, 4}, PushCase{1.0f, 1, 4},
                                           PushCase{0.25f, 2, 2}));

TEST_F(PhysicsTest, MassSurvivesFixturesAddedLaterAndTypeChanges) {
  auto object = engine.NewObject("Late");
  auto& body = object->Add<Rigidbody2D>();
  body.bodyType = BodyType::Kinematic;
  body.gravityScale = 0;
  SceneObject& late = engine.Attach(std::move(object));
  // Box2D recomputes mass from density when a fixture is added and when the type changes.
  late.Add<BoxCollider2D>().size = {3, 3};
  body.SetBodyType(BodyType::Dynamic);
  auto& child = engine.CreateObject("Child", &late);
  child.SetLocalPosition({2, 0, 0});
  child.Add<CircleCollider2D>();

  body.AddForce({200, 0});
  Frames(2);
  EXPECT_NEAR(body.Velocity().x, 4, 1e-4f);
}

// ---- Bounces and tunnelling -----------------------------------------------------------------------

struct BounceCase {
  float restitutionThreshold;
  bool isBounceKept;
};

class ShallowBounceTest : public PhysicsTest, public ::testing::WithParamInterface<BounceCase> {};

TEST_P(ShallowBounceTest, ThresholdDecidesWhetherAShallowBounceKeepsItsSpeed) {
  MakeBox("Floor", {0, -1}, {40, 1});  // top at y = -0.5
  const float angle = 10 * kDegToRad;  // normal speed 0.69, below Box2D's default threshold of 1
  SceneObject& ball = MakeBall({0, 0}, Vec2{std::cos(angle), -std::sin(angle)} * 4);
  ball.Get<CircleCollider2D>()->material.restitutionThreshold = GetParam().restitutionThreshold;

  Seconds(1);
  ASSERT_EQ(Events(ball).lines, (Lines{"contact Floor"}));
  const Vec2 v = Body(ball).Velocity();
  if (GetParam().isBounceKept) {
    EXPECT_NEAR(v.y, 4 * std::sin(angle), 1e-3f);
    EXPECT_NEAR(v.Length(), 4, 1e-3f);
  } else {
    EXPECT_NEAR(v.y, 0, 1e-3f);  // the ball ends sliding along the floor
  }
}

INSTANTIATE_TEST_SUITE_P(Physics, ShallowBounceTest,
                         ::testing::Values(BounceCase{0, true}, BounceCase{1, false}));

TEST_F(PhysicsTest, StalledFrameRunsAtMostTheCapAndTheBulletStaysOnItsSide) {
  // A heavy moving wall: only a bullet is swept against other moving bodies.
  SceneObject& wall = MakeBodyBox("Wall", {2, 0}, {0.02f, 4}, BodyType::Dynamic);
  Body(wall).mass = 1000;
  SceneObject& ball = MakeBall({0, 0}, {40, 0});  // 0.8 units per step

  const std::int64_t steps = Physics().StepCount();
  engine.RunFrame(2.0f);
  EXPECT_EQ(Physics().StepCount(), steps + engine.Def().maxStepsPerFrame);
  EXPECT_EQ(Events(ball).lines, (Lines{"contact Wall"}));
  EXPECT_LT(ball.Position().x, wall.Position().x);
  EXPECT_LT(Body(ball).Velocity().x, 0);

  engine.RunFrame(1 / 60.f);  // the stall's excess was dropped, not run now
  EXPECT_EQ(Physics().StepCount(), steps + engine.Def().maxStepsPerFrame);
}

// ---- Contact and trigger events ----------------------------------------------------------------

TEST_F(PhysicsTest, ContactReachesTheColliderObjectAndTheBodyObjectOfBothSides) {
  // An obstacle: the body on the root, the collider on child 0.
  auto root = engine.NewObject("Obstacle");
  root->SetLocalPosition({2, 0, 0});
  auto& obstacleBody = root->Add<Rigidbody2D>();
  obstacleBody.bodyType = BodyType::Kinematic;
  root->Add<EventRecorder>();
  auto child = engine.NewObject("Body");
  auto& obstacleCollider = child->Add<BoxCollider2D>();
  obstacleCollider.size = {0.5f, 2};
  child->Add<EventRecorder>();
  SceneObject& childRef = engine.Attach(std::move(child), root.get());  // comes to life with its root
  SceneObject& rootRef = engine.Attach(std::move(root));
  SceneObject& ball = MakeBall({0, 0}, {4, 0});
  EXPECT_EQ(obstacleCollider.AttachedBody(), &obstacleBody);

  Seconds(1);
  ASSERT_EQ(Events(ball).lines, (Lines{"contact Body"}));
  const ContactEvent& hit = Events(ball).contacts[0];
  EXPECT_EQ(hit.collider, &obstacleCollider);
  EXPECT_EQ(hit.otherBody, &obstacleBody);
  EXPECT_EQ(hit.ownCollider, ball.Get<CircleCollider2D>());
  EXPECT_NEAR(hit.point.x, 1.75f, 0.02f);  // the box's left face
  EXPECT_NEAR(hit.point.y, 0, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1, 1e-4f);  // from the box toward the ball
  EXPECT_NEAR(hit.relativeVelocity.x, 4, 1e-3f);

  for (SceneObject* side : {&childRef, &rootRef}) {
    ASSERT_EQ(Events(*side).lines, (Lines{"contact Ball"})) << side->Name();
    const ContactEvent& seen = Events(*side).contacts[0];
    EXPECT_EQ(seen.ownCollider, &obstacleCollider);
    EXPECT_EQ(seen.otherBody, &Body(ball));
    EXPECT_NEAR(seen.normal.x, 1, 1e-4f);
    EXPECT_NEAR(seen.relativeVelocity.x, -4, 1e-3f);
  }
}

TEST_F(PhysicsTest, ContactGivesTheOtherBodysVelocitySpinAsideAndTheRelativeOneAtThePoint) {
  SceneObject& wall = MakeBox("Wall", {1, 0}, {0.2f, 2});
  SceneObject& ball = MakeBall({0, 0}, {4, 0});
  Body(ball).SetAngularVelocity(360);
  Seconds(0.5);
  ASSERT_EQ(Events(wall).contacts.size(), 1u);
  const ContactEvent& seen = Events(wall).contacts[0];
  EXPECT_EQ(seen.otherVelocity, (Vec2{4, 0}));
  EXPECT_NEAR(seen.relativeVelocity.x, -4, 1e-3f);
  EXPECT_LT(seen.relativeVelocity.y, -1.4f);  // the spin, 2 pi radians/s, about a radius out
}

TEST_F(PhysicsTest, ContactWithAColliderWithoutBodyHasNoOtherBody) {
  MakeBox("Wall", {1, 0}, {0.2f, 2});
  SceneObject& ball = MakeBall({0, 0}, {4, 0});
  Seconds(0.5);
  ASSERT_EQ(Events(ball).contacts.size(), 1u);
  EXPECT_EQ(Events(ball).contacts[0].otherBody, nullptr);
}

// Box2D asserts (and aborts) on a shape whose mass overflows; such a collider is left out instead.
TEST_F(PhysicsTest, CollidersTooLargeToSimulateTakePartInNothing) {
  for (const float radius : {0.31e39f, std::numeric_limits<float>::infinity(), 2e4f}) {
    SceneObject& ball = MakeBall({0, 0}, {4, 0}, "Huge");
    ball.Get<CircleCollider2D>()->SetRadius(radius);
    MakeBox("Wall", {1, 0}, {0.2f, 2});
    Seconds(0.5);
    EXPECT_TRUE(Events(ball).contacts.empty()) << radius;
    EXPECT_EQ(Physics().QueryPoint({0.5f, 0}), nullptr) << radius;
    engine.Destroy(ball);
    Frames(1);
  }
}

TEST_F(PhysicsTest, TriggerEnterAndLeaveReachBothSidesAndDoNotStopTheBall) {
  SceneObject& star = MakeTriggerCircle("Star", {2, 0}, 0.5f);
  SceneObject& ball = MakeBall({0, 0}, {4, 0});
  Seconds(0.5);
  EXPECT_EQ(Events(star).lines, (Lines{"enter Ball"}));
  EXPECT_EQ(Events(ball).lines, (Lines{"enter Star"}));
  Seconds(0.5);
  EXPECT_EQ(Events(star).lines, (Lines{"enter Ball", "exit Ball"}));
  EXPECT_EQ(Events(ball).lines, (Lines{"enter Star", "exit Star"}));
  EXPECT_NEAR(Body(ball).Velocity().x, 4, 1e-5f);
}

TEST_F(PhysicsTest, ReshapingATriggerAroundTheBallIsNoNewEnterButShrinkingToNothingLeaves) {
  SceneObject& star = MakeTriggerCircle("Star", {0, 0}, 0.5f);
  SceneObject& ball = MakeBall({0, 0});
  Frames(3);
  ASSERT_EQ(Events(ball).lines, (Lines{"enter Star"}));
  for (int i = 1; i <= 30; ++i) {  // an animation scaling the star: a rebuilt fixture every step
    star.SetLocalScale({1 + 0.02f * i, 1 + 0.02f * i, 1});
    engine.RunFrame(1 / 60.f);
  }
  star.Get<CircleCollider2D>()->offset = {0.1f, 0};
  Frames(3);
  EXPECT_EQ(Events(ball).lines, (Lines{"enter Star"}));
  EXPECT_EQ(Events(star).lines, (Lines{"enter Ball"}));

  star.SetLocalScale({0, 0, 1});
  Frames(3);
  EXPECT_EQ(Events(ball).lines, (Lines{"enter Star", "exit Star"}));
  star.SetLocalScale({1, 1, 1});
  Frames(3);
  EXPECT_EQ(Events(ball).lines, (Lines{"enter Star", "exit Star", "enter Star"}));
}

TEST_F(PhysicsTest, ColliderOnAChildMovesAndScalesWithTheParentBody) {
  auto root = engine.NewObject("Mover");
  auto& body = root->Add<Rigidbody2D>();
  body.bodyType = BodyType::Kinematic;
  body.SetVelocity({1, 0});
  SceneObject& rootRef = engine.Attach(std::move(root));
  SceneObject& child = engine.CreateObject("Part", &rootRef);
  child.SetLocalPosition({1, 0, 0});
  child.SetLocalScale({2, 2, 1});
  auto& collider = child.Add<CircleCollider2D>();  // radius 0.5, scaled to 1
  EXPECT_EQ(collider.AttachedBody(), &body);

  Seconds(1);  // the root moves 1 to the right; the part is at (2, 0)
  EXPECT_NEAR(child.Position().x, 2, 1e-4f);
  EXPECT_EQ(Physics().QueryPoint({2.9f, 0}), &collider);
  EXPECT_EQ(Physics().QueryPoint({3.1f, 0}), nullptr);

  rootRef.SetLocalScale({0.5f, 0.5f, 1});  // the part is now at root + 0.5 with radius 0.5
  engine.RunFrame(0.02f);
  const float x = rootRef.Position().x;
  EXPECT_EQ(Physics().QueryPoint({x + 0.9f, 0}), &collider);
  EXPECT_EQ(Physics().QueryPoint({x + 1.1f, 0}), nullptr);
}

TEST_F(PhysicsTest, BodyAddedLaterTakesOverTheCollidersBelowIt) {
  SceneObject& crate = MakeBox("Crate", {0, 0}, {1, 1});  // a static body of its own, for now
  auto& body = crate.Add<Rigidbody2D>();
  body.bodyType = BodyType::Kinematic;
  body.SetVelocity({1, 0});
  EXPECT_EQ(crate.Get<BoxCollider2D>()->AttachedBody(), &body);
  Seconds(1);
  EXPECT_EQ(Physics().QueryPoint({1.4f, 0}), crate.Get<BoxCollider2D>());
  EXPECT_EQ(Physics().QueryPoint({-0.4f, 0}), nullptr);
}

// Turns its object about its own position at 90 degrees/s in its per-frame step, as obstacle code does.
class Spinner : public Component {
 public:
  float expectedRotation = 0;

 protected:
  void OnUpdate() override {
    expectedRotation += 90 * GetEngine().DeltaTime();
    Object().RotateAround(Object().Position(), 90 * GetEngine().DeltaTime());
  }
};

enum class KinematicDrive { ByVelocity, ByTransform };

class SpinTest : public PhysicsTest, public ::testing::WithParamInterface<KinematicDrive> {};

TEST_P(SpinTest, SpinningBodyCarriesItsChildColliderRound) {
  SceneObject& arm = MakeBodyBox("Arm", {0, 0}, {0.2f, 0.2f}, BodyType::Kinematic);
  if (GetParam() == KinematicDrive::ByVelocity) {
    Body(arm).SetAngularVelocity(90);
  } else {
    arm.Add<Spinner>();
  }
  SceneObject& tip = engine.CreateObject("Tip", &arm);
  tip.SetLocalPosition({2, 0, 0});
  auto& tipCollider = tip.Add<CircleCollider2D>();
  tipCollider.radius = 0.2f;

  Seconds(1);
  EXPECT_NEAR(arm.Rotation(), 90, 0.01f);
  EXPECT_NEAR(tip.Position().x, 0, 1e-3f);
  EXPECT_NEAR(tip.Position().y, 2, 1e-3f);
  EXPECT_EQ(Physics().QueryPoint({0, 2.1f}), &tipCollider);  // the body trails code by a step at most
  EXPECT_EQ(Physics().QueryPoint({2, 0}), nullptr);
  if (auto* spinner = arm.Get<Spinner>()) {
    EXPECT_FLOAT_EQ(arm.Rotation(), spinner->expectedRotation);  // the body never overrides code
  }
}

INSTANTIATE_TEST_SUITE_P(Physics, SpinTest,
                         ::testing::Values(KinematicDrive::ByVelocity, KinematicDrive::ByTransform));

// ---- Switching colliders at run time ------------------------------------------------------------

TEST_F(PhysicsTest, SwitchedToTriggerTheBallPassesWithEnterAndLeave) {
  SceneObject& gate = MakeBox("Gate", {1, 0}, {0.2f, 2});
  gate.Get<BoxCollider2D>()->SetTrigger(true);
  SceneObject& ball = MakeBall({0, 0}, {4, 0});
  Seconds(1);
  EXPECT_EQ(Events(ball).lines, (Lines{"enter Gate", "exit Gate"}));
  EXPECT_NEAR(Body(ball).Velocity().x, 4, 1e-5f);
  EXPECT_TRUE(gate.Get<BoxCollider2D>()->IsTrigger());
}

TEST_F(PhysicsTest, DisabledColliderIsNeitherHitNorFoundUntilEnabledAgain) {
  SceneObject& gate = MakeBox("Gate", {1, 0}, {0.2f, 2});
  auto& collider = *gate.Get<BoxCollider2D>();
  collider.SetEnabled(false);
  EXPECT_EQ(Physics().QueryPoint({1, 0}), nullptr);
  SceneObject& ball = MakeBall({0, 0}, {4, 0});
  Seconds(1);
  EXPECT_TRUE(Events(ball).lines.empty());
  EXPECT_NEAR(Body(ball).Velocity().x, 4, 1e-5f);

  collider.SetEnabled(true);
  EXPECT_EQ(Physics().QueryPoint({1, 0}), &collider);
  gate.SetActive(false);
  EXPECT_EQ(Physics().QueryPoint({1, 0}), nullptr);
}

enum class HandlerAction { Disable, MakeTrigger };

class HandlerSwitchTest : public PhysicsTest, public ::testing::WithParamInterface<HandlerAction> {};

// The ball's handler changes the obstacle it hit (a disappearing or a switch obstacle): the obstacle
// still hears that contact, and the next pass goes through it.
TEST_P(HandlerSwitchTest, ContactHandlerChangesTheHitColliderForTheNextPass) {
  SceneObject& block = MakeBox("Block", {1, 0}, {0.2f, 2});
  SceneObject& ball = MakeBall({0, 0}, {4, 0});
  Events(ball).onContact = [](const ContactEvent& event) {
    if (GetParam() == HandlerAction::Disable) {
      event.collider->SetEnabled(false);
    } else {
      event.collider->SetTrigger(true);
    }
  };
  Seconds(0.5);
  ASSERT_EQ(Events(ball).lines, (Lines{"contact Block"}));
  EXPECT_EQ(Events(block).lines, (Lines{"contact Ball"}));
  EXPECT_LT(Body(ball).Velocity().x, 0);  // that contact bounced it

  Body(ball).SetVelocity({4, 0});
  Seconds(1);
  EXPECT_GT(ball.Position().x, 2);
  const Lines passed = GetParam() == HandlerAction::Disable
                           ? Lines{"contact Block"}
                           : Lines{"contact Block", "enter Block", "exit Block"};
  EXPECT_EQ(Events(ball).lines, passed);
}

INSTANTIATE_TEST_SUITE_P(Physics, HandlerSwitchTest,
                         ::testing::Values(HandlerAction::Disable, HandlerAction::MakeTrigger));

TEST_F(PhysicsTest, TriggerHandlerDisablingTheEnteringColliderDeliversTheLeaveInTheSamePass) {
  SceneObject& goal = MakeTriggerCircle("Goal", {1, 0}, 0.5f);
  SceneObject& ball = MakeBall({0, 0}, {4, 0});
  Events(goal).onTriggerEnter = [](const TriggerEvent& event) { event.other->SetEnabled(false); };
  const std::int64_t steps = Physics().StepCount();
  while (Events(goal).lines.empty()) {
    engine.RunFrame(1 / 60.f);
  }
  const std::int64_t enteredAt = Physics().StepCount();
  EXPECT_GT(enteredAt, steps);
  EXPECT_EQ(Events(goal).lines, (Lines{"enter Ball", "exit Ball"}));
  EXPECT_EQ(Events(ball).lines, (Lines{"enter Goal", "exit Goal"}));
  Seconds(1);
  EXPECT_EQ(Events(goal).lines.size(), 2u);
}

TEST_F(PhysicsTest, EventsOfADestroyedObjectAreDroppedQuietly) {
  SceneObject& star = MakeTriggerCircle("Star", {0, 0}, 0.5f);
  SceneObject& ball = MakeBall({0, 0});
  Frames(3);
  ASSERT_EQ(Events(ball).lines, (Lines{"enter Star"}));
  engine.Destroy(star);
  Frames(3);  // the leave refers to a removed collider: nobody hears it
  EXPECT_EQ(Events(ball).lines, (Lines{"enter Star"}));
  EXPECT_EQ(engine.Find("Star"), nullptr);
}

// ---- Point query ----------------------------------------------------------------------------------

struct QueryCase {
  const char* name;
  float zA, zB;
  int orderA, orderB;  // sprite sorting orders; -1: no sprite
  bool isTriggerA, isEnabledA;
  bool isBChildOfA;
  char expected;  // 'A' or 'B'; B comes after A in scene order
};

class QueryPointTest : public PhysicsTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(QueryPointTest, FrontMostColliderWins) {
  const QueryCase& c = GetParam();
  const auto make = [&](const char* name, float z, int order, SceneObject* parent) -> SceneObject& {
    auto object = engine.NewObject(name);
    object->SetLocalPosition({0, 0, z});
    object->Add<BoxCollider2D>();
    if (order >= 0) {
      object->Add<SpriteRenderer>().SetSortingOrder(order);
    }
    return engine.Attach(std::move(object), parent);
  };
  SceneObject& a = make("A", c.zA, c.orderA, nullptr);
  a.Get<BoxCollider2D>()->SetTrigger(c.isTriggerA);
  a.Get<BoxCollider2D>()->SetEnabled(c.isEnabledA);
  SceneObject& b = make("B", c.zB - (c.isBChildOfA ? c.zA : 0), c.orderB, c.isBChildOfA ? &a : nullptr);

  Collider2D* found = Physics().QueryPoint({0.1f, 0.1f});
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(&found->Object(), c.expected == 'A' ? &a : &b) << c.name;
  EXPECT_EQ(Physics().QueryPoint({0.6f, 0}), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, QueryPointTest,
    ::testing::Values(QueryCase{"lower z is in front", -1, 0, -1, -1, false, true, false, 'A'},
                      QueryCase{"lower z beats sorting order", 0, -1, 9, 0, false, true, false, 'B'},
                      QueryCase{"higher sorting order at equal z", 0, 0, 5, 2, false, true, false, 'A'},
                      QueryCase{"a sprite's order beats none", 0, 0, 1, -1, false, true, false, 'A'},
                      QueryCase{"later in scene order at a full tie", 0, 0, 3, 3, false, true, false, 'B'},
                      QueryCase{"a child comes after its parent", 0, 0, -1, -1, false, true, true, 'B'},
                      QueryCase{"triggers are found", -1, 0, -1, -1, true, true, false, 'A'},
                      QueryCase{"disabled ones are not", -1, 0, -1, -1, false, false, false, 'B'}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      }
      return name;
    });

TEST_F(PhysicsTest, PolygonColliderIsTheHullOfItsPointsAndNeedsThreeToEight) {
  auto& triangle = engine.CreateObject("Triangle");
  auto& polygon = triangle.Add<PolygonCollider2D>();
  polygon.points = {{0, 0}, {2, 0}, {0, 2}};
  polygon.SetEnabled(false);
  polygon.SetEnabled(true);
  EXPECT_EQ(Physics().QueryPoint({0.5f, 0.5f}), &polygon);
  EXPECT_EQ(Physics().QueryPoint({1.5f, 1.5f}), nullptr);

  auto& line = engine.CreateObject("Line");
  line.SetLocalPosition({10, 0, 0});
  line.Add<PolygonCollider2D>().points = {{0, 0}, {1, 0}};
  line.SetActive(false);
  line.SetActive(true);
  EXPECT_EQ(Physics().QueryPoint({10.5f, 0}), nullptr);
  ASSERT_FALSE(capture.lines.empty());
  EXPECT_NE(capture.lines.back().find("/Line needs 3 to 8 points"), std::string::npos);
}

TEST_F(PhysicsTest, BoundsFollowScaleAndRotation) {
  SceneObject& box = MakeBox("Box", {1, 2}, {2, 1});
  box.SetLocalScale({2, 1, 1});
  box.SetLocalRotation(90);
  const Rect bounds = box.Get<BoxCollider2D>()->Bounds();
  EXPECT_NEAR(bounds.Center().x, 1, 1e-5f);
  EXPECT_NEAR(bounds.Center().y, 2, 1e-5f);
  EXPECT_NEAR(bounds.Size().x, 1, 1e-5f);
  EXPECT_NEAR(bounds.Size().y, 4, 1e-5f);
}

// ---- Objects moved by code ------------------------------------------------------------------------

TEST_F(PhysicsTest, TeleportedBodiesMoveThereAndKeepTheirVelocity) {
  SceneObject& ball = MakeBall({0, 0}, {1, 0});
  SceneObject& wall = MakeBox("Wall", {0, 3}, {1, 1});
  Seconds(0.5);
  ball.SetPosition({5, 5, 0.15f});
  wall.SetPosition({-3, 0, 0});  // a wall sliding in: a static body follows its object
  engine.RunFrame(0.02f);
  EXPECT_NEAR(ball.Position().x, 5.02f, 1e-4f);
  EXPECT_NEAR(ball.Position().y, 5, 1e-4f);
  EXPECT_FLOAT_EQ(ball.Position().z, 0.15f);
  EXPECT_NEAR(Body(ball).Velocity().x, 1, 1e-5f);
  EXPECT_EQ(Physics().QueryPoint({-3, 0}), wall.Get<BoxCollider2D>());
  EXPECT_EQ(Physics().QueryPoint({0, 3}), nullptr);
}

// Moves its object to the right at 2 units/s in its per-frame step, as obstacle code does.
class Slider : public Component {
 public:
  float expectedX = 0;

 protected:
  void OnUpdate() override {
    expectedX += 2 * GetEngine().DeltaTime();
    Object().SetPosition({expectedX, 0, 0});
  }
};

class KinematicPushTest : public PhysicsTest, public ::testing::WithParamInterface<KinematicDrive> {};

// A kinematic body moving by its own velocity strikes a ball at rest as a moving wall would; one that
// code moves only pushes the ball out of its way: the ball is carried along against it, at rest.
TEST_P(KinematicPushTest, MovingKinematicBodyMeetsABallAtRest) {
  SceneObject& pusher = MakeBodyBox("Pusher", {0, 0}, {0.5f, 2}, BodyType::Kinematic);
  Slider* slider = nullptr;
  if (GetParam() == KinematicDrive::ByVelocity) {
    Body(pusher).SetVelocity({2, 0});
  } else {
    slider = &pusher.Add<Slider>();
  }
  SceneObject& ball = MakeBall({1, 0});

  Seconds(1);
  EXPECT_EQ(Events(ball).lines, (Lines{"contact Pusher"}));
  if (slider == nullptr) {
    EXPECT_GT(Body(ball).Velocity().x, 3.9f);  // an elastic hit by a wall moving at 2
    EXPECT_GT(ball.Position().x, pusher.Position().x + 0.5f);
  } else {
    EXPECT_EQ(Body(ball).Velocity(), (Vec2{0, 0}));
    EXPECT_NEAR(ball.Position().x, pusher.Position().x + 0.5f, 0.05f);  // against its face
    ASSERT_EQ(Events(pusher).contacts.size(), 1u);
    EXPECT_EQ(Events(pusher).contacts[0].otherVelocity, (Vec2{0, 0}));  // the ball, as it began
    EXPECT_EQ(pusher.Position().x, slider->expectedX);  // the body never overrides where code put it
    EXPECT_NEAR(pusher.Position().x, 2, 0.05f);
  }
}

INSTANTIATE_TEST_SUITE_P(Physics, KinematicPushTest,
                         ::testing::Values(KinematicDrive::ByVelocity, KinematicDrive::ByTransform));

struct MovingBallCase {
  const char* name;
  Vec2 ballAt;
  double movesAt;  // seconds: the ball is given (-1, 0) then
};

class CodeMovedBounceTest : public PhysicsTest, public ::testing::WithParamInterface<MovingBallCase> {};

// A ball moving of its own bounces off a kinematic body that code moves with that body's motion,
// also when it was being carried along at rest against it until then.
TEST_P(CodeMovedBounceTest, BallMovingIntoACodeMovedBodyBouncesOffWithItsMotion) {
  SceneObject& pusher = MakeBodyBox("Pusher", {0, 0}, {0.5f, 2}, BodyType::Kinematic);
  pusher.Add<Slider>();
  SceneObject& ball = MakeBall(GetParam().ballAt);
  Seconds(GetParam().movesAt);
  Body(ball).SetVelocity({-1, 0});
  Seconds(1 - GetParam().movesAt);
  EXPECT_EQ(Events(ball).lines, (Lines{"contact Pusher"}));
  EXPECT_NEAR(Body(ball).Velocity().x, 5, 0.05f);  // elastic off a wall moving at 2: 2 · 2 + 1
  EXPECT_NEAR(Body(ball).Velocity().y, 0, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Physics, CodeMovedBounceTest,
                         ::testing::Values(MovingBallCase{"FromAfar", {3, 0}, 0},
                                           MovingBallCase{"FromAgainstIt", {1, 0}, 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, BallAtRestStruckWhileCodeMovedBodyPushesItIsSetMoving) {
  SceneObject& pusher = MakeBodyBox("Pusher", {0, 0}, {0.5f, 2}, BodyType::Kinematic);
  pusher.Add<Slider>();
  SceneObject& resting = MakeBall({1, 0}, {}, "Resting");  // carried along from 0.25 s on, x = 2 at 0.75 s
  MakeBall({2, 3.5f}, {0, -4}, "Falling");                 // reaches it at 0.75 s
  Seconds(1);
  EXPECT_EQ(Events(resting).lines, (Lines{"contact Pusher", "contact Falling"}));
  EXPECT_LT(Body(resting).Velocity().y, -3) << "the falling ball's strike passed on";
  EXPECT_LT(resting.Position().y, -0.5f);
}

TEST_F(PhysicsTest, SpinningCodeTurnedBodySweepsABallAtRestAside) {
  SceneObject& bar = MakeBodyBox("Bar", {0, 0}, {3, 0.2f}, BodyType::Kinematic);
  bar.Add<Spinner>();
  SceneObject& ball = MakeBall({1, 0.6f});  // the bar reaches it at about 14 degrees
  Seconds(1);
  ASSERT_FALSE(Events(ball).lines.empty());
  EXPECT_EQ(Body(ball).Velocity(), (Vec2{0, 0}));
  EXPECT_EQ(Body(ball).AngularVelocity(), 0);
  // Swept round ahead of the bar, now upright, and sliding out along it: its centre is past the bar's
  // face, not through it.
  EXPECT_GT(ball.Position().y, 1.5f);
  EXPECT_LT(ball.Position().x, -0.1f);
}

TEST_F(PhysicsTest, DrawingBlendsTheLastTwoStepPoses) {
  SceneObject& ball = MakeBall({0, 0}, {1, 0});
  SceneObject& dot = engine.CreateObject("Dot", &ball);
  dot.SetLocalPosition({0, 1, 0});
  engine.RunFrame(0.03f);  // one step, half a step left over
  EXPECT_NEAR(Physics().InterpolationAlpha(), 0.5f, 1e-4f);
  EXPECT_NEAR(ball.Position().x, 0.02f, 1e-6f);
  EXPECT_NEAR(Body(ball).InterpolatedPose().position.x, 0.01f, 1e-6f);
  const Affine2 drawn = Physics().InterpolatedLocalToWorld(dot);
  EXPECT_NEAR(drawn.tx, 0.01f, 1e-6f);
  EXPECT_NEAR(drawn.ty, 1, 1e-6f);

  ball.SetPosition({4, 0, 0});  // moved by code since the step: drawn where it is
  EXPECT_NEAR(Physics().InterpolatedLocalToWorld(dot).tx, 4, 1e-6f);
}

// ---- World lifetime and cost ----------------------------------------------------------------------

TEST_F(PhysicsTest, BodyKeptAcrossASceneLoadGoesOnInTheNewWorld) {
  test::CodeSceneSource scenes;
  scenes.Add("First", [](Engine&) {});
  scenes.Add("Second", [this](Engine&) { MakeBox("Wall", {2, 0}, {0.2f, 4}); });
  engine.SetSceneSource(&scenes);
  engine.LoadSceneNow("First");
  SceneObject& ball = MakeBall({0, 0}, {4, 0});
  engine.KeepAcrossLoads(ball);
  Frames(3);

  engine.LoadSceneNow("Second");
  EXPECT_NEAR(Body(ball).Velocity().x, 4, 1e-5f);
  Seconds(1);
  EXPECT_EQ(Events(ball).lines, (Lines{"contact Wall"}));
  EXPECT_LT(Body(ball).Velocity().x, 0);
}

// Counts the physics events it hears, without allocating.
class EventCounter : public Component {
 public:
  int count = 0;

 protected:
  void OnContact(const ContactEvent&) override { ++count; }
  void OnTriggerEnter(const TriggerEvent&) override { ++count; }
  void OnTriggerExit(const TriggerEvent&) override { ++count; }
};

TEST_F(PhysicsTest, SteadyStepsAllocateNothing) {
  MakeBox("Left", {-2, 0}, {0.2f, 4});
  MakeBox("Right", {2, 0}, {0.2f, 4});
  MakeTriggerCircle("Star", {0, 0}, 0.3f);
  SceneObject& spinner = MakeBodyBox("Spinner", {0, 3}, {1, 0.2f}, BodyType::Kinematic);
  Body(spinner).SetAngularVelocity(90);
  SceneObject& part = engine.CreateObject("Part", &spinner);
  part.SetLocalPosition({0.5f, 0, 0});
  part.Add<CircleCollider2D>().radius = 0.2f;
  SceneObject& ball = MakeBall({0, 0}, {8, 0});
  auto& counter = ball.Add<EventCounter>();
  for (int i = 0; i < 120; ++i) {
    Physics().Advance(1 / 60.0);
  }
  const int warmEvents = counter.count;
  for (EventRecorder* recorder : engine.FindComponents<EventRecorder>()) {
    recorder->lines.reserve(1000);  // the test's own recording is not the step's cost
    recorder->contacts.reserve(1000);
  }

  support::StartCountingAllocations();
  for (int i = 0; i < 300; ++i) {
    Physics().Advance(1 / 60.0);
  }
  EXPECT_EQ(support::StopCountingAllocations(), 0);
  EXPECT_GT(counter.count, warmEvents + 10);  // the ball kept bouncing and crossing the star
}

}  // namespace
}  // namespace ink
