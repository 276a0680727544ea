/*
 * Finds a game's scenes and prefabs in a data folder, then reads, checks and caches them on
 * demand. The constructor only lists scene files; prefab files are indexed at the first lookup.
 * Public reads run inside Publish, which keeps the prefabs they pulled in only if the whole read
 * succeeds. While a file is parsed, the library travels along in the read context, so nested
 * prefab instances come back through InstancePrefab and template names are queued by NeedTemplate.
 */
#include "platform/data/data_library.hpp"

#include <algorithm>

#include "platform/data/data_file.hpp"
#include "platform/data/instantiate.hpp"
#include "platform/data/json_reader.hpp"
#include "platform/data/object_reader.hpp"

namespace ink {

namespace fs = std::filesystem;

namespace {

// Accepts "0" and "12" but refuses "", "07" and "1a", so each level number has exactly one
// spelling.
bool IsLevelNumber(const std::string& stem) {
  return !stem.empty() &&
         std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         (stem == "0" || stem[0] != '0');
}

}  // namespace

DataLibrary::DataLibrary(fs::path dataDir, const Registry& registry)
    : dataDir_(std::move(dataDir)), registry_(registry) {
  fs::path normal = dataDir_.lexically_normal();
  if (!normal.has_filename()) {
    normal = normal.parent_path();  // "data/" names the folder "data"
  }
  dataLabel_ = normal.filename().generic_string();

  const auto addScene = [this](std::string name, fs::path relative) {
    sceneNames_.push_back(name);
    sceneFiles_.emplace(std::move(name), std::move(relative));
  };
  if (fs::is_regular_file(dataDir_ / "scenes" / "Boot.json")) {
    addScene("Boot", fs::path("scenes") / "Boot.json");
  }
  std::vector<std::string> levels;
  if (const fs::path dir = dataDir_ / "scenes" / "levels"; fs::is_directory(dir)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".json") {
        continue;
      }
      const std::string stem = entry.path().stem().string();
      if (!IsLevelNumber(stem)) {
        throw DataError(
            {Label(fs::path("scenes") / "levels" / entry.path().filename()), {}, {}},
            "a level file is named by its number, in decimal without leading zeros (0.json, 1.json, ...)");
      }
      levels.push_back(stem);
    }
  }
  // Numeric order without converting: a shorter number is smaller.
  std::sort(levels.begin(), levels.end(), [](const std::string& a, const std::string& b) {
    // This relies on leading zeros having been refused: "9" sorts before "10" by length, and "10"
    // before "12" by digits.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  for (const std::string& level : levels) {
    addScene(level, fs::path("scenes") / "levels" / (level + ".json"));
  }
  if (fs::is_regular_file(dataDir_ / "scenes" / "GameOverScene.json")) {
    addScene("GameOverScene", fs::path("scenes") / "GameOverScene.json");
  }
}

void DataLibrary::CheckGameScenes() const {
  const auto missing = [this](const fs::path& relative, const std::string& why) {
    throw DataError({Label(relative), {}, {}}, "missing: " + why);
  };
  // This check must come first: with Boot listed, the subtraction that counts the levels cannot
  // wrap below zero.
  if (!sceneFiles_.contains("Boot")) {
    missing(fs::path("scenes") / "Boot.json", "the game starts with this scene");
  }
  // The levels sit between Boot and the finale in numeric order, so level i is at index i + 1.
  const std::size_t levelCount = sceneNames_.size() - 1 - (sceneFiles_.contains("GameOverScene") ? 1 : 0);
  if (levelCount == 0) {
    missing(fs::path("scenes") / "levels" / "0.json", "the game needs at least one level");
  }
  // With Boot, 0, 2 and GameOverScene there are 4 - 1 - 1 = 2 levels; at i = 1 the name found is
  // "2", so 1.json is reported missing.
  for (std::size_t i = 0; i < levelCount; ++i) {
    if (const std::string expected = std::to_string(i); sceneNames_[i + 1] != expected) {
      missing(fs::path("scenes") / "levels" / (expected + ".json"),
              "levels are numbered from 0 with no gap, and level " + sceneNames_[i + 1] + " exists");
    }
  }
  if (!sceneFiles_.contains("GameOverScene")) {
    missing(fs::path("scenes") / "GameOverScene.json", "winning the last level opens this scene");
  }
}

const std::vector<std::string>& DataLibrary::SceneNames() const {
  return sceneNames_;
}

void DataLibrary::Instantiate(std::string_view name, Engine& engine) {
  InstantiateScene(engine, Scene(name));
}

const SceneDef& DataLibrary::Scene(std::string_view name) {
  if (const auto it = scenes_.find(name); it != scenes_.end()) {
    return *it->second;
  }
  const auto file = sceneFiles_.find(name);
  if (file == sceneFiles_.end()) {
    throw DataError({}, "no scene named \"" + std::string(name) + "\"");
  }
  // Filled inside Publish but cached only after it returns, so a scene whose templates or level
  // parts fail is not stored.
  std::unique_ptr<const SceneDef> scene;
  Publish([&] {
    const std::string label = Label(file->second);
    scene =
        std::make_unique<const SceneDef>(ReadSceneText(ReadDataFile(dataDir_ / file->second, label), label));
    if (file->second.parent_path().filename() == "levels") {
      for (const std::string& path : levelParts_) {
        if (FindRootDef(scene->roots, path) == nullptr) {
          throw DataError({label, path, {}}, "missing: every level has this part of its interface");
        }
      }
    }
  });
  return *scenes_.emplace(std::string(name), std::move(scene)).first->second;
}

