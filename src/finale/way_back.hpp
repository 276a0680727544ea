#pragma once

#include <string>

namespace ink {

class Engine;

// The scene the finale returns to: the level named by "LevelReached" (absent reads 0), in decimal.
// A stored value that names no level at all (a negative number, or a text) returns to level 0 with a
// warning instead: handed to the fader as it stands, it would be a missing scene and lead straight
// back into the finale, lowering "LevelReached" on every round.
std::string WayBackScene(Engine& engine);

}  // namespace ink
