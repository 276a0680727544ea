/*
 * Finds and counts level files by number and builds each component registry on first use.
 */
#include "support/game_data.hpp"

#include <string>

#include "app/component_types.hpp"

namespace ink::support {

std::filesystem::path LevelFile(const std::filesystem::path& dataDir, int number) {
  return dataDir / "scenes" / "levels" / (std::to_string(number) + ".json");
}

int LevelFileCount(const std::filesystem::path& dataDir) {
  int count = 0;
  // Stops at the first gap: with files 0, 1 and 3 the count is 2.
  while (std::filesystem::exists(LevelFile(dataDir, count))) {
    ++count;
  }
  return count;
}

const Registry& PlatformRegistry() {
  static const Registry registry = [] {
    Registry r;
    RegisterPlatformComponents(r);
    return r;
  }();
  return registry;
}

const Registry& GameRegistry() {
  static const Registry registry = [] {
    Registry r;
    // The game's data uses both sets of types, so this registry repeats the platform's
    // registration instead of sharing the other one.
    RegisterPlatformComponents(r);
    RegisterGameComponents(r);
    return r;
  }();
  return registry;
}

}  // namespace ink::support
