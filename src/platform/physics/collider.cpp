/*
 * Keeps one Box2D fixture in step with a collider's fields and its object's place in the scene.
 * Refresh does the work: it picks the body to attach to, has the subclass's MakeShape express the
 * shape in that body's space, and replaces the fixture when the result differs from the one built.
 * OnEnable and the setters call it directly, while SyncBeforeStep calls it when the fields,
 * placement or body generation differ from the last snapshot. OnDisable removes the fixture, along
 * with the static body a collider makes for itself when no Rigidbody2D offers one.
 */
#include "platform/physics/collider.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/physics/box2d_convert.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

namespace {

// Changes smaller than this (world units) do not rebuild a fixture: the relative transform of a
// collider on a turning body wobbles by float rounding from step to step.
constexpr float kShapeTolerance = 1e-5f;

// The tolerance applies to each axis on its own, not to the distance between the points.
bool IsNear(Vec2 a, Vec2 b, float tolerance) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

// Some three points span a triangle that Box2D will not weld away into a degenerate hull.
bool SpansArea(const ColliderShape& shape) {
  // The cross product below is twice the triangle's area: (0,0), (2,0), (0,1) give 2 * 1 - 0 * 0 =
  // 2, while points on one line give 0. With fewer than three points the loops find nothing and
  // the answer is false.
  constexpr float kMinDoubleArea = b2_linearSlop * b2_linearSlop;
  for (int i = 0; i < shape.pointCount; ++i) {
    for (int j = i + 1; j < shape.pointCount; ++j) {
      for (int k = j + 1; k < shape.pointCount; ++k) {
        const Vec2 u = shape.points[j] - shape.points[i];
        const Vec2 v = shape.points[k] - shape.points[i];
        if (std::abs(u.x * v.y - u.y * v.x) > kMinDoubleArea) {
          return true;
        }
      }
    }
  }
  return false;
}

// Null for a collider's own static body, whose user data is left unset, so callers skip ApplyMass
// there.
Rigidbody2D* OwnerOf(b2Body* body) {
  return reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
}

// The smallest radius or side a collider's data may give, in world units: a zero-sized shape has no
// area, so Box2D lets bodies pass straight through it.
constexpr float kMinExtent = 0.001f;

// Holds the fields the collider kinds share; each Describe chains its own shape field onto the
// result, so a field added here shows up in circle, box and polygon alike.
template <class T>
ComponentType DescribeCollider(std::string name) {
  return ComponentType::Of<T>(std::move(name))
      .SizedByScale()
      .Field("isTrigger", &Collider2D::isTrigger)
      .Field("offset", &Collider2D::offset, Range{-ColliderShape::kMaxExtent, ColliderShape::kMaxExtent})
      .Field("friction", &Collider2D::material, &ColliderMaterial::friction)
      .Field("restitution", &Collider2D::material, &ColliderMaterial::restitution)
      .Field("restitutionThreshold", &Collider2D::material, &ColliderMaterial::restitutionThreshold);
}

}  // namespace

Rect ColliderShape::Bounds() const {
  if (kind == Kind::Circle) {
    return {center - Vec2{radius, radius}, center + Vec2{radius, radius}};
  }
  // Starting from the first point rather than from zero keeps the origin out of the box; a polygon
  // must therefore have at least one point.
  Rect box{points[0], points[0]};
  for (int i = 1; i < pointCount; ++i) {
    box.min = {std::min(box.min.x, points[i].x), std::min(box.min.y, points[i].y)};
    box.max = {std::max(box.max.x, points[i].x), std::max(box.max.y, points[i].y)};
  }
  return box;
}

bool ColliderShape::IsNear(const ColliderShape& other, float tolerance) const {
  if (kind != other.kind) {
    return false;
  }
  if (kind == Kind::Circle) {
    return ink::IsNear(center, other.center, tolerance) && std::abs(radius - other.radius) <= tolerance;
  }
  if (pointCount != other.pointCount) {
    return false;
  }
  // Points are compared index by index, so the same outline started from another corner counts as
  // different.
  for (int i = 0; i < pointCount; ++i) {
    if (!ink::IsNear(points[i], other.points[i], tolerance)) {
      return false;
    }
  }
  return true;
}

void Collider2D::SetTrigger(bool trigger) {
  isTrigger = trigger;
  Refresh();
}

