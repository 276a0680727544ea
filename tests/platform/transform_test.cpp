/*
 * Checks how positions, rotations about the z axis and scales combine through a chain of parents,
 * in both directions and when an object changes parent. One table of hand-worked poses serves two
 * tests: the first sets local poses and reads world ones, the second sets the world pose and
 * expects the local one back. The other tests cover re-parenting with and without keeping the
 * world pose, a refused cycle, and turning about a pivot. Objects are built through the fixture's
 * Make, and tests that loop destroy theirs and run a frame before the next round uses the same
 * names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/base/vec.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_object.hpp"
#include "scene_test_support.hpp"

namespace ink::test {
namespace {

// Loose enough for float rounding through a few rotations, far tighter than any visible error.
constexpr float kTolerance = 1e-4f;

void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance);
  EXPECT_NEAR(actual.y, expected.y, kTolerance);
  EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// The signed difference of two angles in degrees, in (-180, 180].
float AngleGap(float a, float b) {
  // The remainder drops whole turns, so angles either side of the wrap compare as close: 179 and
  // -179 differ by 358, which becomes -2.
  return std::remainder(a - b, 360.0f);
}

// Trailing members may be left out of an initializer: {{10, 0, 0}, 90} has scale 1 on each axis,
// and {} is the identity pose.
struct Pose {
  Vec3 position;
  float rotation = 0;
  Vec3 scale{1, 1, 1};
};

class TransformTest : public ::testing::Test, public EngineFixture {
 protected:
  // The pose is set after the object has its parent, so it is relative to that parent; with a null
  // parent it is also the world pose.
  SceneObject& Make(const std::string& name, const Pose& local, SceneObject* parent = nullptr) {
    SceneObject& object = engine.CreateObject(name, parent);
    object.SetLocalPosition(local.position);
    object.SetLocalRotation(local.rotation);
    object.SetLocalScale(local.scale);
    return object;
  }
};

// Parent and grandparent poses with a child's local pose, and the child's world pose worked by hand.
struct WorldCase {
  const char* name;
  Pose grandparent;
  Pose parent;
  Pose child;
  Vec3 worldPosition;
  float worldRotation;
  Vec3 lossyScale;
};

// A child's position is scaled by its parent, then rotated, then moved, one level at a time. In
// the last row (2, 2, 2) scales to (2, 1, 2), turns to (-1, 2, 2) and moves to (0, 2, 3) under the
// parent; the grandparent makes that (0, 4, 9), then (0, 4, 8). Lossy scales multiply axis by
// axis: x is 2 * 1 * 4 = 8.
const WorldCase kWorldCases[] = {
    {"identity", {}, {}, {{1, 2, 3}}, {1, 2, 3}, 0, {1, 1, 1}},
    {"translated parent", {}, {{10, -4, 0}}, {{1, 2, 0}}, {11, -2, 0}, 0, {1, 1, 1}},
    {"rotated parent", {}, {{10, 0, 0}, 90}, {{1, 0, 0}, 15}, {10, 1, 0}, 105, {1, 1, 1}},
    {"rotated, unevenly scaled parent",
     {},
     {{0, 0, 0}, 90, {2, 3, 1}},
     {{1, 1, 0}},
     {-3, 2, 0},
     90,
     {2, 3, 1}},
    {"negative rotation", {}, {{}, -30}, {{2, 0, 0}}, {2 * std::cos(kPi / 6), -1, 0}, -30, {1, 1, 1}},
    {"depth through z position and z scale",
     {},
     {{0, 0, 5}, 45, {1, 1, 2}},
     {{0, 0, 1}},
     {0, 0, 7},
     45,
     {1, 1, 2}},
    {"two rotated levels", {{1, 0, 0}, 90}, {{1, 0, 0}, 90}, {{1, 0, 0}}, {0, 1, 0}, 180, {1, 1, 1}},
    {"rotations wrap into (-180, 180]", {}, {{}, 170}, {{}, 20}, {0, 0, 0}, -170, {1, 1, 1}},
    {"scaled grandparent, rotated parent, deep z",
     {{0, 0, -1}, 0, {2, 2, 3}},
     {{1, 0, 1}, 90, {1, 0.5f, 1}},
     {{2, 2, 2}, 0, {4, 4, 1}},
     {0, 4, 8},
     90,
     {8, 4, 3}},
};

TEST_F(TransformTest, LocalToWorldWithRotatedAndScaledParents) {
  for (const WorldCase& c : kWorldCases) {
    SCOPED_TRACE(c.name);
    SceneObject& grandparent = Make("Grandparent", c.grandparent);
    SceneObject& parent = Make("Parent", c.parent, &grandparent);
    SceneObject& child = Make("Child", c.child, &parent);

    ExpectNear(child.Position(), c.worldPosition);
    EXPECT_NEAR(AngleGap(child.Rotation(), c.worldRotation), 0, kTolerance);
    // AngleGap ignores whole turns, so the range needs its own check: 170 + 20 must read as -170,
    // not 190.
    EXPECT_GT(child.Rotation(), -180);
    EXPECT_LE(child.Rotation(), 180);
    ExpectNear(child.LossyScale(), c.lossyScale);
    // The matrix maps the object's own origin to its world position.
    const Vec2 origin = child.TransformPoint({0, 0});
    EXPECT_NEAR(origin.x, c.worldPosition.x, kTolerance);
    EXPECT_NEAR(origin.y, c.worldPosition.y, kTolerance);

    engine.Destroy(grandparent);
    Frames(1);
  }
}

TEST_F(TransformTest, WorldToLocalUndoesLocalToWorld) {
  for (const WorldCase& c : kWorldCases) {
    SCOPED_TRACE(c.name);
    SceneObject& grandparent = Make("Grandparent", c.grandparent);
    SceneObject& parent = Make("Parent", c.parent, &grandparent);
    // The child starts from the identity, so its local pose can only come from the world setters
    // below. The row's child scale isn't applied; an object's own scale has no part in its local
    // position.
    SceneObject& child = Make("Child", {}, &parent);

    child.SetPosition(c.worldPosition);
    child.SetRotation(c.worldRotation);
    ExpectNear(child.LocalPosition(), c.child.position);
    EXPECT_NEAR(AngleGap(child.LocalRotation(), c.child.rotation), 0, kTolerance);
    ExpectNear(child.Position(), c.worldPosition);

    // An off-origin point is needed here, since the origin would come back right even if the
    // child's rotation or scale were undone wrongly.
    const Vec2 local{0.25f, -3};
    const Vec2 back = child.InverseTransformPoint(child.TransformPoint(local));
    EXPECT_NEAR(back.x, local.x, kTolerance);
    EXPECT_NEAR(back.y, local.y, kTolerance);

    engine.Destroy(grandparent);
    Frames(1);
  }
}

TEST_F(TransformTest, SetParentKeepsTheWorldPose) {
  const Pose parents[] = {
      {},
      {{3, -1, 2}},
      {{0, 0, 0}, 90},
      {{1, 2, 0}, -135, {2, 2, 1}},
      {{-2, 5, 1}, 30, {0.5f, 0.5f, 2}},
      {{4, 4, 0}, 180, {3, 0.25f, 1}},
  };
  for (std::size_t i = 0; i < std::size(parents); ++i) {
    SCOPED_TRACE("parent pose " + std::to_string(i));
    // The holder gives the child a world pose unlike its local one: rotation 45 + 10 = 55 and
    // scale (2, 3, 1). Keeping the local values by mistake would therefore show.
    SceneObject& holder = Make("Holder", {{1, 1, 0}, 45, {2, 2, 1}});
    SceneObject& parent = Make("Parent", parents[i]);
    SceneObject& child = Make("Child", {{2, 0, 1}, 10, {1, 1.5f, 1}}, &holder);
    const Vec3 position = child.Position();
    const float rotation = child.Rotation();
    const Vec3 scale = child.LossyScale();

    child.SetParent(&parent);
    EXPECT_EQ(child.Parent(), &parent);
    ExpectNear(child.Position(), position);
    EXPECT_NEAR(AngleGap(child.Rotation(), rotation), 0, kTolerance);
    ExpectNear(child.LossyScale(), scale);

    child.SetParent(nullptr);
    EXPECT_EQ(child.Parent(), nullptr);
    ExpectNear(child.Position(), position);
    // Without a parent, local and world are the same, so the old world pose must now be stored as
    // the local one.
    ExpectNear(child.LocalPosition(), position);
    ExpectNear(child.LocalScale(), scale);

    engine.Destroy(holder);
    engine.Destroy(parent);
    // The child is a root again by now, so it is destroyed separately from its two former parents.
    engine.Destroy(child);
    Frames(1);
  }
}

TEST_F(TransformTest, SetParentWithoutKeepingWorldKeepsTheLocalPose) {
  SceneObject& parent = Make("Parent", {{5, 0, 0}, 90, {2, 2, 2}});
  SceneObject& child = Make("Child", {{1, 0, 1}, 10, {3, 3, 3}});
  child.SetParent(&parent, /*keepWorld=*/false);
  ExpectNear(child.LocalPosition(), {1, 0, 1});
  EXPECT_FLOAT_EQ(child.LocalRotation(), 10);
  ExpectNear(child.LocalScale(), {3, 3, 3});
  // The unchanged local position is read in the parent's space: (1, 0, 1) doubles to (2, 0, 2),
  // turns to (0, 2, 2) and moves by 5 in x.
  ExpectNear(child.Position(), {5, 2, 2});
  EXPECT_EQ(parent.ChildCount(), 1u);
  // The child was a root until the move; only the parent may remain in the list.
  EXPECT_EQ(engine.Roots().size(), 1u);
}

