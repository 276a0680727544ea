#pragma once

// Scratch levels for the scenario tests: a copy of the game's data in a temporary folder, with level
// files written from the real levels and edited.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/vec.hpp"
#include "support/files.hpp"

namespace ink::support {

struct LevelEdit {
  int base = 1;  // the real level the file starts from
  // Entries (JSON objects) in place of the level's own children of "Stars" and "Obstacles".
  std::optional<std::vector<std::string>> stars{};
  std::optional<std::vector<std::string>> obstacles{};
  std::optional<Vec2> goal{};        // the goal's place
  std::optional<Vec3> spawnArea{};   // the spawn area's place
  std::vector<std::string> roots{};  // more root objects, appended
  // Any other change, on the whole level file, made last.
  std::function<void(nlohmann::json& level)> more{};
};

class ScratchLevels {
 public:
  ScratchLevels();
  const std::filesystem::path& Path() const { return dir_.Path(); }

  // Removes the levels after `last`, so that `last` is the build's last level.
  void RemoveLevelsAfter(int last) const;
  // Writes level `number` (which may replace a real one).
  void Write(int number, const LevelEdit& edit) const;

 private:
  ScratchDir dir_;
};

// Levels in a full game: the level select colours them up to its last rows.
constexpr int kManyLevels = 150;
// Game data with kManyLevels levels (the real ones up to 29, then copies of level 1), made once for
// the process and kept to its end.
const ScratchLevels& ManyLevels();

// A star entry named `name` at `at`.
std::string StarEntry(const std::string& name, Vec2 at);

// An obstacle entry: an instance of an obstacle prefab named `name` at `at`, with more keys if given.
std::string ObstacleEntry(const std::string& prefab, const std::string& name, Vec2 at,
                          const std::string& extra = "");

}  // namespace ink::support
