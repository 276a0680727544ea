#pragma once

namespace ink {

class Registry;

// Adds every component type of the game to the registry.
void RegisterGameComponents(Registry& registry);

}  // namespace ink
