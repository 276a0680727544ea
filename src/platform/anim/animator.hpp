#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.hpp"
#include "platform/anim/controller_def.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// Plays an animation controller on its object: one current state at a time, whose clip it samples
// every frame, writing the animated properties of the object and its descendants. Code plays a
// state by name, sets and resets triggers, enables and disables the component, or replaces the
// controller. Every Play and SetTrigger, and every state change a transition makes, is reported to
// the engine's trace, so a run shows what the animations did.
//
// Data fields:
//   "controller"  the name of a controller in the engine's AnimationLibrary (data/anims/NAME.json)
//   "states"      instead of a controller: state names, the first the default, with no clips or
//                 transitions (for objects whose animations matter only to the trace)
//   "isEnabled"   false: the component starts disabled (splats that fade once they are enabled)
//
// Frame timing. The per-frame step runs with the other components' steps, in scene order: what it
// writes overrides what components earlier in the scene wrote to the same properties this frame,
// and components later in the scene see this frame's animated values. A state entered in a frame
// (Play, a new controller, the default state) shows its clip's time-0 values at once and advances
// from the next frame's step on, so every state is drawn at its start at least once.
//
// While a state's clip plays, the clip owns its tracks' properties. A clip that does not loop writes
// its last values once it reaches its end and then stops writing, so code may change those
// properties again; a state without a clip writes nothing.
//
// A disabled animator (or one on an inactive object) neither advances nor writes; Play and the
// triggers still take effect and show when it runs again. When it is enabled again after having
// been disabled or deactivated, it starts over in the default state unless a state was played (or
// a controller set) in the meantime. Triggers stay set until a transition consumes them.
class Animator : public Component {
 public:
  // Enters `state` now, from its start (also when it is the current state). A state the controller
  // does not know is logged as a warning and still becomes the current state, as the caller asked;
  // it plays nothing.
  void Play(std::string_view state);
  // Sets `trigger` until a transition consumes it. A trigger that no transition of the controller
  // names is logged as a warning.
  void SetTrigger(std::string_view trigger);
  // Clears `trigger` if it is set.
  void ResetTrigger(std::string_view trigger);
  // Replaces the controller: the animator starts in its default state with no trigger set. The
  // definition is shared, not copied, and must outlive the animator (library controllers do).
  void SetController(const ControllerDef& controller);

  // The controller; null when the animator has none.
  const ControllerDef* Controller() const { return def_; }
  // The current state's name; empty for an animator without a controller that was never played.
  const std::string& CurrentState() const;
  // Seconds of game time spent in the current state (held at 0 in the frame the state was entered).
  double StateTime() const { return stateTime_; }

  static ComponentType Describe();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

 private:
  // A state change from a transition or from Play ends the old state and samples the new one at
  // `startSeconds`.
  void Enter(int state, double startSeconds);
  // Samples the current clip at the state time and writes its tracks, while it is playing.
  void Write();
  // The first transition that can fire now, or null.
  const TransitionDef* ReadyTransition() const;
  void Report(std::string_view name, bool isTrigger) const;

  // Data.
  std::string controllerName_;
  std::vector<std::string> states_;
  bool isEnabledAtStart_ = true;

  const ControllerDef* def_ = nullptr;
  std::unique_ptr<const ControllerDef> ownDef_;  // the controller made from "states"
  // Live state.
  int state_ = -1;            // index into def_->states; -1 for a state the controller lacks
  std::string unknownState_;  // the name of such a state
  double stateTime_ = 0;      // seconds
  std::int64_t enteredFrame_ = -1;
  bool isClipDone_ = false;  // a clip that does not loop has written its last values
  bool isRestartPending_ = false;
  std::vector<char> triggers_;        // per controller trigger: set
  std::vector<TrackTarget> targets_;  // per track of the current clip; sized for the largest clip
};

}  // namespace ink
