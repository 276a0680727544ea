#pragma once

namespace ink {

class Registry;

// Every component type the scene data may name, one line each, grouped by subsystem: the engine's
// (camera, physics, sprites, UI, animation, sound) and the game's.
void RegisterPlatformComponents(Registry& registry);
void RegisterGameComponents(Registry& registry);

}  // namespace ink
