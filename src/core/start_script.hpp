#pragma once

#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// The boot scene's only component: opens the level named by "LevelReached" (absent reads 0) at once,
// with no fade. A stored value that names no level is mended rather than loaded blindly: one past the
// last level (left by an app closed between the last win and its fade) goes to the finale the way a
// fade to a missing scene does, and a negative one opens level 0 with a warning.
class StartScript : public Component {
 public:
  static ComponentType Describe();

 protected:
  void OnStart() override;
};

}  // namespace ink
