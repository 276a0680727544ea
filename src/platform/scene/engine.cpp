#include "platform/scene/engine.hpp"

#include <algorithm>

#include "platform/input/input.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/ui/ui_system.hpp"

namespace ink {

Engine::Engine(const EngineDef& def)
    : def_(def),
      random_(def.randomSeed),
      input_(std::make_unique<Input>()),
      physics_(std::make_unique<PhysicsWorld>(*this)),
      ui_(std::make_unique<UiSystem>(*this)) {
  log_.SetListener([this](LogLevel level, std::string_view text) {
    if (trace_ != nullptr) {
      trace_->OnLog(level, text);
    }
  });
}

Engine::~Engine() {
  for (auto& root : roots_) {
    DestroyTree(*root);
  }
  roots_.clear();
  scheduler_.Clear();
}

// One frame, in this order, and nowhere else decided:
//  1. the clock advances by the frame time times the time scale;
//  2. before-first-frame steps of components that became active since the last frame;
//  3. UI pointer routing (buttons), then the per-frame steps of active, enabled components in scene order;
//  4. physics: zero or more fixed steps; after each, its contact and trigger events are dispatched;
//  5. timed sequences whose wait is over;
//  6. deferred destruction (objects destroyed this frame, and delayed destroys that are due);
//  7. a scene load asked for during the frame;
//  8. drawing.
// Input is latched by the host before the call (Input::BeginFrame).
void Engine::RunFrame(float frameSeconds) {
  unscaledDeltaTime_ = frameSeconds;
  deltaTime_ = frameSeconds * timeScale_;
  time_ += deltaTime_;
  ++frame_;
  scheduler_.SetClock(time_, frame_);

  RunStarts();

  ui_->RoutePointer();
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    RunUpdates(*roots_[i]);
  }

  physics_->Advance(deltaTime_);

  scheduler_.Tick(time_, frame_);

  RunDestroys();

  if (hasPendingScene_) {
    hasPendingScene_ = false;
    ApplySceneLoad(pendingScene_);
  }

  if (drawHook_) {
    drawHook_(*this);
  }
}

void Engine::RunStarts() {
  // Components that become active during a start are started in the same pass.
  for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
    Component* component = pendingStarts_[i].Get();
    if (component == nullptr || component->isStarted_ || !component->IsActiveAndEnabled()) {
      continue;  // gone, or started; a disabled one is queued again when it is enabled
    }
    component->isStarted_ = true;
    component->OnStart();
  }
  pendingStarts_.clear();
}

void Engine::RunUpdates(SceneObject& object) {
  if (!object.IsActiveInHierarchy()) {
    return;
  }
  // Index loops: a step may add components or children; those are started next frame.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& component = *object.components_[i];
    if (component.isStarted_ && component.isEnabled_ && object.IsActiveInHierarchy()) {
      component.OnUpdate();
    }
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) {
    RunUpdates(*object.children_[i]);
  }
}

std::unique_ptr<SceneObject> Engine::NewObject(std::string name) {
  return std::make_unique<SceneObject>(*this, std::move(name));
}

void Engine::Attach(std::vector<std::unique_ptr<SceneObject>> objects, SceneObject* parent) {
  std::vector<SceneObject*> attached;
  attached.reserve(objects.size());
  for (auto& object : objects) {
    object->parent_ = parent;
    object->MarkInScene();
    attached.push_back(object.get());
    (parent != nullptr ? parent->children_ : roots_).push_back(std::move(object));
  }
  const bool parentActive = parent == nullptr || parent->IsActiveInHierarchy();
  for (SceneObject* object : attached) {
    if (parentActive && object->IsActiveSelf()) {
      Activate(*object);
    }
  }
}

SceneObject& Engine::Attach(std::unique_ptr<SceneObject> object, SceneObject* parent) {
  SceneObject& ref = *object;
  std::vector<std::unique_ptr<SceneObject>> one;
  one.push_back(std::move(object));
  Attach(std::move(one), parent);
  return ref;
}

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
  return Attach(NewObject(std::move(name)), parent);
}

