#pragma once

namespace ink {

class Engine;

// Gives a new engine the systems every scene relies on, before its first scene: the input the host
// feeds, the physics world (its point query ranks colliders by the sorting order of the sprite on
// their object) and the UI's pointer routing. The session then lends it the store, the sound, the
// animations and the vibrator, and adds the game's own state.
void InstallPlatformSystems(Engine& engine);

}  // namespace ink
