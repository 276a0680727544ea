/*
 * Reads the stored level once at boot and loads a single scene: that level, level 0 or the finale.
 * The checks go from a text to a negative number to a missing scene, and each returns after its
 * own load so that no second scene is requested.
 */
#include "core/start_script.hpp"

#include "core/pref_keys.hpp"
#include "core/scene_names.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"

namespace ink {

void StartScript::OnStart() {
  Engine& engine = GetEngine();
  PrefStore& store = engine.Get<PrefStore>();
  if (store.HoldsText(pref::kLevelReached)) {
    engine.GetLog().Warning("LevelReached holds the text \"" + store.GetString(pref::kLevelReached, "") +
                            "\", not a level number; opening level 0");
    engine.LoadScene(SceneNameOfLevel(0));
    return;
  }
  const int levelReached = store.GetInt(pref::kLevelReached, 0);
  const std::string scene = SceneNameOfLevel(levelReached);
  if (levelReached < 0) {
    engine.GetLog().Warning("LevelReached is " + scene + ", which names no level; opening level 0");
    engine.LoadScene(SceneNameOfLevel(0));
    return;
  }
  if (!engine.CanLoadScene(scene)) {
    // Same road as a fade to a missing scene, but it lands on the last level whatever the stored value.
    engine.GetLog().Message("The scene " + scene + " could not be found, going to GameOverScene");
    // Levels count from 0, so with 50 levels the last is 49. Stored before the load, so that the
    // finale reads the mended value when it looks for its way back.
    store.SetInt(pref::kLevelReached, std::max(LevelCount(engine) - 1, 0));
    engine.LoadScene(std::string(kFinaleScene));
    return;
  }
  engine.LoadScene(scene);
}

ComponentType StartScript::Describe() {
  return ComponentType::Of<StartScript>("StartScript");
}

}  // namespace ink