// The search starts at the collider's own object and climbs, so the nearest Rigidbody2D wins.
Rigidbody2D* Collider2D::AttachedBody() const {
  for (const SceneObject* o = &Object(); o != nullptr; o = o->Parent()) {
    if (Rigidbody2D* body = o->Get<Rigidbody2D>()) {
      return body;
    }
  }
  return nullptr;
}

Rect Collider2D::Bounds() const {
  ColliderShape shape;
  // Worked out from the current fields rather than the fixture, so it also answers for a disabled
  // collider. Without a shape the result is a zero-sized rect at the object's position.
  if (!MakeShape(Object().LocalToWorld(), shape)) {
    const Vec2 p = Object().Position().xy();
    return {p, p};
  }
  return shape.Bounds();
}

void Collider2D::OnEnable() {
  // Must be set before Refresh, which returns at once for a collider that is not live.
  isLive_ = true;
  GetEngine().Get<PhysicsWorld>().Add(*this);
  Refresh();
}

void Collider2D::OnDisable() {
  isLive_ = false;
  GetEngine().Get<PhysicsWorld>().Remove(*this);
  Release();
}

void Collider2D::Refresh() {
  if (!isLive_) {
    return;  // built when it is enabled
  }
  PhysicsWorld& physics = GetEngine().Get<PhysicsWorld>();
  b2World& world = physics.World();
  // Box2D forbids creating or destroying bodies and fixtures during a step. Returning before
  // synced_ is written leaves the old snapshot in place, so SyncBeforeStep still sees the
  // difference.
  if (world.IsLocked()) {
    return;  // only possible from inside a Box2D step; the next step's sync applies the change
  }
  const Affine2 localToWorld = Object().LocalToWorld();
  // While neither the body generation nor the object's ancestry has changed, the last search
  // result still holds, even a null one, and the climb through the parents is skipped.
  const bool isBodyKnown =
      synced_.bodyGeneration == physics.BodyGeneration() && synced_.placement.HasSameAncestry(Object());
  Rigidbody2D* rigidbody = isBodyKnown ? synced_.body : AttachedBody();
  b2Body* body = nullptr;
  Affine2 toBody;
  // A Rigidbody2D whose body_ is still null is treated like none, and the collider stands on its
  // own static body meanwhile.
  if (rigidbody != nullptr && rigidbody->body_ != nullptr) {
    body = rigidbody->body_;
    // A b2Body has only a position and an angle, so whatever else localToWorld holds, such as
    // scale, stays in toBody and is baked into the shape's points.
    toBody = Pose2::Of(rigidbody->Object()).ToAffine().Inverse() * localToWorld;
  } else {
    const Pose2 pose = Pose2::Of(Object());
    if (ownBody_ == nullptr) {
      b2BodyDef def;  // static
      def.position = ToB2(pose.position);
      def.angle = pose.rotation * kDegToRad;
      ownBody_ = world.CreateBody(&def);
      ownBodyPose_ = pose;
    } else if (pose != ownBodyPose_) {
      ownBody_->SetTransform(ToB2(pose.position), pose.rotation * kDegToRad);
      ownBodyPose_ = pose;
    }
    body = ownBody_;
    toBody = pose.ToAffine().Inverse() * localToWorld;
  }

  ColliderShape shape;
  bool hasShape = MakeShape(toBody, shape);
  if (hasShape && !shape.IsBuildable()) {
    hasShape = false;
    if (!hasWarnedUnbuildable_) {
      hasWarnedUnbuildable_ = true;
      std::string message = Object().Path();
      message += ": collider too large to simulate (over 10000 world units); it takes no part";
      GetEngine().GetLog().Warning(message);
    }
  }
  // With a fixture, it is current if there is still a shape and it matches the built one; without
  // a fixture, it is current if there is no shape to build.
  const bool isCurrent = fixture_ != nullptr ? hasShape && MatchesBuilt(body, shape) : !hasShape;
  if (!isCurrent) {
    {
      // A new shape, body or material goes on touching what the old fixture touched; a switch
      // between solid and trigger does not (its pairs end, and begin again as the other kind).
      const bool keepsContacts = fixture_ != nullptr && built_.isTrigger == isTrigger;
      const PhysicsWorld::KeepContacts keep(physics, keepsContacts ? this : nullptr, nullptr);
      DestroyFixture();
    }
    if (hasShape) {
      b2CircleShape circle;
      b2PolygonShape polygon;
      b2FixtureDef def;
      if (shape.kind == ColliderShape::Kind::Circle) {
        circle.m_p = ToB2(shape.center);
        circle.m_radius = shape.radius;
        def.shape = &circle;
      } else {
        b2Vec2 points[ColliderShape::kMaxPoints];
        std::transform(shape.points.begin(), shape.points.begin() + shape.pointCount, points, ToB2);
        // Set computes the convex hull, so points may run either way round, as after a mirroring
        // scale, and a concave outline is filled in.
        polygon.Set(points, shape.pointCount);
        def.shape = &polygon;
      }
      def.density = 1;  // spreads the body's mass by area; Rigidbody2D::ApplyMass sets the total
      def.friction = material.friction;
      def.restitution = material.restitution;
      def.restitutionThreshold = material.restitutionThreshold;
      def.isSensor = isTrigger;
      def.userData.pointer = reinterpret_cast<std::uintptr_t>(this);
      // CreateFixture copies the shape, so the local circle and polygon may go out of scope
      // afterwards.
      fixture_ = body->CreateFixture(&def);
      built_ = {.body = body, .shape = shape, .isTrigger = isTrigger, .material = material};
      if (Rigidbody2D* owner = OwnerOf(body)) {
        owner->ApplyMass();
      }
    }
  }
  // This has to come after the rebuild above, which took the old fixture off ownBody_; destroying
  // the body first would free that fixture and leave fixture_ dangling.
  if (ownBody_ != nullptr && body != ownBody_) {
    world.DestroyBody(ownBody_);  // now a shape of a Rigidbody2D
    ownBody_ = nullptr;
  }
  // The snapshot is taken even when no fixture was built, so a collider without a usable shape is
  // not worked through again at each step until something changes.
  synced_.bodyGeneration = physics.BodyGeneration();
  synced_.body = rigidbody;
  synced_.placement.Record(Object());
  synced_.offset = offset;
  ReadShapeFields(synced_.shape);
  synced_.isTrigger = isTrigger;
  synced_.material = material;
}

