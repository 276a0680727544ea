// The end of the game, played through the driver: winning the last level opens the finale, whose
// ball leads back to the last level; winning it again opens the short finale. Every stored key is
// checked at each step.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

#include "core/pref_keys.hpp"
#include "platform/store/pref_store.hpp"
#include "scenario.hpp"
#include "support/game_data.hpp"
#include "support/shot_script.hpp"

namespace ink::scenario {
namespace {

using Keys = std::map<std::string, int>;  // the integer keys the store holds; no text keys are stored

// Every key of the game's store against `expected`: the ones listed hold those integers, the rest
// are absent.
void ExpectStore(const PrefStore& store, const Keys& expected) {
  for (const PrefKeyInfo& info : kPrefKeys) {
    const std::string key(info.key);
    const auto found = expected.find(key);
    EXPECT_FALSE(store.HoldsText(key)) << key;
    EXPECT_EQ(store.GetInt(key, INT_MIN), found != expected.end() ? found->second : INT_MIN) << key;
  }
}

// Runs the game until the scene `name` is on the screen, at most `seconds` of game time.
::testing::AssertionResult RunUntilScene(Scenario& game, const std::string& name, double seconds) {
  for (double waited = 0; waited < seconds; waited += 0.25) {
    if (game.GetEngine().ActiveSceneName() == name) {
      return ::testing::AssertionSuccess();
    }
    if (::testing::AssertionResult step = game.Run("wait 0.25"); !step) {
      return step;
    }
  }
  return ::testing::AssertionFailure()
         << "still in " << game.GetEngine().ActiveSceneName() << ", not " << name;
}

// The last level's hint: the press at its "HintPos" marker, the drag at the hint window's angle.
::testing::AssertionResult PlayTheHint(Scenario& game) {
  if (::testing::AssertionResult start = game.Run("frames 1"); !start) {
    return start;
  }
  SceneObject& marker = game.Object("/HintPos");
  return game.Run("wait 1.1\n" +
                  support::ShotAt(support::LevelHintAngle(game.GetEngine()), marker.Position().xy()));
}

TEST(FinalePathTest, TheLastLevelLeadsThroughTheFinaleBackToItselfAndAgain) {
  const int last = support::LevelFileCount() - 1;
  const std::string lastScene = std::to_string(last);
  const int prize = last % 10 == 0 ? 25 : 10;
  Scenario game(SessionOptions{.firstScene = lastScene});
  ASSERT_TRUE(game.Run("pref set LevelReached " + lastScene +
                       "\npref set Coins 40\npref set PlayerColor 3\npref set PositionHint 1"));
  // The trail shop stores the trail in use as each level starts.
  Keys keys{
      {"LevelReached", last}, {"Coins", 40}, {"PlayerColor", 3}, {"PositionHint", 1}, {"PlayerTrail", 0}};

  // The win: coins paid, the hints forgotten, "LevelReached" one up and back again, the finale.
  ASSERT_TRUE(PlayTheHint(game));
  ASSERT_TRUE(RunUntilScene(game, "GameOverScene", 20));
  EXPECT_TRUE(
      game.HasLog("The scene " + std::to_string(last + 1) + " could not be found, going to GameOverScene"));
  ASSERT_TRUE(game.Run("frames 1"));
  keys["Coins"] = 40 + prize;
  keys["PositionHint"] = keys["AngleHint"] = keys["SpawnAreaHint"] = 0;
  keys["CompletedGame"] = 1;
  ExpectStore(game.Driver().Session().Store(), keys);

  // The long script, the push at 77.5 s, the explosion, the fade back to the last level.
  ASSERT_TRUE(game.Run("wait 77\nexpect scene GameOverScene"));
  ASSERT_TRUE(RunUntilScene(game, lastScene, 4));
  EXPECT_EQ(game.Events("sound").back()["name"], "EasterEggShockwave");
  ExpectStore(game.Driver().Session().Store(), keys);

  // Won again: paid again (it is still the furthest level), the short script counts two.
  ASSERT_TRUE(PlayTheHint(game));
  ASSERT_TRUE(RunUntilScene(game, "GameOverScene", 20));
  ASSERT_TRUE(game.Run("frames 1"));
  keys["Coins"] += prize;
  keys["CompletedGame"] = 2;
  ExpectStore(game.Driver().Session().Store(), keys);
  ASSERT_TRUE(game.Run("wait 33"));
  ASSERT_TRUE(RunUntilScene(game, lastScene, 4));
  ExpectStore(game.Driver().Session().Store(), keys);
}

}  // namespace
}  // namespace ink::scenario
