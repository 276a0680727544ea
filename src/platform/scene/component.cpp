/*
 * Routes a component's calls through its object to the engine and its scheduler.
 */
#include "platform/scene/component.hpp"

#include "platform/scene/engine.hpp"
#include "platform/scene/scene_object.hpp"

namespace ink {

Engine& Component::GetEngine() const {
  return object_->GetEngine();
}

void Component::NoteDrawnChange() {
  if (object_ != nullptr) {
    object_->Touch();
  }
}

void Component::SetEnabled(bool enabled) {
  if (enabled == isEnabled_) {
    return;
  }
  // Set before the call below: OnEnabledChanged reads it back through IsActiveAndEnabled to choose
  // OnEnable or OnDisable.
  isEnabled_ = enabled;
  GetEngine().OnEnabledChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
  return isEnabled_ && object_->IsActiveInHierarchy();
}

void Component::StopRoutine(const Routine& routine) {
  GetEngine().GetScheduler().Stop(routine.Id());
}

void Component::StopAllRoutines() {
  // The owner is this component, not its object, so sibling components' sequences keep running.
  GetEngine().GetScheduler().StopOwnedBy(this);
}

}  // namespace ink
