#pragma once

#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// The level's full-screen gray backdrop: before its first frame it scales its own object so that its
// sprite (of its drawn size in local units) covers exactly the main camera's visible area.
class SetUpGrayBackground : public Component {
 public:
  static ComponentType Describe();

 protected:
  void OnStart() override;
};

}  // namespace ink
