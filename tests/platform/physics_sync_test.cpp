// The step's sync skips colliders whose placement and fields are as they were at their last build;
// these cases change exactly one thing that a skip could miss and check the fixture follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene_test_support.hpp"

namespace ink {
namespace {

class PhysicsSyncTest : public ::testing::Test, public test::EngineFixture {
 protected:
  SceneObject& MakeStaticBody(const std::string& name) {
    auto object = engine.NewObject(name);
    object->Add<Rigidbody2D>().bodyType = BodyType::Static;
    return engine.Attach(std::move(object));
  }
  PhysicsWorld& Physics() { return engine.Get<PhysicsWorld>(); }
};

// Moved to a second body standing exactly where the first one is, the collider's local placement
// is bit for bit what it was; its fixture must still move to the new body.
TEST_F(PhysicsSyncTest, ColliderMovedUnderABodyInTheSamePlaceJoinsThatBody) {
  SceneObject& first = MakeStaticBody("First");
  SceneObject& second = MakeStaticBody("Second");
  SceneObject& part = engine.CreateObject("Part", &first);
  auto& collider = part.Add<BoxCollider2D>();
  Frames(2);

  part.SetParent(&second);
  Frames(2);
  first.Get<Rigidbody2D>()->SetBodyType(BodyType::Dynamic);  // falls away under gravity
  Frames(60);
  EXPECT_EQ(collider.AttachedBody(), second.Get<Rigidbody2D>());
  EXPECT_EQ(Physics().QueryPoint({0, 0}), &collider);
}

// A body at rest is neither read nor written back while nothing moves it; moving only its parent
// still teleports it, and it stays where the parent took it.
TEST_F(PhysicsSyncTest, BodyAtRestFollowsItsMovedParent) {
  SceneObject& holder = engine.CreateObject("Holder");
  SceneObject& crate = engine.CreateObject("Crate", &holder);
  auto& body = crate.Add<Rigidbody2D>();
  body.gravityScale = 0;
  auto& collider = crate.Add<BoxCollider2D>();
  Frames(10);

  holder.SetLocalPosition({3, 0, 0});
  Frames(10);
  EXPECT_NEAR(crate.Position().x, 3, 1e-5f);
  EXPECT_EQ(Physics().QueryPoint({3, 0}), &collider);
  EXPECT_EQ(Physics().QueryPoint({0, 0}), nullptr);
}

struct FieldWriteCase {
  std::string name;
  std::function<Collider2D&(SceneObject&)> make;  // a collider covering (0, 0) only
  std::function<void(SceneObject&)> change;       // a direct write, no setter
};

class FieldWriteTest : public PhysicsSyncTest, public ::testing::WithParamInterface<FieldWriteCase> {};

TEST_P(FieldWriteTest, DirectWriteReachesTheFixtureByTheNextStep) {
  SceneObject& holder = engine.CreateObject("Holder");
  SceneObject& part = engine.CreateObject("Part", &holder);
  Collider2D& collider = GetParam().make(part);
  Frames(2);
  ASSERT_EQ(Physics().QueryPoint({0, 0}), &collider);
  ASSERT_EQ(Physics().QueryPoint({1.2f, 0}), nullptr);

  GetParam().change(part);
  Frames(2);
  EXPECT_EQ(Physics().QueryPoint({1.2f, 0}), &collider);
}

SceneObject& HolderOf(SceneObject& part) {
  return *part.Parent();
}

INSTANTIATE_TEST_SUITE_P(
    Physics, FieldWriteTest,
    ::testing::Values(
        FieldWriteCase{"box_size", [](SceneObject& o) -> Collider2D& { return o.Add<BoxCollider2D>(); },
                       [](SceneObject& o) {
                         o.Get<BoxCollider2D>()->size = {3, 1};
                       }},
        FieldWriteCase{"offset", [](SceneObject& o) -> Collider2D& { return o.Add<BoxCollider2D>(); },
                       [](SceneObject& o) {
                         o.Get<BoxCollider2D>()->offset = {1.2f, 0};
                       }},
        FieldWriteCase{"circle_radius",
                       [](SceneObject& o) -> Collider2D& { return o.Add<CircleCollider2D>(); },
                       [](SceneObject& o) { o.Get<CircleCollider2D>()->radius = 1.5f; }},
        FieldWriteCase{"polygon_points",
                       [](SceneObject& o) -> Collider2D& {
                         auto& polygon = o.Add<PolygonCollider2D>();
                         polygon.points = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}};
                         return polygon;
                       },
                       [](SceneObject& o) {
                         o.Get<PolygonCollider2D>()->points[1] = {3, -0.5f};
                       }},
        FieldWriteCase{"parent_scale", [](SceneObject& o) -> Collider2D& { return o.Add<BoxCollider2D>(); },
                       [](SceneObject& o) {
                         HolderOf(o).SetLocalScale({3, 1, 1});
                       }},
        FieldWriteCase{"parent_position",
                       [](SceneObject& o) -> Collider2D& { return o.Add<BoxCollider2D>(); },
                       [](SceneObject& o) {
                         HolderOf(o).SetLocalPosition({1, 0, 0});
                       }}),
    [](const ::testing::TestParamInfo<FieldWriteCase>& info) { return info.param.name; });

