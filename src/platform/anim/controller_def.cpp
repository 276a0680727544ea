/*
 * Resolves names to indices by linear search and indices to clips, giving -1 or null for what is
 * absent, so the result of a failed lookup can be passed straight on to ClipOf.
 */
#include "platform/anim/controller_def.hpp"

#include <algorithm>

namespace ink {

int ControllerDef::FindState(std::string_view stateName) const {
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == stateName) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int ControllerDef::FindTrigger(std::string_view triggerName) const {
  for (std::size_t i = 0; i < triggers.size(); ++i) {
    if (triggers[i] == triggerName) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

const ClipDef* ControllerDef::ClipOf(int state) const {
  // The first test also covers kAnyState, which is -1 like a failed FindState.
  if (state < 0 || static_cast<std::size_t>(state) >= states.size() || states[state].clip < 0) {
    return nullptr;
  }
  return &clips[states[state].clip];
}

std::size_t ControllerDef::MaxTrackCount() const {
  std::size_t most = 0;
  for (const ClipDef& clip : clips) {
    most = std::max(most, clip.tracks.size());
  }
  return most;
}

}  // namespace ink
