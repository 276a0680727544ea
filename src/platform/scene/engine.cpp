#include "platform/scene/engine.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/base/constants.hpp"

namespace ink {

Engine::Engine(const EngineDef& def) : def_(def), random_(def.randomSeed) {
  log_.SetListener([this](LogLevel level, std::string_view text) {
    if (trace_ != nullptr) {
      trace_->OnLog(level, text);
    }
  });
}

Engine::~Engine() {
  // Index loop: an OnDestroy may still make objects; they are torn down with the rest.
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    DestroyTree(*roots_[i]);
  }
  roots_.clear();
  scheduler_.Clear();
  hooks_.clear();
  while (!systems_.empty()) {
    systems_.pop_back();  // the last added goes first: it may use those added before it
  }
}

void Engine::AddSystem(const void* key, void* system, std::shared_ptr<void> owned) {
  if (FindSystem(key) != nullptr) {
    throw std::logic_error("the engine already has a system of this type");
  }
  systems_.push_back({key, system, std::move(owned)});
}

void* Engine::FindSystem(const void* key) const {
  for (const System& entry : systems_) {
    if (entry.key == key) {
      return entry.system;
    }
  }
  return nullptr;
}

void Engine::MissingSystem(const char* typeName) {
  throw std::logic_error(std::string("the engine has no system of type ") + typeName);
}

void Engine::AddHook(FrameStage stage, std::function<void(double)> hook) {
  hooks_.push_back({stage, std::move(hook)});
}

void Engine::RunHooks(FrameStage stage, double seconds) {
  // Index loop: a hook may add hooks (they run from the next time on).
  for (std::size_t i = 0, n = hooks_.size(); i < n; ++i) {
    if (hooks_[i].stage == stage) {
      hooks_[i].run(seconds);
    }
  }
}

template <class Hook>
void Engine::ForEachActiveComponent(SceneObject& object, Hook& hook) {
  if (!object.IsActiveInHierarchy()) {
    return;
  }
  // Index loops, re-checked at each step: a hook may add components or children (reallocating the
  // vectors) or deactivate this object. Destruction is deferred, so `object` outlives the loop.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& component = *object.components_[i];
    if (component.isCreated_ && component.isEnabled_ && object.IsActiveInHierarchy()) {
      hook(component);
    }
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) {
    ForEachActiveComponent(*object.children_[i], hook);
  }
}

// One frame, in this order, and nowhere else decided:
//  1. the clock advances by the frame time times the time scale;
//  2. before-first-frame steps of components that became active since the last frame;
//  3. the kBeforeUpdate hooks (UI pointer routing: buttons), then the per-frame steps of active,
//     enabled components in scene order;
//  4. the kAfterUpdate hooks with the frame's game seconds (physics: zero or more fixed steps; after
//     each, its contact and trigger events are dispatched);
//  5. timed sequences whose wait is over;
//  6. deferred destruction (objects destroyed this frame, and delayed destroys that are due);
//  7. a scene load asked for during the frame (the kSceneEnded hooks run between the old scene's
//     end and the new one's objects: the physics world empties itself);
//  8. drawing.
// Input is latched by the host before the call (Input::BeginFrame). A frame in which no object is
// created, destroyed, activated or deactivated and no sequence starts allocates no memory.
void Engine::RunFrame(double frameSeconds) {
  isRunningFrame_ = true;
  const double scaled = frameSeconds * timeScale_;
  unscaledDeltaTime_ = static_cast<float>(frameSeconds);
  deltaTime_ = static_cast<float>(scaled);
  time_ += scaled;
  ++frame_;
  scheduler_.SetClock(time_, frame_);

  RunStarts();

  RunHooks(FrameStage::kBeforeUpdate, 0);
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    UpdateTree(*roots_[i]);
  }

  RunHooks(FrameStage::kAfterUpdate, scaled);

  scheduler_.Tick(time_, frame_);

  RunDestroys();

  if (hasPendingScene_) {
    hasPendingScene_ = false;
    // Moved out: the new scene's creation steps may ask for the next load.
    const std::string name = std::move(pendingScene_);
    ApplySceneLoad(name);
  }

  if (drawHook_) {
    drawHook_(*this);
  }
  isRunningFrame_ = false;
}

bool Engine::UpdateTree(SceneObject& object) {
  if (!object.IsActiveInHierarchy()) {
    return false;
  }
  if (object.isUpdateIdle_) {
    return true;  // nothing in the subtree has a step, and nothing in it changed since that was seen
  }
  const std::uint64_t revision = structureRevision_;
  bool isIdle = true;
  // Index loops, re-checked at each step, as in ForEachActiveComponent.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& component = *object.components_[i];
    if (component.isCreated_ && component.isEnabled_ && object.IsActiveInHierarchy()) {
      // A component activated during this frame has not started: it gets its first step next frame.
      if (component.isStarted_) {
        component.OnUpdate();
      }
    }
    // A disabled component has no step while it stays so, and enabling it brings its subtree back
    // into the update (a structure change): a splat's idle animator costs nothing per frame.
    isIdle = isIdle && (!component.isEnabled_ || (component.isStarted_ && component.hasNoUpdate_));
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) {
    isIdle = UpdateTree(*object.children_[i]) && isIdle;
  }
  // Only a subtree seen whole, with nothing changed anywhere meanwhile, is passed by from now on.
  isIdle = isIdle && revision == structureRevision_ && object.IsActiveInHierarchy();
  object.isUpdateIdle_ = isIdle;
  return isIdle;
}

