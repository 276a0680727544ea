/*
 * Runs a controller's state machine on one object and writes the current state's clip to the
 * objects below it. SetController installs the definition and enters its default state; after that
 * OnUpdate advances the state's time, follows transitions that are ready and writes the tracks at
 * the resulting time. Enter resets the time and binds the targets, and Write depends on those
 * bindings, so a change of state goes through Enter first. Triggers are flags that stay set until
 * a transition uses them, ResetTrigger clears them or a controller is set.
 */
#include "platform/anim/animator.hpp"

#include <algorithm>

#include "platform/anim/animation_library.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

namespace {
// A frame runs at most this many transitions, so that a loop of end-of-clip transitions between
// short clips cannot spin within one long frame; the rest wait for the next frame.
constexpr int kMaxTransitionsPerStep = 8;
}  // namespace

// An unknown name is not dropped: it is logged and remembered, then state -1 is entered, so
// CurrentState returns the name that was asked for. Writing at once puts the new state's first
// values in place without waiting for the next update.
void Animator::Play(std::string_view state) {
  const int index = def_ != nullptr ? def_->FindState(state) : -1;
  if (index < 0) {
    GetEngine().GetLog().Warning("Animator on " + Object().Path() + " has no state \"" + std::string(state) +
                                 "\"");
    unknownState_.assign(state);
  }
  // Without this, a state played while the animator is disabled would be replaced by the default
  // state in OnEnable.
  isRestartPending_ = false;
  Enter(index, 0);
  Write();
  Report(state, false);
}

void Animator::SetTrigger(std::string_view trigger) {
  // Reported before the lookup, so the trace also shows triggers the controller does not know.
  Report(trigger, true);
  const int index = def_ != nullptr ? def_->FindTrigger(trigger) : -1;
  if (index < 0) {
    GetEngine().GetLog().Warning("Animator on " + Object().Path() + " has no trigger \"" +
                                 std::string(trigger) + "\"");
    return;
  }
  triggers_[index] = 1;
}

// An unknown trigger is ignored without a warning, unlike in SetTrigger.
void Animator::ResetTrigger(std::string_view trigger) {
  if (const int index = def_ != nullptr ? def_->FindTrigger(trigger) : -1; index >= 0) {
    triggers_[index] = 0;
  }
}

void Animator::SetController(const ControllerDef& controller) {
  // OnCreate passes in the definition held by ownDef_ itself; releasing it in that case would
  // leave def_ pointing at a destroyed object.
  if (&controller != ownDef_.get()) {
    ownDef_.reset();
  }
  def_ = &controller;
  triggers_.assign(controller.triggers.size(), 0);
  // Sized once per controller, so entering states never allocates.
  targets_.resize(std::max(targets_.size(), controller.MaxTrackCount()));
  isRestartPending_ = false;
  Enter(controller.defaultState, 0);
  Write();
}

const std::string& Animator::CurrentState() const {
  return def_ != nullptr && state_ >= 0 ? def_->states[state_].name : unknownState_;
}

void Animator::OnCreate() {
  // Comes before the controller is set, so that the Write inside SetController changes nothing on
  // an animator that starts disabled. OnEnable writes the values later.
  if (!isEnabledAtStart_) {
    SetEnabled(false);
  }
  if (controllerName_.empty()) {
    // States listed without a controller become a private definition of bare names with no clips
    // assigned, which lets Play and CurrentState work for an object that has nothing to animate.
    if (!states_.empty()) {
      auto own = std::make_unique<ControllerDef>();
      own->name = Object().Name();
      for (const std::string& name : states_) {
        own->states.push_back({.name = name});
      }
      ownDef_ = std::move(own);
      SetController(*ownDef_);
    }
    return;
  }
  if (!states_.empty()) {
    GetEngine().GetLog().Error("Animator on " + Object().Path() +
                               " names a controller and lists states: the states are ignored");
  }
  const AnimationLibrary* library = GetEngine().Find<const AnimationLibrary>();
  const ControllerDef* controller = library != nullptr ? library->Find(controllerName_) : nullptr;
  // After this error def_ stays null: OnUpdate returns at once, and Play or SetTrigger just log a
  // warning.
  if (controller == nullptr) {
    GetEngine().GetLog().Error("Animator on " + Object().Path() + ": no animation controller named \"" +
                               controllerName_ + "\"" +
                               (library != nullptr ? "" : " (the engine has no animation library)"));
    return;
  }
  SetController(*controller);
}

void Animator::OnEnable() {
  if (isRestartPending_ && def_ != nullptr) {
    Enter(def_->defaultState, 0);
  } else if (const ClipDef* clip = def_ != nullptr ? def_->ClipOf(state_) : nullptr) {
    // Objects under this one may have changed while it was off.
    for (std::size_t i = 0; i < clip->tracks.size(); ++i) {
      targets_[i].Bind(clip->tracks[i], Object());
    }
  }
  isRestartPending_ = false;
  Write();
}

