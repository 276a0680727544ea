// The step's sync skips colliders whose placement and fields are as they were at their last build;
// these cases change exactly one thing that a skip could miss and check the fixture follows.
#include <gtest/gtest.h>

#include <functional>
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

}  // namespace
}  // namespace ink
