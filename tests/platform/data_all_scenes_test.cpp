/*
 * Reads the game's real data with the game's own component registry, then loads the listed scenes
 * one by one by name. Validation comes first and ends the test on an error, so the loop works on
 * data that reads well.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/data/data_library.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"
#include "support/game_data.hpp"
#include "support/test_engine.hpp"

namespace ink {
namespace {

// Every scene and prefab of the game's data reads without errors, and every scene builds.
TEST(DataAllScenes, EverySceneAndPrefabLoads) {
  DataLibrary library(INK_SOURCE_DATA_DIR, support::GameRegistry());
  try {
    library.ValidateAll();
  } catch (const DataError& e) {
    FAIL() << e.what();
  }
  for (const std::string& name : library.SceneNames()) {
    SCOPED_TRACE(name);
    // A new engine and store for each scene, so no scene sees what another left.
    TestEngine engine{EngineDef{}};
    engine.GetLog().SetEcho(false);
    const std::unique_ptr<PrefStore> store = PrefStore::InMemory(engine.GetLog());
    engine.Lend(*store);
    engine.SetSceneSource(&library);
    engine.LoadSceneNow(name);
    EXPECT_EQ(engine.ActiveSceneName(), name);
    EXPECT_FALSE(engine.Roots().empty());
  }
}

}  // namespace
}  // namespace ink
