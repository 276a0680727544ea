/*
 * Picks the scene that leaving the finale leads to, checking the stored value only for its kind
 * and its sign.
 */
#include "finale/way_back.hpp"

#include "core/pref_keys.hpp"
#include "core/scene_names.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"

namespace ink {

std::string WayBackScene(Engine& engine) {
  const PrefStore& store = engine.Get<PrefStore>();
  if (store.HoldsText(pref::kLevelReached)) {
    engine.GetLog().Warning("LevelReached holds the text \"" + store.GetString(pref::kLevelReached, "") +
                            "\", not a level number; leaving the finale for level 0");
    return SceneNameOfLevel(0);
  }
  const int levelReached = store.GetInt(pref::kLevelReached);
  if (levelReached < 0) {
    engine.GetLog().Warning("LevelReached is " + SceneNameOfLevel(levelReached) +
                            ", which names no level; leaving the finale for level 0");
    return SceneNameOfLevel(0);
  }
  // Whether the level exists is not checked here. FadeToScene does that, and for a number past the
  // last level it lowers "LevelReached" by one and loads the finale again.
  return SceneNameOfLevel(levelReached);
}

}  // namespace ink