void Collider2D::SyncBeforeStep() {
  ShapeFields shape;
  ReadShapeFields(shape);
  // These comparisons on raw fields spare unchanged colliders the shape work. A difference only
  // leads to Refresh, which may still find the fixture good within kShapeTolerance.
  const bool isUnchanged = synced_.bodyGeneration == GetEngine().Get<PhysicsWorld>().BodyGeneration() &&
                           synced_.placement.Matches(Object()) && synced_.offset == offset &&
                           synced_.shape == shape && synced_.isTrigger == isTrigger &&
                           synced_.material == material;
  if (!isUnchanged) {
    Refresh();
  }
}

bool ColliderShape::IsBuildable() const {
  // Each value is tested on its own, so a circle's centre and radius may both be at the limit.
  const auto fits = [](float v) { return std::isfinite(v) && std::abs(v) <= kMaxExtent; };
  if (kind == Kind::Circle) {
    return fits(radius) && fits(center.x) && fits(center.y);
  }
  return std::all_of(points.begin(), points.begin() + pointCount,
                     [&](Vec2 p) { return fits(p.x) && fits(p.y); });
}

// The shape is compared with a tolerance, but body, trigger flag and material exactly, so any
// change of friction or restitution rebuilds the fixture.
bool Collider2D::MatchesBuilt(const b2Body* body, const ColliderShape& shape) const {
  return body == built_.body && shape.IsNear(built_.shape, kShapeTolerance) &&
         isTrigger == built_.isTrigger && material == built_.material;
}

void Collider2D::DestroyFixture() {
  if (fixture_ == nullptr) {
    return;
  }
  // The body is read first because the fixture is gone after the next call, and its owner still
  // needs its mass worked out anew.
  b2Body* body = fixture_->GetBody();
  body->DestroyFixture(fixture_);
  fixture_ = nullptr;
  if (Rigidbody2D* owner = OwnerOf(body)) {
    owner->ApplyMass();
  }
}

void Collider2D::Release() {
  // The fixture goes first, since destroying ownBody_ would free it and leave fixture_ dangling.
  DestroyFixture();
  if (ownBody_ != nullptr) {
    GetEngine().Get<PhysicsWorld>().World().DestroyBody(ownBody_);
    ownBody_ = nullptr;
  }
}

// ---- Circle ----------------------------------------------------------------------------------------