const ObjectDef& DataLibrary::Prefab(std::string_view name) {
  const ObjectDef* def = nullptr;
  Publish([&] { def = &ReadPrefabFile(name, {}); });
  return *def;
}

// The index is asked first so that an unknown name gives null, where Prefab would throw.
const ObjectDef* DataLibrary::FindPrefab(std::string_view name) {
  return PrefabIndex().contains(name) ? &Prefab(name) : nullptr;
}

void DataLibrary::ValidateAll() {
  for (const std::string& name : sceneNames_) {
    Scene(name);
  }
  for (const auto& [name, file] : PrefabIndex()) {
    Prefab(name);
  }
}

SceneDef DataLibrary::ParseScene(std::string_view text, const std::string& fileName) {
  SceneDef scene;
  Publish([&] { scene = ReadSceneText(text, fileName); });
  return scene;
}

const ObjectDef* DataLibrary::LoadedPrefab(std::string_view name) const {
  const auto it = prefabs_.find(name);
  return it != prefabs_.end() ? it->second.get() : nullptr;
}

// Runs within a read already in progress, so it bypasses Publish: a nested one would clear
// staged_, and the outer read could no longer undo its prefabs.
const ObjectDef& DataLibrary::InstancePrefab(std::string_view name, const DataSite& site) {
  return ReadPrefabFile(name, site);
}

void DataLibrary::NeedTemplate(std::string_view name, const DataSite& site) {
  if (!PrefabIndex().contains(name)) {
    throw DataError(site, "no prefab named \"" + std::string(name) + "\"");
  }
  if (!prefabs_.contains(name)) {
    // Read once the current file is done: the prefab may instance the file being read, which a
    // template may name without forming a cycle.
    templatesToRead_.emplace_back(name);
  }
}

// Calls must not nest, because staged_, reading_ and templatesToRead_ describe a single read.
// Templates wait until `read` returns and reading_ is empty again, so a prefab whose template
// names the prefab itself finds it in the cache instead of reporting a cycle.
void DataLibrary::Publish(const std::function<void()>& read) {
  try {
    read();
    while (!templatesToRead_.empty()) {
      // The name is taken out before reading, since that file may queue more templates and
      // reallocate the vector. A name queued twice costs only a cache lookup.
      const std::string name = std::move(templatesToRead_.back());
      templatesToRead_.pop_back();
      ReadPrefabFile(name, {});
    }
    staged_.clear();
  } catch (...) {
    // Prefabs cached by earlier reads are not in staged_, so references already handed out to them
    // stay valid.
    for (const std::string& name : staged_) {
      prefabs_.erase(name);
    }
    staged_.clear();
    reading_.clear();
    templatesToRead_.clear();
    throw;
  }
}

const ObjectDef& DataLibrary::ReadPrefabFile(std::string_view name, const DataSite& site) {
  // A finished prefab may be instanced many times, so the cache comes before the cycle check; one
  // still being read is not cached yet.
  if (const auto it = prefabs_.find(name); it != prefabs_.end()) {
    return *it->second;
  }
  const auto& index = PrefabIndex();
  const auto file = index.find(name);
  if (file == index.end()) {
    throw DataError(site, "no prefab named \"" + std::string(name) + "\"");
  }
  if (const auto first = std::find(reading_.begin(), reading_.end(), name); first != reading_.end()) {
    // If A instances B and B instances A, reading_ holds A, B and the message shows "A -> B -> A";
    // prefabs that merely led to the loop are left out.
    std::string cycle;
    for (auto it = first; it != reading_.end(); ++it) {
      cycle += *it + " -> ";
    }
    throw DataError(site, "prefab cycle: " + cycle + std::string(name));
  }
  reading_.emplace_back(name);
  const ReadContext ctx{this, *this, file->second.file};
  ObjectDef def = ReadPrefab(ParseJson(ReadDataFile(file->second.path, ctx.file), ctx.file), ctx);
  reading_.pop_back();
  staged_.emplace_back(name);
  return *prefabs_.emplace(std::string(name), std::make_unique<const ObjectDef>(std::move(def)))
              .first->second;
}

SceneDef DataLibrary::ReadSceneText(std::string_view text, const std::string& file) {
  const ReadContext ctx{this, *this, file};
  return {file, ReadScene(ParseJson(text, file), ctx)};
}

const std::map<std::string, DataLibrary::PrefabFile, std::less<>>& DataLibrary::PrefabIndex() {
  if (!prefabIndex_) {
    std::vector<fs::path> paths;
    if (const fs::path dir = dataDir_ / "prefabs"; fs::is_directory(dir)) {
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") {
          paths.push_back(entry.path());
        }
      }
    }
    // Directory iteration has no fixed order; sorting makes a duplicate name blame the same file
    // every time.
    std::sort(paths.begin(), paths.end());
    std::map<std::string, PrefabFile, std::less<>> index;
    for (const fs::path& path : paths) {
      const std::string file = Label(path.lexically_relative(dataDir_));
      const auto [it, isNew] = index.emplace(path.stem().string(), PrefabFile{path, file});
      if (!isNew) {
        throw DataError({file, {}, {}},
                        "prefab \"" + it->first + "\" is defined by " + it->second.file + " already");
      }
    }
    // Stored only when complete, so a duplicate name throws again at the next call instead of
    // leaving a partial index.
    prefabIndex_ = std::move(index);
  }
  return *prefabIndex_;
}

std::string DataLibrary::Label(const fs::path& relative) const {
  // generic_string() writes forward slashes on every platform, as in "data/prefabs/Star.json".
  return dataLabel_.empty() ? relative.generic_string() : dataLabel_ + "/" + relative.generic_string();
}

}  // namespace ink
