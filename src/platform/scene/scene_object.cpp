/*
 * Works out world transforms from the local values each object stores, and edits the tree that
 * owns the objects. World values are computed afresh by walking the parent_ links, so world
 * setters convert their input back to local values. Changes raise revision counters along the same
 * links up to the root. Edits to the tree, the active flag or the components call TouchStructure
 * before they tell the engine, which holds the roots.
 */
#include "platform/scene/scene_object.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/engine.hpp"

namespace ink {

namespace {
// fmod keeps the sign of its input and leaves a value strictly between -360 and 360, so one
// correction reaches (-180, 180]: 270 gives -90, and -180 gives 180.
float NormalizeDegrees(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d > 180.0f) {
    d -= 360.0f;
  } else if (d <= -180.0f) {
    d += 360.0f;
  }
  return d;
}
}  // namespace

// Scales first, then rotates, then translates. With 90 degrees and scale (2, 1), the local point
// (1, 0) lands at (0, 2) plus t.
Affine2 Affine2::FromTrs(Vec2 t, float degrees, Vec2 s) {
  const float r = degrees * kDegToRad;
  const float cs = std::cos(r), sn = std::sin(r);
  return {.a = cs * s.x, .b = sn * s.x, .c = -sn * s.y, .d = cs * s.y, .tx = t.x, .ty = t.y};
}

