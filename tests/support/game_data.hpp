#pragma once

// The game's own data (data/ in the source tree) and the registries that read scene data.

#include <filesystem>

#include "platform/data/registry.hpp"

namespace ink::support {

inline const std::filesystem::path kGameDataDir = INK_SOURCE_DATA_DIR;

// The file of level `number` in a data folder.
std::filesystem::path LevelFile(const std::filesystem::path& dataDir, int number);
// The number of levels in a data folder: its files scenes/levels/0.json, 1.json, ... up to the first
// number that has none.
int LevelFileCount(const std::filesystem::path& dataDir = kGameDataDir);

// The engine's component types, registered once.
const Registry& PlatformRegistry();
// The engine's and the game's component types, registered once: what the game's data is read with.
const Registry& GameRegistry();

}  // namespace ink::support