// A resting collider's surface changed by a direct write must reach Box2D, though nothing else about
// the collider changed: a ball then meets it exactly as it meets one built with that surface, and
// unlike one left as it was.
struct SurfaceWriteCase {
  std::string name;
  std::function<void(Collider2D&)> change;

  friend void PrintTo(const SurfaceWriteCase& c, std::ostream* out) { *out << c.name; }
};

class SurfaceWriteTest : public PhysicsSyncTest, public ::testing::WithParamInterface<SurfaceWriteCase> {
 protected:
  // A lane at `x`: a floor (top at y = -0.5) with a surface that every case changes in a way that
  // shows in the bounce, and a ball of the default surface gliding down onto it at 10 degrees and
  // 4 units/s (a normal speed of 0.69). Box2D mixes the pair's friction to 0, its restitution to 0.5
  // and its restitutionThreshold to 0.
  struct Lane {
    Collider2D& floor;
    SceneObject& ball;
  };
  Lane MakeLane(float x, const std::function<void(Collider2D&)>& change) {
    auto floor = engine.NewObject("Floor");
    floor->SetLocalPosition({x, -1, 0});
    auto& surface = floor->Add<BoxCollider2D>();
    surface.size = {14, 1};
    surface.material = {.friction = 0, .restitution = 0.5f, .restitutionThreshold = 0};
    if (change) {
      change(surface);
    }
    engine.Attach(std::move(floor));

    auto ball = engine.NewObject("Ball");
    ball->SetLocalPosition({x - 3, 0.5f, 0});
    auto& body = ball->Add<Rigidbody2D>();
    body.isBullet = true;
    body.gravityScale = 0;
    const float angle = 10 * kDegToRad;
    body.SetVelocity(Vec2{std::cos(angle), -std::sin(angle)} * 4);
    ball->Add<CircleCollider2D>().radius = 0.25f;
    return {surface, engine.Attach(std::move(ball))};
  }
  // Where the lane's ball is and how it moves, relative to the lane.
  static std::array<float, 4> Outcome(const Lane& lane) {
    const Vec3 at = lane.ball.Position() - lane.floor.Object().Position();
    const Vec2 v = lane.ball.Get<Rigidbody2D>()->Velocity();
    return {at.x, at.y, v.x, v.y};
  }
};

TEST_P(SurfaceWriteTest, ChangeWrittenToAColliderAtRestActsAsIfItWasBuiltWithIt) {
  const Lane changed = MakeLane(-20, nullptr);
  const Lane built = MakeLane(0, GetParam().change);
  const Lane untouched = MakeLane(20, nullptr);
  Frames(2);  // every fixture built; the balls are still a second away from their floors
  GetParam().change(changed.floor);
  Frames(120);

  const std::array<float, 4> expected = Outcome(built);
  const std::array<float, 4> seen = Outcome(changed);
  const std::array<float, 4> before = Outcome(untouched);
  float difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(seen[i], expected[i], 1e-4f) << "component " << i;
    difference = std::max(difference, std::abs(before[i] - expected[i]));
  }
  EXPECT_GT(difference, 0.05f) << "the change must show in the bounce for the case to mean anything";
}

INSTANTIATE_TEST_SUITE_P(
    Physics, SurfaceWriteTest,
    ::testing::Values(
        SurfaceWriteCase{"friction", [](Collider2D& c) { c.material.friction = 1; }},
        SurfaceWriteCase{"restitution", [](Collider2D& c) { c.material.restitution = 1; }},
        // Mixed by the lower value with the ball's 1: the glide's normal speed no longer bounces.
        SurfaceWriteCase{"restitution_threshold", [](Collider2D& c) { c.material.restitutionThreshold = 1; }},
        SurfaceWriteCase{"trigger", [](Collider2D& c) { c.isTrigger = true; }}),
    [](const ::testing::TestParamInfo<SurfaceWriteCase>& info) { return info.param.name; });

}  // namespace
}  // namespace ink
