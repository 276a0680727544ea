#include "platform/anim/animator.hpp"

#include <algorithm>

#include "platform/scene/engine.hpp"

namespace ink {

void Animator::Play(std::string_view state) {
  if (std::find(states_.begin(), states_.end(), state) == states_.end()) {
    GetEngine().GetLog().Warning("Animator on " + Object().Path() + " has no state \"" + std::string(state) +
                                 "\"");
  }
  current_.assign(state);
  hasPlayed_ = true;
  Report(state, false);
}

void Animator::SetTrigger(std::string_view trigger) {
  Report(trigger, true);
}

const std::string& Animator::CurrentState() const {
  static const std::string kNone;
  if (hasPlayed_) {
    return current_;
  }
  return states_.empty() ? kNone : states_.front();
}

void Animator::Report(std::string_view name, bool isTrigger) const {
  if (TraceSink* trace = GetEngine().GetTrace()) {
    trace->OnAnim(Object().Path(), name, isTrigger);
  }
}

ComponentType Animator::Describe() {
  return ComponentType::Of<Animator>("Animator").Field("states", &Animator::states_);
}

}  // namespace ink
