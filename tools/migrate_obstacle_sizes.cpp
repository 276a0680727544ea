// Moves each obstacle's size in the level files from its parts to its ObstacleManager: a level used to
// give the body, the companion, the edge and a switch's off look a scale each; the manager's `size`
// (length, thickness) now sizes them all. Per obstacle of "Obstacles", the body's scale becomes the
// manager's size, and the parts' scales are dropped (with overrides left empty by that). Obstacles
// whose body had no scale of its own keep the prefab's size. A part whose scale disagreed with the
// body's is named: it follows the body from now on.
//
//   migrate_obstacle_sizes [--data DIR] [--check]
//
// Re-running it changes nothing. --check writes nothing and exits 1 when a level still sizes a part.
// Exits 2 on bad options or a level file it cannot read.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// The obstacle's parts that the manager's size sizes, by the names the obstacle prefabs give them.
constexpr const char* kBody = "Body";
constexpr const char* kFollowers[] = {"Companion", "Edge", "OffLook"};
// The companion was always enlarged from the body at the level's start, whatever its own scale.
constexpr const char* kCompanion = "Companion";
constexpr double kSameScale = 1e-6;

bool SameSize(const Json& a, const Json& b) {
  return a.is_array() && b.is_array() && a.size() >= 2 && b.size() >= 2 &&
         std::abs(a[0].get<double>() - b[0].get<double>()) < kSameScale &&
         std::abs(a[1].get<double>() - b[1].get<double>()) < kSameScale;
}

// The manager's override of `obstacle`, made (right after the kinds the prefab fixes) if it has none.
Json& ManagerOverride(Json& obstacle) {
  Json& components = obstacle["components"];
  if (!components.is_array()) {
    components = Json::array();
  }
  for (Json& component : components) {
    if (component.value("type", "") == "ObstacleManager") {
      return component;
    }
  }
  components.push_back(Json{{"type", "ObstacleManager"}});
  return components.back();
}

// Sets the manager's size, written right after its type.
void SetSize(Json& manager, const Json& size) {
  Json sized{{"type", "ObstacleManager"}, {"size", size}};
  for (auto it = manager.begin(); it != manager.end(); ++it) {
    if (it.key() != "type" && it.key() != "size") {
      sized[it.key()] = it.value();
    }
  }
  manager = std::move(sized);
}

struct Migrated {
  int obstacles = 0;       // whose size moved to the manager
  int wrongParts = 0;      // parts whose scale disagreed with the body's
  bool isChanged = false;  // the file must be written
};

Migrated MigrateLevel(Json& level, const std::string& label) {
  Migrated result;
  if (!level.contains("objects") || !level["objects"].is_array()) {
    throw std::runtime_error(label + ": expected a scene with \"objects\"");
  }
  for (Json& root : level["objects"]) {
    if (root.value("name", "") != "Obstacles" || !root.contains("children")) {
      continue;
    }
    for (Json& obstacle : root["children"]) {
      if (!obstacle.contains("overrides") || !obstacle["overrides"].is_object()) {
        continue;
      }
      Json& overrides = obstacle["overrides"];
      const std::string name = obstacle.value("name", "?");
      Json size;
      if (overrides.contains(kBody) && overrides[kBody].contains("scale")) {
        const Json& scale = overrides[kBody]["scale"];
        if (!scale.is_array() || scale.size() < 2 || !scale[0].is_number() || !scale[1].is_number() ||
            (scale.size() > 2 && scale[2] != 1)) {
          throw std::runtime_error(label + ": " + name +
                                   ": Body: expected a scale [LENGTH, THICKNESS, 1], got " + scale.dump());
        }
        size = Json::array({scale[0], scale[1]});
        overrides[kBody].erase("scale");
      }
      for (const char* part : kFollowers) {
        if (!overrides.contains(part) || !overrides[part].contains("scale")) {
          continue;
        }
        const Json& scale = overrides[part]["scale"];
        if (part != std::string(kCompanion) && !size.is_null() && !SameSize(scale, size)) {
          std::printf("%s: %s: %s was %s, the body %s: it follows the body now\n", label.c_str(),
                      name.c_str(), part, scale.dump().c_str(), size.dump().c_str());
          ++result.wrongParts;
        }
        overrides[part].erase("scale");
        result.isChanged = true;
      }
      std::vector<std::string> emptied;
      for (const auto& [part, override] : overrides.items()) {
        if (override.empty()) {
          emptied.push_back(part);
        }
      }
      for (const std::string& part : emptied) {
        overrides.erase(part);
      }
      if (overrides.empty()) {
        obstacle.erase("overrides");
      }
      // Last: adding the manager's override moves the obstacle's other entries.
      if (!size.is_null()) {
        SetSize(ManagerOverride(obstacle), size);
        ++result.obstacles;
        result.isChanged = true;
      }
    }
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path dataDir = INK_SOURCE_DATA_DIR;
  bool isChecking = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data" && i + 1 < argc) {
      dataDir = argv[++i];
    } else if (arg == "--check") {
      isChecking = true;
    } else {
      std::fprintf(stderr, "usage: migrate_obstacle_sizes [--data DIR] [--check]\n");
      return 2;
    }
  }
  const std::filesystem::path levels = dataDir / "scenes" / "levels";
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(levels, error)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") {
      files.push_back(entry.path());
    }
  }
  if (error) {
    std::fprintf(stderr, "migrate_obstacle_sizes: %s: %s\n", levels.string().c_str(),
                 error.message().c_str());
    return 2;
  }
  std::sort(files.begin(), files.end());
  int pending = 0;
  try {
    for (const std::filesystem::path& file : files) {
      const std::string label = (std::filesystem::path("scenes/levels") / file.filename()).string();
      Json level;
      try {
        std::ifstream in(file);
        level = Json::parse(in);
      } catch (const Json::parse_error& e) {
        throw std::runtime_error(label + ": " + e.what());
      }
      const Migrated migrated = MigrateLevel(level, label);
      if (!migrated.isChanged) {
        continue;
      }
      ++pending;
      std::printf("%s: %d obstacle size%s moved to the manager, %d part%s sized wrong before\n",
                  label.c_str(), migrated.obstacles, migrated.obstacles == 1 ? "" : "s", migrated.wrongParts,
                  migrated.wrongParts == 1 ? "" : "s");
      if (!isChecking) {
        std::ofstream out(file);
        out << level.dump(2) << "\n";
        if (!out) {
          throw std::runtime_error(label + ": cannot write the file");
        }
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "migrate_obstacle_sizes: %s\n", e.what());
    return 2;
  }
  if (isChecking && pending > 0) {
    std::fprintf(stderr, "%d level file%s still size obstacle parts\n", pending, pending == 1 ? "" : "s");
    return 1;
  }
  return 0;
}