Affine2 Affine2::Inverse() const {
  const float det = a * d - b * c;
  // A zero scale on either axis has no inverse. The all-zero map sends each point to the origin,
  // so SetPosition under such a parent stores 0 for local x and y.
  if (det == 0) {
    return {.a = 0, .b = 0, .c = 0, .d = 0, .tx = 0, .ty = 0};
  }
  const float inv = 1.0f / det;
  Affine2 r{.a = d * inv, .b = -b * inv, .c = -c * inv, .d = a * inv, .tx = 0, .ty = 0};
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

// The product applies q first and p second, which is why LocalToWorld puts the parent on the left.
Affine2 operator*(const Affine2& p, const Affine2& q) {
  return {.a = p.a * q.a + p.c * q.b,
          .b = p.b * q.a + p.d * q.b,
          .c = p.a * q.c + p.c * q.d,
          .d = p.b * q.c + p.d * q.d,
          .tx = p.a * q.tx + p.c * q.ty + p.tx,
          .ty = p.b * q.tx + p.d * q.ty + p.ty};
}

SceneObject::SceneObject(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {
  id_ = engine_.Registry().Add(this);
}

SceneObject::~SceneObject() {
  engine_.Registry().Remove(id_);  // no-op when the engine has removed it already
}

ObjectRef SceneObject::Ref() const {
  return ObjectRef(&engine_.Registry(), id_);
}

std::string SceneObject::Path() const {
  std::string out;
  AppendPath(out);
  return out;
}

void SceneObject::AppendPath(std::string& out) const {
  if (parent_ != nullptr) {
    parent_->AppendPath(out);
  }
  out += '/';
  out += name_;
}

void SceneObject::Touch() {
  for (SceneObject* o = this; o != nullptr; o = o->parent_) {
    ++o->subtreeRevision_;
  }
}

void SceneObject::TouchStructure() {
  for (SceneObject* o = this; o != nullptr; o = o->parent_) {
    ++o->subtreeRevision_;
    // An ancestor left idle would make the frame's update skip this subtree, so the flag is
    // cleared up to the root.
    o->isUpdateIdle_ = false;
  }
  ++engine_.structureRevision_;
}

void SceneObject::SetActive(bool active) {
  if (active == isActiveSelf_) {
    return;
  }
  const bool was = isActiveInHierarchy_;
  isActiveSelf_ = active;
  TouchStructure();
  engine_.OnActiveChanged(*this, was);
}

void SceneObject::MarkInScene() {
  isInScene_ = true;
  for (auto& child : children_) {
    child->MarkInScene();
  }
}

Affine2 SceneObject::LocalToWorld() const {
  const Affine2 local = Affine2::FromTrs(localPosition_.xy(), localRotation_, localScale_.xy());
  return parent_ != nullptr ? parent_->LocalToWorld() * local : local;
}

// z is the depth: it maps through the parents' z positions and z scales, untouched by rotation.
Vec3 SceneObject::Position() const {
  Vec3 p = localPosition_;
  // Each step scales, rotates and shifts by one parent. Depth only scales and shifts: z 3 under a
  // parent at z 10 with z scale 2 gives 16.
  for (const SceneObject* q = parent_; q != nullptr; q = q->parent_) {
    const Vec2 xy =
        Rotate({p.x * q->localScale_.x, p.y * q->localScale_.y}, q->localRotation_) + q->localPosition_.xy();
    p = {xy.x, xy.y, q->localPosition_.z + q->localScale_.z * p.z};
  }
  return p;
}

void SceneObject::SetPosition(Vec3 world) {
  if (parent_ == nullptr) {
    SetLocalPosition(world);
    return;
  }
  const Vec2 p = parent_->InverseTransformPoint(world.xy());
  const float scaleZ = parent_->LossyScale().z;
  // Reverses Position's depth step: (16 - 10) / 2 = 3. A zero z scale cannot be reversed, so z
  // becomes 0.
  const float z = scaleZ != 0 ? (world.z - parent_->Position().z) / scaleZ : 0;
  SetLocalPosition({p.x, p.y, z});
}

float SceneObject::Rotation() const {
  float sum = localRotation_;
  for (const SceneObject* p = parent_; p != nullptr; p = p->parent_) {
    sum += p->localRotation_;
  }
  return NormalizeDegrees(sum);
}

void SceneObject::SetRotation(float worldDegrees) {
  // Under a parent at 170, a world rotation of -170 gives -340, stored as 20. A root keeps the
  // degrees as given, and Rotation normalises them on reading.
  SetLocalRotation(parent_ != nullptr ? NormalizeDegrees(worldDegrees - parent_->Rotation()) : worldDegrees);
}

Vec3 SceneObject::LossyScale() const {
  Vec3 s = localScale_;
  for (const SceneObject* p = parent_; p != nullptr; p = p->parent_) {
    s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
  }
  return s;
}

Rect SceneObject::WorldBoundsOfBox(Vec2 size) const {
  const Affine2 toWorld = LocalToWorld();
  const Vec2 half = size * 0.5f;
  return Rect::Bounding({-half, half}, [&](Vec2 p) { return toWorld.Apply(p); });
}

void SceneObject::RotateAround(Vec3 point, float degrees) {
  const Vec3 position = Position();
  const Vec2 offset = Rotate(position.xy() - point.xy(), degrees);
  SetPosition({point.x + offset.x, point.y + offset.y, position.z});
  SetRotation(Rotation() + degrees);
}

SceneObject* SceneObject::FindChild(std::string_view namePath) const {
  const std::size_t slash = namePath.find('/');
  const std::string_view head = namePath.substr(0, slash);
  // The first child with the name that is not pending destruction decides: when the rest of the
  // path fails beneath it, a later sibling of the same name is not tried.
  for (const auto& child : children_) {
    if (child->name_ == head && !child->isPendingDestroy_) {
      return slash == std::string_view::npos ? child.get() : child->FindChild(namePath.substr(slash + 1));
    }
  }
  return nullptr;
}

std::size_t SceneObject::SiblingIndex() const {
  if (parent_ == nullptr) {
    return 0;
  }
  const auto& siblings = parent_->children_;
  return static_cast<std::size_t>(
      std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; }) -
      siblings.begin());
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  if (parent == parent_) {
    return;
  }
  // Walking up from the new parent meets this object exactly when the move would close a loop,
  // which would make the parent walks endless.
  for (const SceneObject* p = parent; p != nullptr; p = p->parent_) {
    if (p == this) {
      std::string message = "'";  // appended piece by piece: GCC 12 warns falsely on "'" + Path()
      message += Path();
      message += "' cannot be moved under itself or its own child";
      engine_.GetLog().Error(message);
      return;
    }
  }
  // World values must be read while the old parents are still linked.
  const Vec3 worldPosition = Position();
  const float worldRotation = Rotation();
  const Vec3 worldScale = LossyScale();
  auto& from = parent_ != nullptr ? parent_->children_ : engine_.roots_;
  const auto it = std::find_if(from.begin(), from.end(), [this](const auto& p) { return p.get() == this; });
  if (it == from.end()) {
    return;  // not in the scene yet
  }
  // Ownership leaves the list before the erase; erasing a filled pointer would destroy this
  // object.
  std::unique_ptr<SceneObject> self = std::move(*it);
  from.erase(it);
  TouchStructure();  // the old parents lose the subtree
  const bool was = isActiveInHierarchy_;
  parent_ = parent;
  (parent != nullptr ? parent->children_ : engine_.roots_).push_back(std::move(self));
  TouchStructure();  // the new ones gain it
  if (keepWorld) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    const Vec3 parentScale = parent != nullptr ? parent->LossyScale() : Vec3{1, 1, 1};
    // A world scale of 6 under a parent scale of 2 gives local 3; a zero parent scale gives 0.
    const auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    SetLocalScale({safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                   safeDiv(worldScale.z, parentScale.z)});
  }
  engine_.OnActiveChanged(*this, was);
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
  // Taken before the move empties the pointer, so component must not be null. The reference
  // survives growth of components_, which moves only the owning pointers.
  Component& ref = *component;
  ref.object_ = this;
  components_.push_back(std::move(component));
  TouchStructure();
  engine_.OnComponentAdded(*this, ref);
  return ref;
}

}  // namespace ink