void Engine::SetApplicationPaused(bool paused) {
  if (paused == isApplicationPaused_) {
    return;
  }
  isApplicationPaused_ = paused;
  const auto notify = [paused](Component& component) { component.OnApplicationPause(paused); };
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    ForEachActiveComponent(*roots_[i], notify);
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

std::unique_ptr<SceneObject> Engine::NewObject(std::string name) {
  return std::make_unique<SceneObject>(*this, std::move(name));
}

void Engine::Attach(std::vector<std::unique_ptr<SceneObject>> objects, SceneObject* parent) {
  const bool joinsScene = parent == nullptr || parent->isInScene_;
  std::vector<SceneObject*> attached;
  attached.reserve(objects.size());
  for (auto& object : objects) {
    object->parent_ = parent;
    if (joinsScene) {
      object->MarkInScene();
    }
    attached.push_back(object.get());
    SceneObject& added = *object;
    (parent != nullptr ? parent->children_ : roots_).push_back(std::move(object));
    added.TouchStructure();
  }
  if (joinsScene) {
    Activate(attached);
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

void Engine::MarkActive(SceneObject& object, std::vector<SceneObject*>& order) {
  const bool parentActive = object.parent_ == nullptr || object.parent_->isActiveInHierarchy_;
  if (!parentActive || !object.isActiveSelf_ || !object.isInScene_ || object.isActiveInHierarchy_ ||
      object.isPendingDestroy_) {
    return;
  }
  object.isActiveInHierarchy_ = true;
  object.TouchStructure();
  order.push_back(&object);
  for (auto& child : object.children_) {
    MarkActive(*child, order);
  }
}

void Engine::MarkInactive(SceneObject& object, std::vector<SceneObject*>& order) {
  if (!object.isActiveInHierarchy_) {
    return;
  }
  object.isActiveInHierarchy_ = false;
  object.TouchStructure();
  order.push_back(&object);
  for (auto& child : object.children_) {
    MarkInactive(*child, order);
  }
}

void Engine::Activate(const std::vector<SceneObject*>& objects) {
  // Every object of the batch is active before the first hook, so a creation step finds any of them
  // by name. Then, object by object in scene order: its components' creation steps, then their
  // enables (so an earlier object's OnEnable, a camera registering itself say, precedes a later
  // object's creation step). Hooks may change the hierarchy's state; each step re-checks it.
  std::vector<SceneObject*> order;
  for (SceneObject* object : objects) {
    MarkActive(*object, order);
  }
  for (SceneObject* o : order) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      Component& component = *o->components_[i];
      if (!component.isCreated_ && o->IsActiveInHierarchy()) {
        component.isCreated_ = true;
        component.OnCreate();
      }
    }
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      OnEnabledChanged(*o->components_[i]);
    }
  }
}

void Engine::Deactivate(SceneObject& object) {
  std::vector<SceneObject*> order;
  MarkInactive(object, order);
  // Sequences stop first, all of them: an OnDisable that re-activates an object of the subtree
  // then starts its sequences afresh and keeps them.
  for (SceneObject* o : order) {
    for (auto& component : o->components_) {
      scheduler_.StopOwnedBy(component.get());
    }
  }
  for (SceneObject* o : order) {
    for (std::size_t i = 0; i < o->components_.size(); ++i) {
      OnEnabledChanged(*o->components_[i]);
    }
  }
}

void Engine::OnActiveChanged(SceneObject& object, bool wasActiveInHierarchy) {
  const bool parentActive = object.parent_ == nullptr || object.parent_->IsActiveInHierarchy();
  const bool isActive = parentActive && object.isActiveSelf_ && object.IsOwnedByScene();
  if (isActive && !wasActiveInHierarchy) {
    Activate({&object});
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
  component.object_->TouchStructure();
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
    if (d.time <= time_ + kTimeEpsilon) {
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
  const auto it =
      std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == &object; });
  if (it != siblings.end()) {
    if (object.parent_ != nullptr) {
      object.parent_->TouchStructure();
    }
    siblings.erase(it);  // frees the object and its children
  }
}

void Engine::DestroyTree(SceneObject& object) {
  if (object.isPendingDestroy_) {
    return;
  }
  object.isPendingDestroy_ = true;
  object.TouchStructure();
  if (object.isActiveInHierarchy_) {
    Deactivate(object);  // OnDisable, and the sequences stop
  }
  // Index loops: an OnDestroy may add components or children; they go with the object.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& component = *object.components_[i];
    if (component.isCreated_) {
      component.OnDestroy();
    }
    scheduler_.StopOwnedBy(&component);  // sequences of an inactive object, and any OnDestroy tried
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) {
    DestroyTree(*object.children_[i]);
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

void Engine::LoadScene(std::string name) {
  pendingScene_ = std::move(name);
  hasPendingScene_ = true;
}

void Engine::LoadSceneNow(std::string name) {
  if (isRunningFrame_ || isLoadingScene_) {
    LoadScene(std::move(name));
    return;
  }
  ApplySceneLoad(name);
}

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
  isLoadingScene_ = true;
  // The old scene ends: every object not kept across loads goes, with its sequences. Index loop: an
  // OnDestroy may make objects, and those go too.
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    if (!roots_[i]->isKeptAcrossLoads_) {
      DestroyTree(*roots_[i]);
    }
  }
  std::erase_if(roots_, [](const std::unique_ptr<SceneObject>& root) { return !root->isKeptAcrossLoads_; });
  // Delayed destroys of kept objects still fall due.
  std::erase_if(destroys_, [](const DelayedDestroy& d) { return !d.object; });
  std::erase_if(pendingStarts_, [](const Ref<Component>& r) { return !r; });
  RunHooks(FrameStage::kSceneEnded, 0);
  activeScene_ = name;
  if (trace_ != nullptr) {
    trace_->OnScene(name);
  }
  sceneSource_->Instantiate(name, *this);
  isLoadingScene_ = false;
}

}  // namespace ink
