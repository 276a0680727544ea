#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/data_error.hpp"
#include "platform/data/object_def.hpp"
#include "platform/data/prefab_source.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

// The game's scenes and prefabs, read from a data folder:
//   scenes/Boot.json, scenes/levels/0.json ... N.json, scenes/GameOverScene.json
//   prefabs/**/NAME.json (subfolders allowed; names unique)
// The file format is described in object_reader.hpp. Files are read on first use and cached; a file
// that fails is not cached and fails again the next time. Every reference is checked when a file is
// read, so instantiating loaded data cannot fail. The library owns every definition it hands out and
// must outlive the engines and templates that use them.
class DataLibrary final : public SceneSource, private PrefabSource {
 public:
  // Lists the scenes without reading them. Throws DataError for a level file not named by a plain
  // decimal number without leading zeros.
  DataLibrary(std::filesystem::path dataDir, const Registry& registry);

  // "Boot", the levels in numeric order ("0", "1", ...), "GameOverScene"; each only if its file exists.
  const std::vector<std::string>& SceneNames() const override;
  // Checks that the scenes make a game: "Boot", levels 0..N with none missing (N >= 0), and
  // "GameOverScene", which a won last level opens. Throws DataError naming the first file missing.
  void CheckGameScenes() const;
  // Object paths every level scene must hold (the parts of the in-level interface the game looks up
  // by name): reading a level without one of them throws DataError naming the file and the path.
  void RequireInLevels(std::vector<std::string> paths) { levelParts_ = std::move(paths); }
  // Builds the named scene into the engine; throws DataError when its data is broken.
  void Instantiate(std::string_view name, Engine& engine) override;

  // A scene or prefab by name, read and checked. Throws DataError.
  const SceneDef& Scene(std::string_view name);
  const ObjectDef& Prefab(std::string_view name);
  // Null when no prefab has that name; throws DataError when its file is broken.
  const ObjectDef* FindPrefab(std::string_view name);
  // Reads every scene and every prefab; throws the first DataError.
  void ValidateAll();
  // Reads a scene from text (tests, tools); its prefabs come from the data folder. Not cached.
  SceneDef ParseScene(std::string_view text, const std::string& fileName);

  const Registry& GetRegistry() const { return registry_; }
  // A prefab already read, or null. Every template that a definition handed out names has been read.
  const ObjectDef* LoadedPrefab(std::string_view name) const;

 private:
  struct PrefabFile {
    std::filesystem::path path;
    std::string file;  // the name in messages
  };

  const ObjectDef& InstancePrefab(std::string_view name, const DataSite& site) override;
  void NeedTemplate(std::string_view name, const DataSite& site) override;

  // Runs one public read: afterwards reads the prefabs that the Template fields read name; if any of
  // it fails, forgets every prefab read during it, so nothing unchecked stays in the cache.
  void Publish(const std::function<void()>& read);
  const ObjectDef& ReadPrefabFile(std::string_view name, const DataSite& site);
  SceneDef ReadSceneText(std::string_view text, const std::string& file);
  const std::map<std::string, PrefabFile, std::less<>>& PrefabIndex();
  std::string Label(const std::filesystem::path& relative) const;

  std::filesystem::path dataDir_;
  std::string dataLabel_;  // the data folder's own name, which starts file names in messages
  const Registry& registry_;
  std::vector<std::string> sceneNames_;
  std::map<std::string, std::filesystem::path, std::less<>> sceneFiles_;  // relative to dataDir_
  std::vector<std::string> levelParts_;
  std::optional<std::map<std::string, PrefabFile, std::less<>>> prefabIndex_;  // listed on first use

  std::map<std::string, std::unique_ptr<const ObjectDef>, std::less<>> prefabs_;
  std::map<std::string, std::unique_ptr<const SceneDef>, std::less<>> scenes_;

  // The public read in progress.
  std::vector<std::string> reading_;          // prefabs being read, outermost first (finds cycles)
  std::vector<std::string> staged_;           // prefabs read so far
  std::vector<std::string> templatesToRead_;  // prefabs named by Template fields, still unread
};

}  // namespace ink
