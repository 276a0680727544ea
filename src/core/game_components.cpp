#include "core/game_components.hpp"

#include "platform/data/registry.hpp"

namespace ink {

void RegisterGameComponents(Registry& /*registry*/) {}

}  // namespace ink
