#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/base/constants.hpp"
#include "platform/base/log.hpp"
#include "platform/base/random.hpp"
#include "platform/base/trace_sink.hpp"
#include "platform/scene/handle.hpp"
#include "platform/scene/routine.hpp"
#include "platform/scene/scene_object.hpp"

namespace ink {

class Camera;

// The virtual phone screen in pixels; the layout never depends on the window.
struct ScreenSize {
  int width = 1080;
  int height = 1920;
};

// Where scenes come from: the data loader implements it.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  // The build's scenes in order: the boot scene, the levels, the finale.
  virtual const std::vector<std::string>& SceneNames() const = 0;
  // Builds the named scene's objects into the engine (which has just emptied itself).
  virtual void Instantiate(std::string_view name, Engine& engine) = 0;
};

// The points of a frame (and of a scene change) at which the systems of the layers above run their
// hooks; RunFrame says where each falls.
enum class FrameStage {
  kBeforeUpdate,  // before the per-frame steps (UI pointer routing)
  kAfterUpdate,   // after the per-frame steps, given the frame's game seconds (the physics steps)
  kSceneEnded,    // the old scene's objects are gone, the new scene's are not made yet
};

struct EngineDef {
  ScreenSize screen;
  double fixedStep = kFixedStepSeconds;  // seconds of game time per physics step
  int maxStepsPerFrame = 8;              // a stalled frame runs at most this many steps; the rest is dropped
  std::uint64_t randomSeed = 1;
};

// One running game: the scene's objects, its clock, its sequences, and the systems of the session
// (physics world, UI routing, input, store, sound, the game's own state), which the layers above
// hand it by type and reach through it. The engine runs their hooks; it never knows their types.
class Engine {
 public:
  explicit Engine(const EngineDef& def);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  ~Engine();

  // ---- Systems ----------------------------------------------------------------------------------
  // One system per type T, reached by Find<T>()/Get<T>() for the engine's whole life. Add hands the
  // engine a system to own: owned systems are destroyed in reverse order of adding, after every scene
  // object (whose components may still use them while they are torn down). Lend registers one that
  // the caller owns and that must outlive the engine. Ensure adds a default-made T when there is none
  // (for plain session state). Adding or lending a second T is a programming error (logic_error).
  template <class T>
  T& Add(std::unique_ptr<T> system) {
    T& ref = *system;
    AddSystem(SystemKey<T>(), Erased(&ref), std::shared_ptr<void>(std::move(system)));
    return ref;
  }
  template <class T>
  T& Lend(T& system) {
    AddSystem(SystemKey<T>(), Erased(&system), nullptr);
    return system;
  }
  template <class T>
  T& Ensure() {
    T* found = Find<T>();
    return found != nullptr ? *found : Add(std::make_unique<T>());
  }
  // The system of type T, or null when none was added or lent.
  template <class T>
  T* Find() const {
    return static_cast<T*>(FindSystem(SystemKey<T>()));
  }
  // The system of type T; throws logic_error when there is none (a session wired wrongly).
  template <class T>
  T& Get() const {
    T* found = Find<T>();
    if (found == nullptr) {
      MissingSystem(typeid(T).name());
    }
    return *found;
  }
  // Runs `hook` at `stage` of every frame (or scene change) from now on, after the hooks added
  // before it for that stage. kAfterUpdate hooks get the frame's game seconds (scaled), the others 0.
  // A hook lives as long as the engine: it may capture a system the engine owns.
  void AddHook(FrameStage stage, std::function<void(double seconds)> hook);

  void SetSceneSource(SceneSource* source) { sceneSource_ = source; }
  void SetTrace(TraceSink* trace) { trace_ = trace; }
  // Called once per frame after everything else: the renderer draws here.
  void SetDrawHook(std::function<void(Engine&)> hook) { drawHook_ = std::move(hook); }

  Log& GetLog() { return log_; }
  Random& GetRandom() { return random_; }
  Scheduler& GetScheduler() { return scheduler_; }
  TraceSink* GetTrace() const { return trace_; }
  ScreenSize Screen() const { return def_.screen; }
  const EngineDef& Def() const { return def_; }
  ObjectRegistry& Registry() { return registry_; }

