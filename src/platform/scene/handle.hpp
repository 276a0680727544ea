#pragma once

#include <cstdint>
#include <vector>

namespace ink {

class SceneObject;

// Slots for live scene objects: an index with a generation, so that a handle held across frames
// (by a sequence, a delayed destroy or a field) can tell that its object is gone.
class ObjectRegistry {
 public:
  struct Id {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live object
  };

  Id Add(SceneObject* object);
  void Remove(Id id);
  SceneObject* Get(Id id) const {
    return id.index < slots_.size() && slots_[id.index].generation == id.generation ? slots_[id.index].object
                                                                                    : nullptr;
  }

 private:
  struct Slot {
    SceneObject* object = nullptr;
    std::uint32_t generation = 0;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

// A weak reference to a scene object: null once the object has been removed.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(const ObjectRegistry* registry, ObjectRegistry::Id id) : registry_(registry), id_(id) {}

  SceneObject* Get() const { return registry_ ? registry_->Get(id_) : nullptr; }
  SceneObject* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  friend bool operator==(const ObjectRef& a, const ObjectRef& b) {
    return a.registry_ == b.registry_ && a.id_.index == b.id_.index && a.id_.generation == b.id_.generation;
  }

 private:
  const ObjectRegistry* registry_ = nullptr;
  ObjectRegistry::Id id_;
};

// A weak reference to a component: null once the component's object has been removed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(ObjectRef object, T* component) : object_(object), component_(component) {}

  T* Get() const { return object_.Get() ? component_ : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  const ObjectRef& ObjectHandle() const { return object_; }

 private:
  ObjectRef object_;
  T* component_ = nullptr;
};

}  // namespace ink
