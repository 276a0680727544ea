/*
 * Copies the game's data into a scratch folder and rewrites level files there, leaving the source
 * data untouched. Write starts from a level already in the copy, applies the edits to its JSON and
 * saves it under the wanted number. StarEntry and ObstacleEntry produce the JSON texts that such
 * an edit takes.
 */
#include "support/scratch_levels.hpp"

#include <fstream>

#include "support/game_data.hpp"

namespace ink::support {

ScratchLevels::ScratchLevels() : dir_("levels") {
  std::filesystem::copy(kGameDataDir, dir_.Path(), std::filesystem::copy_options::recursive);
}

void ScratchLevels::RemoveLevelsAfter(int last) const {
  // The count is taken once, before any removal, and the loop goes down from the top: with 30
  // levels and `last` 4 it removes 29 to 5.
  for (int number = LevelFileCount(Path()) - 1; number > last; --number) {
    std::filesystem::remove(LevelFile(Path(), number));
  }
}

void ScratchLevels::Write(int number, const LevelEdit& edit) const {
  // The base comes from the scratch copy, so a base that was rewritten earlier brings its edits
  // along.
  nlohmann::json level = nlohmann::json::parse(std::ifstream(LevelFile(Path(), edit.base)));
  const auto entries = [](const std::vector<std::string>& texts) {
    nlohmann::json list = nlohmann::json::array();
    for (const std::string& text : texts) {
      list.push_back(nlohmann::json::parse(text));
    }
    return list;
  };
  for (nlohmann::json& object : level["objects"]) {
    const std::string name = object.value("name", "");
    const std::string prefab = object.value("prefab", "");
    // An edit that is not set keeps the level's own children, while an empty list removes them
    // all.
    if (name == "Stars" && edit.stars) {
      object["children"] = entries(*edit.stars);
    } else if (name == "Obstacles" && edit.obstacles) {
      object["children"] = entries(*edit.obstacles);
    } else if (prefab == "Goal" && edit.goal) {
      object["position"] = {edit.goal->x, edit.goal->y};
    } else if (prefab == "SpawnArea" && edit.spawnArea) {
      object["position"] = {edit.spawnArea->x, edit.spawnArea->y, edit.spawnArea->z};
    }
  }
  for (const nlohmann::json& root : entries(edit.roots)) {
    level["objects"].push_back(root);
  }
  if (edit.more) {
    edit.more(level);
  }
  std::ofstream(LevelFile(Path(), number), std::ios::trunc) << level.dump(2);
}

const ScratchLevels& ManyLevels() {
  static const ScratchLevels* levels = [] {
    auto* made = new ScratchLevels;  // never freed: its folder stays until the process ends
    // The copied data already holds 0 to 29, so this adds 30 to 149.
    for (int n = 30; n < kManyLevels; ++n) {
      made->Write(n, {.base = 1});
    }
    return made;
  }();
  return *levels;
}

std::string StarEntry(const std::string& name, Vec2 at) {
  return R"({"prefab": "Star", "name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + ", " +
         std::to_string(at.y) + "]}";
}

// `extra` is spliced in before the closing brace, so it must be bare "key": value text, without
// braces or a leading comma.
std::string ObstacleEntry(const std::string& prefab, const std::string& name, Vec2 at,
                          const std::string& extra) {
  return R"({"prefab": ")" + prefab + R"(", "name": ")" + name + R"(", "position": [)" +
         std::to_string(at.x) + ", " + std::to_string(at.y) + "]" + (extra.empty() ? "" : ", " + extra) + "}";
}

}  // namespace ink::support