  // The main camera: the active Camera component that registered itself last; null when none.
  Camera* MainCamera() const { return mainCamera_; }
  void SetMainCamera(Camera* camera) { mainCamera_ = camera; }

  // ---- Time (seconds of game time) --------------------------------------------------------------
  float DeltaTime() const { return deltaTime_; }
  // This frame's game time as far as the physics steps cover it: the frame time, but never more than
  // maxStepsPerFrame fixed steps, since a stalled frame's excess is dropped by the physics. Code that
  // moves bodies itself (a kinematic obstacle) moves them by this, so that they keep pace with the
  // world they move in.
  float PhysicsDeltaTime() const {
    return std::min(deltaTime_, static_cast<float>(def_.maxStepsPerFrame * def_.fixedStep));
  }
  float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
  double Time() const { return time_; }
  float TimeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale; }
  std::int64_t FrameCount() const { return frame_; }

  // Runs one frame of `frameSeconds` real seconds. The order of a frame is defined here alone. The
  // clock sums frame times in double: pass 1.0 / fps, not a float, for a clock that stays exact.
  void RunFrame(double frameSeconds);

  // ---- Application state --------------------------------------------------------------------------
  // The app goes to the background (true) or returns (false). On a change, every active, enabled
  // component hears OnApplicationPause, in scene order; a repeated state is ignored.
  void SetApplicationPaused(bool paused);
  bool IsApplicationPaused() const { return isApplicationPaused_; }

  // ---- Objects ----------------------------------------------------------------------------------
  // A new object outside the scene: no hooks run until it is attached.
  std::unique_ptr<SceneObject> NewObject(std::string name);
  // Puts objects into the scene (under `parent`, or as roots) and then activates them: all of them
  // are in place and active before the first creation step, so a creation step can find any of them
  // by name. Then, object by object in scene order, its creation steps and its enables run. Under a
  // parent that is not in the scene yet, they join the scene (and activate) with that parent.
  void Attach(std::vector<std::unique_ptr<SceneObject>> objects, SceneObject* parent = nullptr);
  SceneObject& Attach(std::unique_ptr<SceneObject> object, SceneObject* parent = nullptr);
  // An empty object attached at once.
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  // Removes the object and its children at the end of this frame, or of the frame in which
  // `delaySeconds` of game time have passed.
  void Destroy(SceneObject& object, float delaySeconds = 0);
  // Keeps the object's root (and all of the root's children) alive when another scene loads.
  void KeepAcrossLoads(SceneObject& object);

  // Lookups in scene order. By name and by tag only active objects count.
  SceneObject* Find(std::string_view name) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  // An object by full path ("/Root/Child"), active or not; null when none.
  SceneObject* FindPath(std::string_view path) const;
  template <class T>
  T* FindComponent() const {
    T* found = nullptr;
    VisitActive([&](SceneObject& object) {
      if (found == nullptr) {
        found = object.Get<T>();
      }
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindComponents() const {
    std::vector<T*> found;
    VisitActive([&](SceneObject& object) {
      for (const auto& component : object.Components()) {
        if (auto* typed = dynamic_cast<T*>(component.get())) {
          found.push_back(typed);
        }
      }
      return true;
    });
    return found;
  }
  const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
  // Visits every object in scene order (depth first), skipping objects being removed; the visitor,
  // `bool(SceneObject&)`, returns false to stop. VisitActive skips inactive objects and their
  // children. Neither allocates. Objects the visitor creates may or may not be visited.
  template <class Visitor>
  void Visit(Visitor&& visitor) const {
    for (std::size_t i = 0; i < roots_.size(); ++i) {
      if (!VisitTree(*roots_[i], false, visitor)) {
        return;
      }
    }
  }
  template <class Visitor>
  void VisitActive(Visitor&& visitor) const {
    for (std::size_t i = 0; i < roots_.size(); ++i) {
      if (!VisitTree(*roots_[i], true, visitor)) {
        return;
      }
    }
  }

  // ---- Scenes -----------------------------------------------------------------------------------
  // Loads a scene at the end of this frame; its objects replace the current scene's.
  void LoadScene(std::string name);
  // Loads at once (boot, tests). Asked for inside a frame or a scene load (from a component's hook),
  // it waits for the end of the frame like LoadScene: the calling object must not vanish under it.
  void LoadSceneNow(std::string name);
  bool CanLoadScene(std::string_view name) const;
  int SceneCount() const;
  const std::string& ActiveSceneName() const { return activeScene_; }

  // ---- Called by SceneObject and Component -------------------------------------------------------
  void OnActiveChanged(SceneObject& object, bool wasActiveInHierarchy);
  void OnComponentAdded(SceneObject& object, Component& component);
  void OnEnabledChanged(Component& component);

 private:
  friend class SceneObject;

  template <class Visitor>
  static bool VisitTree(SceneObject& object, bool activeOnly, Visitor& visitor) {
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

  // Activates the objects (each with its subtree) together: all are marked active, then each
  // object's creation steps and enables run.
  void Activate(const std::vector<SceneObject*>& objects);
  void Deactivate(SceneObject& object);
  static void MarkActive(SceneObject& object, std::vector<SceneObject*>& order);
  static void MarkInactive(SceneObject& object, std::vector<SceneObject*>& order);
  // Calls `hook(component)` for each component of each active object in the subtree, in scene
  // order. Hooks may create, destroy, activate and deactivate objects and add components.
  template <class Hook>
  void ForEachActiveComponent(SceneObject& object, Hook& hook);
  // The per-frame steps of the subtree's active, enabled, started components, in scene order,
  // passing by subtrees known to hold none. Returns whether the subtree holds none (and is marked so).
  bool UpdateTree(SceneObject& object);
  void RunStarts();
  void RunDestroys();
  void RemoveNow(SceneObject& object);
  void DestroyTree(SceneObject& object);
  void ApplySceneLoad(const std::string& name);
  void RunHooks(FrameStage stage, double seconds);

  // A process-wide key per system type (const or not): the address of a variable of the type's own
  // instantiation.
  template <class T>
  static const void* SystemKey() {
    return Key<std::remove_cv_t<T>>();
  }
  template <class T>
  static const void* Key() {
    static constexpr char kKey = 0;
    return &kKey;
  }
  template <class T>
  static void* Erased(T* system) {
    return const_cast<void*>(static_cast<const void*>(system));
  }
  void AddSystem(const void* key, void* system, std::shared_ptr<void> owned);
  void* FindSystem(const void* key) const;
  [[noreturn]] static void MissingSystem(const char* typeName);

  EngineDef def_;
  Log log_;
  Random random_;
  ObjectRegistry registry_;
  Scheduler scheduler_;
  struct System {
    const void* key;
    void* system;
    std::shared_ptr<void> owned;  // null for a lent system
  };
  std::vector<System> systems_;  // in order of adding
  struct StageHook {
    FrameStage stage;
    std::function<void(double)> run;
  };
  std::vector<StageHook> hooks_;
  SceneSource* sceneSource_ = nullptr;
  TraceSink* trace_ = nullptr;
  Camera* mainCamera_ = nullptr;
  std::function<void(Engine&)> drawHook_;

  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<Ref<Component>> pendingStarts_;
  struct DelayedDestroy {
    ObjectRef object;
    double time;
  };
  std::vector<DelayedDestroy> destroys_;
  std::vector<ObjectRef> removeNow_;  // scratch for the end-of-frame removal

  std::string activeScene_;
  std::string pendingScene_;
  bool hasPendingScene_ = false;
  bool isRunningFrame_ = false;
  bool isLoadingScene_ = false;
  bool isApplicationPaused_ = false;

  double time_ = 0;
  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float timeScale_ = 1;
  std::int64_t frame_ = 0;
  // Rises with every change of any object's hierarchy, active state or components (SceneObject::
  // TouchStructure): a subtree is marked idle only when no change came during its update.
  std::uint64_t structureRevision_ = 0;
};

}  // namespace ink