void Engine::Activate(SceneObject& object) {
  // Creation steps of the whole subtree first, then enables, both in scene order.
  std::vector<SceneObject*> order;
  const std::function<void(SceneObject&, bool)> collect = [&](SceneObject& o, bool parentActive) {
    const bool active = parentActive && o.isActiveSelf_;
    if (!active || o.isActiveInHierarchy_ || o.isPendingDestroy_) {
      return;
    }
    o.isActiveInHierarchy_ = true;
    order.push_back(&o);
    for (auto& child : o.children_) {
      collect(*child, true);
    }
  };
  collect(object, object.parent_ == nullptr || object.parent_->IsActiveInHierarchy());
  for (SceneObject* o : order) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& component = *o->components_[i];
      if (!component.isCreated_ && o->IsActiveInHierarchy()) {
        component.isCreated_ = true;
        component.OnCreate();
      }
    }
  }
  for (SceneObject* o : order) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      OnEnabledChanged(*o->components_[i]);
    }
  }
}

void Engine::Deactivate(SceneObject& object) {
  std::vector<SceneObject*> order;
  const std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
    if (!o.isActiveInHierarchy_) {
      return;
    }
    o.isActiveInHierarchy_ = false;
    order.push_back(&o);
    for (auto& child : o.children_) {
      collect(*child);
    }
  };
  collect(object);
  for (SceneObject* o : order) {
    for (auto& component : o->components_) {
      scheduler_.StopOwnedBy(component.get());
      OnEnabledChanged(*component);
    }
  }
}

void Engine::OnActiveChanged(SceneObject& object, bool wasActiveInHierarchy) {
  const bool parentActive = object.parent_ == nullptr || object.parent_->IsActiveInHierarchy();
  const bool isActive = parentActive && object.isActiveSelf_ && object.IsOwnedByScene();
  if (isActive && !wasActiveInHierarchy) {
    Activate(object);
  } else if (!isActive && wasActiveInHierarchy) {
    Deactivate(object);
  }
}

void Engine::OnComponentAdded(SceneObject& object, Component& component) {
  if (!object.IsActiveInHierarchy()) {
    return;  // created when the object is first active
  }
  component.isCreated_ = true;
  component.OnCreate();
  OnEnabledChanged(component);
}

void Engine::OnEnabledChanged(Component& component) {
  const bool shouldBeEnabled = component.IsActiveAndEnabled() && component.isCreated_;
  if (shouldBeEnabled && !component.isEnableNotified_) {
    component.isEnableNotified_ = true;
    component.OnEnable();
    if (!component.isStarted_) {
      pendingStarts_.emplace_back(component.object_->Ref(), &component);
    }
  } else if (!shouldBeEnabled && component.isEnableNotified_) {
    component.isEnableNotified_ = false;
    component.OnDisable();
  }
}

void Engine::Destroy(SceneObject& object, float delaySeconds) {
  destroys_.push_back({object.Ref(), time_ + std::max(0.0f, delaySeconds)});
}

void Engine::KeepAcrossLoads(SceneObject& object) {
  SceneObject* root = &object;
  while (root->parent_ != nullptr) {
    root = root->parent_;
  }
  root->isKeptAcrossLoads_ = true;
}

void Engine::RunDestroys() {
  // Destroys that are due now; one asked for inside OnDestroy waits for the next frame.
  removeNow_.clear();
  std::erase_if(destroys_, [this](const DelayedDestroy& d) {
    if (!d.object) {
      return true;
    }
    if (d.time <= time_ + 1e-5) {
      removeNow_.push_back(d.object);
      return true;
    }
    return false;
  });
  for (const ObjectRef& ref : removeNow_) {
    if (SceneObject* object = ref.Get()) {
      RemoveNow(*object);
    }
  }
  removeNow_.clear();
}

void Engine::RemoveNow(SceneObject& object) {
  DestroyTree(object);
  auto& siblings = object.parent_ != nullptr ? object.parent_->children_ : roots_;
  const auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == &object; });
  if (it != siblings.end()) {
    siblings.erase(it);  // frees the object and its children
  }
}

