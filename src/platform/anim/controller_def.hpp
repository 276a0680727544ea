#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.hpp"

namespace ink {

// A named state of a controller: it plays one clip of the controller, or none (it then holds, and
// the animated properties keep whatever values they have).
struct StateDef {
  std::string name;
  int clip = -1;  // index into ControllerDef::clips; -1: no clip
};

// A way from one state (or from any) to another. It fires in the animator's per-frame step once its
// conditions hold: its trigger is set (the transition then consumes it), and, when `isAtEnd`, the
// state's clip has played to its end. A transition has a trigger, `isAtEnd`, or both; one from any
// state has a trigger, and fires from the target state too (restarting it).
struct TransitionDef {
  static constexpr int kAnyState = -1;

  int from = kAnyState;  // index into ControllerDef::states
  int to = 0;
  int trigger = -1;  // index into ControllerDef::triggers; -1: none
  bool isAtEnd = false;
};

// An animation controller: clips, states, the default state and the transitions between them.
// Immutable once read and shared by every animator that uses it; each animator keeps its own live
// state. Controllers made in code must keep the invariants the reader checks (see controller_reader.hpp).
struct ControllerDef {
  std::string name;
  std::vector<ClipDef> clips;
  std::vector<StateDef> states;  // at least one
  int defaultState = 0;
  std::vector<TransitionDef> transitions;  // tried in this order; the first that can fire does
  std::vector<std::string> triggers;       // every trigger a transition names, each once

  // Index of the state or trigger of that name; -1 when there is none.
  int FindState(std::string_view stateName) const;
  int FindTrigger(std::string_view triggerName) const;
  // The clip a state plays; null for a state without one (or an index that is no state).
  const ClipDef* ClipOf(int state) const;
  // The most tracks any one clip has: an animator's per-track buffers are sized by it.
  std::size_t MaxTrackCount() const;
};

}  // namespace ink
