#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// An animation controller: named states (the first is the default) that code plays by name, and
// triggers that code sets by name. Every Play and SetTrigger is reported to the engine's trace, so a
// run shows what the game asked its animations to do. Enabled and disabled through SetEnabled.
class Animator : public Component {
 public:
  // Enters `state` at once. A state the controller does not know is logged as a warning and still
  // becomes the current state, as the caller asked.
  void Play(std::string_view state);
  // Raises `trigger` for the controller's transitions.
  void SetTrigger(std::string_view trigger);
  // The state last played, or the default state before any; empty for a controller without states.
  const std::string& CurrentState() const;
  const std::vector<std::string>& States() const { return states_; }

  static ComponentType Describe();

 private:
  void Report(std::string_view name, bool isTrigger) const;

  std::vector<std::string> states_;
  std::string current_;
  bool hasPlayed_ = false;
};

}  // namespace ink