void Engine::DestroyTree(SceneObject& object) {
  if (object.isPendingDestroy_) {
    return;
  }
  object.isPendingDestroy_ = true;
  if (object.isActiveInHierarchy_) {
    Deactivate(object);
  }
  for (auto& component : object.components_) {
    scheduler_.StopOwnedBy(component.get());
    if (component->isCreated_) {
      component->OnDestroy();
    }
  }
  for (auto& child : object.children_) {
    DestroyTree(*child);
  }
  registry_.Remove(object.id_);
}

SceneObject* Engine::Find(std::string_view name) const {
  SceneObject* found = nullptr;
  VisitActive([&](SceneObject& object) {
    if (object.Name() == name) {
      found = &object;
    }
    return found == nullptr;
  });
  return found;
}

SceneObject* Engine::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  VisitActive([&](SceneObject& object) {
    if (object.CompareTag(tag)) {
      found = &object;
    }
    return found == nullptr;
  });
  return found;
}

std::vector<SceneObject*> Engine::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> found;
  VisitActive([&](SceneObject& object) {
    if (object.CompareTag(tag)) {
      found.push_back(&object);
    }
    return true;
  });
  return found;
}

SceneObject* Engine::FindPath(std::string_view path) const {
  if (path.starts_with('/')) {
    path.remove_prefix(1);
  }
  const std::size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  for (const auto& root : roots_) {
    if (root->Name() == rootName && !root->isPendingDestroy_) {
      return slash == std::string_view::npos ? root.get() : root->FindChild(path.substr(slash + 1));
    }
  }
  return nullptr;
}

namespace {
bool VisitTree(SceneObject& object, bool activeOnly, const std::function<bool(SceneObject&)>& visitor) {
  if (object.IsPendingDestroy() || (activeOnly && !object.IsActiveInHierarchy())) {
    return true;
  }
  if (!visitor(object)) {
    return false;
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) {
    if (!VisitTree(*object.Child(i), activeOnly, visitor)) {
      return false;
    }
  }
  return true;
}
}  // namespace

void Engine::Visit(const std::function<bool(SceneObject&)>& visitor) const {
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    if (!VisitTree(*roots_[i], false, visitor)) {
      return;
    }
  }
}

void Engine::VisitActive(const std::function<bool(SceneObject&)>& visitor) const {
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    if (!VisitTree(*roots_[i], true, visitor)) {
      return;
    }
  }
}

void Engine::LoadScene(std::string name) {
  pendingScene_ = std::move(name);
  hasPendingScene_ = true;
}

void Engine::LoadSceneNow(std::string name) { ApplySceneLoad(name); }

bool Engine::CanLoadScene(std::string_view name) const {
  if (sceneSource_ == nullptr) {
    return false;
  }
  const auto& names = sceneSource_->SceneNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

int Engine::SceneCount() const {
  return sceneSource_ != nullptr ? static_cast<int>(sceneSource_->SceneNames().size()) : 0;
}

void Engine::ApplySceneLoad(const std::string& name) {
  if (!CanLoadScene(name)) {
    log_.Error("Scene '" + name + "' couldn't be loaded because it is not in the build");
    return;
  }
  // The old scene ends: every object not kept across loads goes, with its sequences.
  std::vector<std::unique_ptr<SceneObject>> kept;
  for (auto& root : roots_) {
    if (root->isKeptAcrossLoads_) {
      kept.push_back(std::move(root));
    } else {
      DestroyTree(*root);
    }
  }
  roots_.clear();
  roots_ = std::move(kept);
  destroys_.clear();
  pendingStarts_.erase(std::remove_if(pendingStarts_.begin(), pendingStarts_.end(),
                                      [](const Ref<Component>& r) { return !r; }),
                       pendingStarts_.end());
  physics_->Reset();
  activeScene_ = name;
  if (trace_ != nullptr) {
    trace_->OnScene(name);
  }
  sceneSource_->Instantiate(name, *this);
}

}  // namespace ink