void Animator::OnDisable() {
  // The restart is only noted here and carried out in OnEnable, where the targets are bound again
  // and the values can be written.
  isRestartPending_ = true;
}

void Animator::OnUpdate() {
  if (def_ == nullptr) {
    return;
  }
  // A state entered during this frame does not receive the frame's time as well, so it is shown
  // from its start time first and advances from the next frame on.
  if (enteredFrame_ != GetEngine().FrameCount()) {
    stateTime_ += GetEngine().DeltaTime();
  }
  for (int hop = 0; hop < kMaxTransitionsPerStep; ++hop) {
    const TransitionDef* transition = ReadyTransition();
    if (transition == nullptr) {
      break;
    }
    double carry = 0;
    if (transition->isAtEnd) {
      // The clip's own last values, which the frame's time stepped over, then the rest of the frame's
      // time goes to the next state.
      const ClipDef& clip = *def_->ClipOf(state_);
      if (!isClipDone_) {
        for (std::size_t i = 0; i < clip.tracks.size(); ++i) {
          targets_[i].Write(clip.tracks[i], clip.length);
        }
      }
      // With a 0.5 s clip and a state time of 0.6 s, the next state starts at 0.1 s. The lower
      // bound of 0 matters because ReadyTransition accepts an end up to kTimeEpsilon early, which
      // would make the difference slightly negative.
      carry = std::max(0.0, stateTime_ - clip.length);
    }
    if (transition->trigger >= 0) {
      // Using up the trigger before the next round stops one SetTrigger from driving a second
      // transition that waits for the same trigger.
      triggers_[transition->trigger] = 0;
    }
    Enter(transition->to, carry);
    Report(def_->states[state_].name, false);
  }
  Write();
}

// Binds but does not write; the callers do that. OnUpdate can therefore pass through several
// states in a frame and write just the one it ends in.
void Animator::Enter(int state, double startSeconds) {
  state_ = state;
  stateTime_ = startSeconds;
  enteredFrame_ = GetEngine().FrameCount();
  isClipDone_ = false;
  const ClipDef* clip = def_ != nullptr ? def_->ClipOf(state) : nullptr;
  if (clip == nullptr) {
    return;
  }
  for (std::size_t i = 0; i < clip->tracks.size(); ++i) {
    // A track without a target costs a warning, not the clip: its Write does nothing and the other
    // tracks play on. Paths are searched here and in OnEnable, not per frame, so an object added
    // later is picked up at the next of those.
    if (!targets_[i].Bind(clip->tracks[i], Object())) {
      GetEngine().GetLog().Warning("Animator on " + Object().Path() + ", controller \"" + def_->name +
                                   "\", clip \"" + clip->name + "\": track " + std::to_string(i) + " (" +
                                   clip->tracks[i].Label() + ") finds no such object or component");
    }
  }
}

void Animator::Write() {
  const ClipDef* clip = def_ != nullptr ? def_->ClipOf(state_) : nullptr;
  // Once a non-looping clip has written its end, it stops writing, so other code can change those
  // properties without being overwritten each frame. The flag is set after the writes below, which
  // lets the last values through once.
  if (clip == nullptr || isClipDone_ || !IsActiveAndEnabled()) {
    return;
  }
  const float t = clip->ClipTime(stateTime_);
  // Active flags last: a track that deactivates the animated object or a parent of another target
  // comes after the values of the others are in place.
  for (const bool isActiveTrack : {false, true}) {
    for (std::size_t i = 0; i < clip->tracks.size(); ++i) {
      if (clip->tracks[i].SetsActiveFlag() == isActiveTrack) {
        targets_[i].Write(clip->tracks[i], t);
      }
    }
  }
  isClipDone_ = !clip->isLooping && stateTime_ >= clip->length - kTimeEpsilon;
}

// The order of the list is the priority: the first transition that fits wins. One with both a
// trigger and isAtEnd needs both, and an end transition cannot fire from a state without a clip.
// State time is not wrapped for looping clips, so their end counts as reached after one full
// length.
const TransitionDef* Animator::ReadyTransition() const {
  for (const TransitionDef& transition : def_->transitions) {
    if (transition.from != TransitionDef::kAnyState && transition.from != state_) {
      continue;
    }
    if (transition.trigger >= 0 && triggers_[transition.trigger] == 0) {
      continue;
    }
    if (transition.isAtEnd) {
      const ClipDef* clip = def_->ClipOf(state_);
      if (clip == nullptr || stateTime_ < clip->length - kTimeEpsilon) {
        continue;
      }
    }
    return &transition;
  }
  return nullptr;
}

void Animator::Report(std::string_view name, bool isTrigger) const {
  if (TraceSink* trace = GetEngine().GetTrace()) {
    trace->OnAnim(Object().Path(), name, isTrigger);
  }
}

ComponentType Animator::Describe() {
  return ComponentType::Of<Animator>("Animator")
      .Field("controller", &Animator::controllerName_)
      .Field("states", &Animator::states_)
      .Field("isEnabled", &Animator::isEnabledAtStart_);
}

}  // namespace ink
