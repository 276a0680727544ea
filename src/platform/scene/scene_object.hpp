#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/rect.hpp"
#include "platform/base/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/handle.hpp"

namespace ink {

class Engine;

// A 2D affine map (rotation about the screen axis, scale, translation) in world units.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1;  // column-major 2x2: x' = a*x + c*y + tx, y' = b*x + d*y + ty
  float tx = 0, ty = 0;

  static Affine2 FromTrs(Vec2 t, float degrees, Vec2 s);
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine2 Inverse() const;
  friend Affine2 operator*(const Affine2& p, const Affine2& q);
};

// One object of a scene: a name, a tag, an active flag, a transform, ordered children and components.
// Objects are owned by their parent (roots by the engine) and live until the end of the frame in which
// they are destroyed; hold an ObjectRef across frames.
class SceneObject {
 public:
  SceneObject(Engine& engine, std::string name);
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject();

  // Identity.
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  ObjectRef Ref() const;
  Engine& GetEngine() const { return engine_; }
  // The full path from the scene root: "/Player/AimOfBoxes".
  std::string Path() const;

  // Activation. An object is active in the hierarchy when it and all its ancestors are active.
  bool IsActiveSelf() const { return isActiveSelf_; }
  bool IsActiveInHierarchy() const { return isActiveInHierarchy_; }
  void SetActive(bool active);
  bool IsPendingDestroy() const { return isPendingDestroy_; }
  bool IsKeptAcrossLoads() const { return isKeptAcrossLoads_; }
  // Attached to the scene (objects made by Engine::NewObject are not until Engine::Attach).
  bool IsOwnedByScene() const { return isInScene_; }

  // Transform. Positions in world units, rotations in degrees counter-clockwise about the screen axis.
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    Touch();
  }
  float LocalRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees) {
    localRotation_ = degrees;
    Touch();
  }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    localScale_ = s;
    Touch();
  }
  Vec3 Position() const;
  void SetPosition(Vec3 world);
  float Rotation() const;  // world rotation in (-180, 180]
  void SetRotation(float worldDegrees);
  Vec3 LossyScale() const;  // product of the local scales up the hierarchy
  Affine2 LocalToWorld() const;
  Vec2 TransformPoint(Vec2 local) const { return LocalToWorld().Apply(local); }
  Vec2 InverseTransformPoint(Vec2 world) const { return LocalToWorld().Inverse().Apply(world); }
  // The world-space box around a rectangle of `size` local units centred on the object.
  Rect WorldBoundsOfBox(Vec2 size) const;
  // Rotates the object about a world point by `degrees`, moving and turning it.
  void RotateAround(Vec3 point, float degrees);

  // Hierarchy.
  SceneObject* Parent() const { return parent_; }
  std::size_t ChildCount() const { return children_.size(); }
  SceneObject* Child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
  }
  // A direct child by name, or a descendant by a relative path "A/B/C"; null when there is none.
  SceneObject* FindChild(std::string_view namePath) const;
  std::size_t SiblingIndex() const;
  // Moves the object, which must be in the scene, to the end of `parent`'s children (null: a root),
  // keeping its world position, rotation and scale when `keepWorld` is set (scale as the product of
  // the scales up the hierarchy: under a rotated, unevenly scaled parent the shear is lost). A move
  // under itself or its own descendant is refused with an error in the log.
  void SetParent(SceneObject* parent, bool keepWorld = true);

  // Components.
  template <class T>
  T* Get() const {
    for (const auto& component : components_) {
      if (auto* typed = dynamic_cast<T*>(component.get())) {
        return typed;
      }
    }
    return nullptr;
  }
  template <class T>
  T* GetInChildren() const {  // this object first, then its descendants in scene order
    if (T* found = Get<T>()) {
      return found;
    }
    for (const auto& child : children_) {
      if (T* found = child->GetInChildren<T>()) {
        return found;
      }
    }
    return nullptr;
  }
  template <class T>
  ink::Ref<T> GetRef() const {
    return ink::Ref<T>(this->Ref(), Get<T>());
  }
  // Adds a component at run time; its creation step runs at once when the object is active.
  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    AddComponent(std::move(component));
    return ref;
  }
  Component& AddComponent(std::unique_ptr<Component> component);
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Rises whenever this object or a descendant changes its transform, its active or destroyed
  // state, its children or its components (added, enabled or disabled), or a component tells of a
  // change to what it draws (Component::NoteDrawnChange); other fields of components are not
  // followed. Equal counts at two moments mean the subtree kept all of that: a cache of
  // what the subtree draws stays valid as far as these go.
  std::uint64_t SubtreeRevision() const { return subtreeRevision_; }

 private:
  friend class Component;
  friend class Engine;

  // A transform changed: the revision rises here and up the hierarchy.
  void Touch();
  // The hierarchy, the active state or the components changed: Touch, and the subtree may hold
  // per-frame steps again.
  void TouchStructure();
  void MarkInScene();
  void AppendPath(std::string& out) const;

  Engine& engine_;
  ObjectRegistry::Id id_;
  std::string name_;
  std::string tag_ = "Untagged";
  Vec3 localPosition_;
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  double destroyAt_ = 0;
  bool isActiveSelf_ = true;
  bool isActiveInHierarchy_ = false;  // set true when the object joins an active hierarchy
  bool isPendingDestroy_ = false;
  bool isKeptAcrossLoads_ = false;
  bool isInScene_ = false;
  // Every object of the subtree active, every component of it created, enabled, started and found
  // to have no per-frame step: the frame's update passes the subtree by (Engine::RunFrame).
  bool isUpdateIdle_ = false;
  std::uint64_t subtreeRevision_ = 0;
};

}  // namespace ink
