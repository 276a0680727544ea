#pragma once

#include <string_view>

#include "platform/scene/handle.hpp"
#include "platform/scene/routine.hpp"

namespace ink {

class Engine;
class SceneObject;
struct ContactEvent;
struct TriggerEvent;

// Behaviour attached to a scene object. The engine calls the hooks below; each states what it may
// rely on. The order of a whole frame is written once, in Engine::RunFrame.
class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  SceneObject& Object() const { return *object_; }
  Engine& GetEngine() const;

  // The enabled flag. A disabled component gets no per-frame step; its sequences keep running.
  bool IsEnabled() const { return isEnabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // Stops one sequence of this component, or all of them, without running their remaining steps.
  void StopRoutine(const Routine& routine);
  void StopAllRoutines();

 protected:
  // A field that decides what the component draws changed: the object's subtree revision rises
  // (SceneObject::SubtreeRevision), so what was kept of its drawing is made again. Nothing while the
  // component is not attached.
  void NoteDrawnChange();

  // Creation step: runs once, when the object is first active in the hierarchy. Objects attached
  // together (a loaded scene) are all in place and active before the first of their creation steps,
  // so lookups find them. Fields set by the data are in place; sibling components may not have run
  // their own creation step yet.
  virtual void OnCreate() {}
  // Before-first-frame step: runs once, at the start of the next frame, before the first per-frame
  // step and after every creation step of the scene; a disabled component's waits until it is
  // enabled. Every object of the scene exists and is set up.
  virtual void OnStart() {}
  // Per-frame step, every frame while active and enabled; GetEngine().DeltaTime() is this frame's time.
  // This base step does nothing and marks the component as having no step, so that the frame's
  // update passes it (and subtrees of such components) by from then on: an override never calls it.
  virtual void OnUpdate() { hasNoUpdate_ = true; }
  // The component became active and enabled / stops being so (deactivation, disabling, destruction).
  // On activation, OnEnable follows the creation steps of all components of its object.
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  // The object is being removed (end of frame, or scene change). Other objects may already be gone;
  // a sequence started here does not run.
  virtual void OnDestroy() {}
  // The app goes to the background (true) or comes back (false); active, enabled components only,
  // in scene order. The frame loop may be stopped while the app is in the background.
  virtual void OnApplicationPause(bool /*paused*/) {}
  // Physics events, delivered after the step in which they happened, to the components of the
  // collider's object and of its body's object.
  virtual void OnContact(const ContactEvent& /*event*/) {}
  virtual void OnTriggerEnter(const TriggerEvent& /*event*/) {}
  virtual void OnTriggerExit(const TriggerEvent& /*event*/) {}

 private:
  friend class SceneObject;
  friend class Engine;
  friend class PhysicsWorld;

  SceneObject* object_ = nullptr;
  bool isEnabled_ = true;
  bool isCreated_ = false;
  bool isStarted_ = false;
  bool isEnableNotified_ = false;  // OnEnable has run without a matching OnDisable
  bool hasNoUpdate_ = false;       // the base OnUpdate ran: the type has no per-frame step
};

}  // namespace ink
