#pragma once

namespace ink {

class Registry;

// Adds every engine component type (camera, physics, sprites, UI, animation, ...) to the registry.
void RegisterPlatformComponents(Registry& registry);

}  // namespace ink