void CircleCollider2D::SetRadius(float r) {
  radius = r;
  Refresh();
}

// The radius is stored in the size's x, with the other fields at their defaults, so one
// ShapeFields comparison serves all collider kinds.
void CircleCollider2D::ReadShapeFields(ShapeFields& out) const {
  out = {.size = {radius, 0}};
}

bool CircleCollider2D::MakeShape(const Affine2& toSpace, ColliderShape& out) const {
  // A circle can't become an ellipse, so the larger scale wins: a = 2, d = 3 and b = c = 0 turn
  // radius 0.5 into 1.5. A negative radius counts as its absolute value.
  const float scale = std::max(std::hypot(toSpace.a, toSpace.b), std::hypot(toSpace.c, toSpace.d));
  out.kind = ColliderShape::Kind::Circle;
  out.center = toSpace.Apply(offset);
  out.radius = std::abs(radius) * scale;
  return out.radius > b2_linearSlop;
}

ComponentType CircleCollider2D::Describe() {
  return DescribeCollider<CircleCollider2D>("CircleCollider2D")
      .Field("radius", &CircleCollider2D::radius, Range{kMinExtent, ColliderShape::kMaxExtent});
}

// ---- Box -------------------------------------------------------------------------------------------

void BoxCollider2D::SetSize(Vec2 s) {
  size = s;
  Refresh();
}

void BoxCollider2D::ReadShapeFields(ShapeFields& out) const {
  out = {.size = size};
}

bool BoxCollider2D::MakeShape(const Affine2& toSpace, ColliderShape& out) const {
  // Size (2, 1) with no offset gives corners from (-1, -0.5) to (1, 0.5). Each corner is
  // transformed separately, so rotation and uneven scale carry over to the shape.
  const Vec2 h = size * 0.5f;
  out.kind = ColliderShape::Kind::Polygon;
  out.pointCount = 4;
  out.points[0] = toSpace.Apply(offset + Vec2{-h.x, -h.y});
  out.points[1] = toSpace.Apply(offset + Vec2{h.x, -h.y});
  out.points[2] = toSpace.Apply(offset + Vec2{h.x, h.y});
  out.points[3] = toSpace.Apply(offset + Vec2{-h.x, h.y});
  return SpansArea(out);
}

ComponentType BoxCollider2D::Describe() {
  return DescribeCollider<BoxCollider2D>("BoxCollider2D")
      .Field("size", &BoxCollider2D::size, Range{kMinExtent, ColliderShape::kMaxExtent});
}

// ---- Polygon ---------------------------------------------------------------------------------------

void PolygonCollider2D::OnEnable() {
  if (points.size() < 3 || points.size() > static_cast<std::size_t>(ColliderShape::kMaxPoints)) {
    GetEngine().GetLog().Warning("PolygonCollider2D on " + Object().Path() + " needs 3 to 8 points, has " +
                                 std::to_string(points.size()) + "; it has no shape");
  }
  // Enabling goes ahead even after the warning, so the collider is registered and gets its shape
  // once its points are valid.
  Collider2D::OnEnable();
}

void PolygonCollider2D::ReadShapeFields(ShapeFields& out) const {
  // Past the limit the count alone decides: such a polygon has no shape whatever its points.
  out = {};
  // The true count is kept although the copy stops at the array's size, so going from 12 points to
  // 8 is still seen as a change.
  out.pointCount = points.size();
  std::copy_n(points.begin(), std::min(points.size(), out.points.size()), out.points.begin());
}

bool PolygonCollider2D::MakeShape(const Affine2& toSpace, ColliderShape& out) const {
  if (points.size() < 3 || points.size() > static_cast<std::size_t>(ColliderShape::kMaxPoints)) {
    return false;
  }
  out.kind = ColliderShape::Kind::Polygon;
  out.pointCount = static_cast<int>(points.size());
  for (int i = 0; i < out.pointCount; ++i) {
    // The offset is added before the transform, so it turns and scales with the object.
    out.points[i] = toSpace.Apply(offset + points[i]);
  }
  return SpansArea(out);
}

ComponentType PolygonCollider2D::Describe() {
  return DescribeCollider<PolygonCollider2D>("PolygonCollider2D")
      .Field("points", &PolygonCollider2D::points,
             Range{-ColliderShape::kMaxExtent, ColliderShape::kMaxExtent});
}

}  // namespace ink
