#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/base/rect.hpp"
#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/physics/pose.hpp"
#include "platform/physics/transform_stamp.hpp"
#include "platform/scene/component.hpp"

class b2Body;
class b2Fixture;

namespace ink {

class Rigidbody2D;

// How a collider's surface meets another: what its Box2D fixture is built with besides the shape.
// Box2D mixes a touching pair's values: friction by the square root of the product, restitution by
// the larger, restitutionThreshold by the smaller. Density is not among them: a body's fixtures all
// have density 1, and Rigidbody2D::mass sets the total.
struct ColliderMaterial {
  float friction = 0.4f;
  float restitution = 0;
  // Approach speeds (world units/s) below this do not bounce. A fast ball sets 0 to keep every bounce
  // elastic.
  float restitutionThreshold = 1;

  friend bool operator==(const ColliderMaterial&, const ColliderMaterial&) = default;
};

// A collider's outline in some space (a body's frame or the world), after offset, scale and rotation.
struct ColliderShape {
  static constexpr int kMaxPoints = 8;  // Box2D's polygon limit
  enum class Kind { Circle, Polygon };

  Kind kind = Kind::Circle;
  Vec2 center;  // circle
  float radius = 0;
  std::array<Vec2, kMaxPoints> points{};  // polygon, its convex hull is the shape
  int pointCount = 0;

  Rect Bounds() const;
  // Finite, and within kMaxExtent world units of the body: Box2D asserts on shapes whose mass or
  // inertia overflows a float, so anything larger is refused rather than built.
  static constexpr float kMaxExtent = 1e4f;
  bool IsBuildable() const;
  // Same kind, and every number within `tolerance` world units.
  bool IsNear(const ColliderShape& other, float tolerance) const;
};

// A shape of a body: the nearest Rigidbody2D on its object or up the hierarchy, or a static body of
// its own when there is none. It follows its object's world transform and lossy scale; `offset` is
// in the object's local space. A solid collider collides; a trigger collider (`isTrigger`) lets
// everything through and reports enters and leaves instead of contacts.
//
// The collider takes part while it is active and enabled (Component::SetEnabled): a disabled one
// neither collides nor is found by PhysicsWorld::QueryPoint. The setters act at once; fields written
// directly (the material's members included) take effect before the next physics step.
//
// The trigger flag is kept apart from the material: it decides whether the collider collides at all,
// and a switch between solid and trigger ends the collider's contacts where a new material keeps them.
class Collider2D : public Component {
 public:
  bool isTrigger = false;
  Vec2 offset;                // local units
  ColliderMaterial material;  // read from the data under its members' own keys ("friction", ...)

  bool IsTrigger() const { return isTrigger; }
  void SetTrigger(bool trigger);
  // The body this collider is a shape of; null when it has none of its own and uses a static one.
  Rigidbody2D* AttachedBody() const;
  // World bounds of the shape as it is now (a point at the object's position when it is degenerate).
  Rect Bounds() const;

 protected:
  // The fields besides `offset` that a subclass makes its outline from.
  struct ShapeFields {
    Vec2 size;                                             // a box's size; a circle's radius in x
    std::array<Vec2, ColliderShape::kMaxPoints> points{};  // a polygon's first points
    std::size_t pointCount = 0;                            // a polygon's number of points

    friend bool operator==(const ShapeFields&, const ShapeFields&) = default;
  };

  void OnEnable() override;
  void OnDisable() override;
  virtual void ReadShapeFields(ShapeFields& out) const = 0;
  // Makes the outline in the space that `toSpace` maps the object's local space into. False when the
  // outline is degenerate (zero scale, too few points): the collider then has no fixture.
  virtual bool MakeShape(const Affine2& toSpace, ColliderShape& out) const = 0;
  // While active and enabled: rebuilds the fixture at once when anything changed (the setters call it).
  void Refresh();

 private:
  friend class PhysicsWorld;
  friend class Rigidbody2D;

  // What the current fixture was built from.
  struct Built {
    const b2Body* body = nullptr;
    ColliderShape shape;
    bool isTrigger = false;
    ColliderMaterial material;
  };

  // What the last refresh read. While all of it still holds, a refresh would find its fixture
  // current and its own body in place, so the step's sync skips it.
  struct Synced {
    std::uint64_t bodyGeneration = 0;  // PhysicsWorld::BodyGeneration then; 0: not synced
    Rigidbody2D* body = nullptr;       // AttachedBody() then
    TransformStamp placement;
    Vec2 offset;
    ShapeFields shape;
    bool isTrigger = false;
    ColliderMaterial material;
  };

  // Step 1 of PhysicsWorld's step: a Refresh, unless nothing it reads has changed since the last.
  void SyncBeforeStep();
  bool MatchesBuilt(const b2Body* body, const ColliderShape& shape) const;
  void DestroyFixture();
  // Removes the fixture and the collider's own body, if any.
  void Release();

  b2Fixture* fixture_ = nullptr;
  b2Body* ownBody_ = nullptr;  // the static body of a collider with no Rigidbody2D above it
  Pose2 ownBodyPose_;
  Built built_;
  Synced synced_;
  bool isLive_ = false;  // between OnEnable and OnDisable
  bool hasWarnedUnbuildable_ = false;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;  // local units; scaled by the larger of the object's x and y scale

  void SetRadius(float radius);

  static ComponentType Describe();

 protected:
  void ReadShapeFields(ShapeFields& out) const override;
  bool MakeShape(const Affine2& toSpace, ColliderShape& out) const override;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};  // local units, centred on `offset`

  void SetSize(Vec2 size);

  static ComponentType Describe();

 protected:
  void ReadShapeFields(ShapeFields& out) const override;
  bool MakeShape(const Affine2& toSpace, ColliderShape& out) const override;
};

// A convex polygon of 3 to 8 points in local units (relative to `offset`); the convex hull of the
// points is used. Any other count leaves the collider without a shape, with a warning in the log.
class PolygonCollider2D : public Collider2D {
 public:
  std::vector<Vec2> points;

  static ComponentType Describe();

 protected:
  void OnEnable() override;
  void ReadShapeFields(ShapeFields& out) const override;
  bool MakeShape(const Affine2& toSpace, ColliderShape& out) const override;
};

}  // namespace ink
