#pragma once

// Scratch levels for the level set-up and goal tests: a copy of the game's data in a temporary
// folder, with level files written from the real levels and edited.

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/vec.hpp"
#include "support/files.hpp"

namespace ink::scenario {

struct LevelEdit {
  int base = 1;  // the real level the file starts from
  // Entries (JSON objects) in place of the level's own children of "Stars" and "Obstacles".
  std::optional<std::vector<std::string>> stars{};
  std::optional<std::vector<std::string>> obstacles{};
  std::optional<Vec2> goal{};        // the goal's place
  std::vector<std::string> roots{};  // more root objects, appended
  // Any other change, on the whole level file, made last.
  std::function<void(nlohmann::json& level)> more{};
};

class ScratchLevels {
 public:
  ScratchLevels() : dir_("levels") {
    std::filesystem::copy(INK_SOURCE_DATA_DIR, dir_.Path(), std::filesystem::copy_options::recursive);
  }
  const std::filesystem::path& Path() const { return dir_.Path(); }

  // Removes the real levels after `last`, so that `last` is the build's last level.
  void RemoveLevelsAfter(int last) const {
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path() / "scenes" / "levels")) {
      if (std::stoi(entry.path().stem().string()) > last) {
        std::filesystem::remove(entry.path());
      }
    }
  }

  // Writes level `number` (which may replace a real one).
  void Write(int number, const LevelEdit& edit) const {
    const std::filesystem::path levels = dir_.Path() / "scenes" / "levels";
    nlohmann::json level =
        nlohmann::json::parse(std::ifstream(levels / (std::to_string(edit.base) + ".json")));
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
      if (name == "Stars" && edit.stars) {
        object["children"] = entries(*edit.stars);
      } else if (name == "Obstacles" && edit.obstacles) {
        object["children"] = entries(*edit.obstacles);
      } else if (prefab == "Goal" && edit.goal) {
        object["position"] = {edit.goal->x, edit.goal->y};
      }
    }
    for (const nlohmann::json& root : entries(edit.roots)) {
      level["objects"].push_back(root);
    }
    if (edit.more) {
      edit.more(level);
    }
    std::ofstream(levels / (std::to_string(number) + ".json"), std::ios::trunc) << level.dump(2);
  }

 private:
  support::ScratchDir dir_;
};

// A star entry named `name` at `at`.
inline std::string StarEntry(const std::string& name, Vec2 at) {
  return R"({"prefab": "Star", "name": ")" + name + R"(", "position": [)" + std::to_string(at.x) + ", " +
         std::to_string(at.y) + "]}";
}

// An obstacle entry: an instance of an obstacle prefab named `name` at `at`, with more keys if given.
inline std::string ObstacleEntry(const std::string& prefab, const std::string& name, Vec2 at,
                                 const std::string& extra = "") {
  return R"({"prefab": ")" + prefab + R"(", "name": ")" + name + R"(", "position": [)" +
         std::to_string(at.x) + ", " + std::to_string(at.y) + "]" + (extra.empty() ? "" : ", " + extra) + "}";
}

}  // namespace ink::scenario