TEST_F(TransformTest, SetParentUnderItsOwnDescendantIsRefused) {
  SceneObject& top = Make("Top", {});
  SceneObject& middle = Make("Middle", {}, &top);
  SceneObject& bottom = Make("Bottom", {}, &middle);
  // Both a descendant and the object itself are refused as parent. Each attempt logs one line and
  // leaves the hierarchy as it was.
  top.SetParent(&bottom);
  top.SetParent(&top);
  EXPECT_EQ(top.Parent(), nullptr);
  EXPECT_EQ(bottom.Path(), "/Top/Middle/Bottom");
  EXPECT_EQ(capture.lines.size(), 2u);
  EXPECT_EQ(capture.lines[0], "error: '/Top' cannot be moved under itself or its own child");
}

TEST_F(TransformTest, RotateAroundMovesAndTurns) {
  SceneObject& root = Make("Root", {{2, 0, 3}, 10});
  // The offset from the pivot, (1, 0), turns to (0, 1), giving (1, 1); the object's own rotation
  // goes from 10 to 100.
  root.RotateAround({1, 0, 0}, 90);
  ExpectNear(root.Position(), {1, 1, 3});  // depth unchanged
  EXPECT_NEAR(root.Rotation(), 100, kTolerance);

  // Under a rotated, scaled parent the world result is the same.
  SceneObject& parent = Make("Parent", {{-1, 2, 0}, 60, {2, 0.5f, 1}});
  SceneObject& child = Make("Child", {}, &parent);
  child.SetPosition({2, 0, 3});
  child.SetRotation(10);
  child.RotateAround({1, 0, 0}, 90);
  ExpectNear(child.Position(), {1, 1, 3});
  EXPECT_NEAR(child.Rotation(), 100, kTolerance);

  // A full turn in four steps comes back.
  for (int i = 0; i < 4; ++i) {
    child.RotateAround({0, 0, 0}, -90);
  }
  ExpectNear(child.Position(), {1, 1, 3});
  EXPECT_NEAR(AngleGap(child.Rotation(), 100), 0, kTolerance);
}

}  // namespace
}  // namespace ink::test
