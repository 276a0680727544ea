#pragma once

#include "app/engine_systems.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

// An engine with the systems a session gives every scene (input, physics world, UI routing), for
// tests that build scenes by hand.
class TestEngine : public Engine {
 public:
  explicit TestEngine(const EngineDef& def = {}) : Engine(def) { InstallPlatformSystems(*this); }
};

}  // namespace ink
