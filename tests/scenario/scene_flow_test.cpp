// Boot, fades between scenes, the missing-scene road to the finale and the next-level button.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <utility>

#include "core/game_values.hpp"
#include "core/scene_fader.hpp"
#include "core/scene_names.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/image.hpp"
#include "scenario.hpp"
#include "support/scratch_levels.hpp"

namespace ink::scenario {
namespace {

// Each test builds its own Scenario, writes LevelReached or calls a component directly, steps the
// game by frames or seconds, then checks the active scene, the stored preference, the log or the
// overlay's alpha. Sessions made with plain SessionOptions{} enter through Boot, which picks the
// level from LevelReached; the others name a first scene and skip that choice. Tests that depend
// on the number of levels ask LastLevel instead of fixing it. The constant starts with a space
// because a scene name is put in front of it.
constexpr std::string_view kMissingSceneLog = " could not be found, going to GameOverScene";
// The last level of the build: the finale follows it.
int LastLevel() {
  // Starts a session of its own just to count the levels, running no frames. The check is an
  // EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
  Scenario probe(SessionOptions{});
  EXPECT_TRUE(probe.Driver().Start().ok);
  return LevelCount(probe.GetEngine()) - 1;
}

class SceneFlowTest : public ::testing::Test {
 protected:
};

TEST_F(SceneFlowTest, FreshStoreBootsLevelZeroWithAFadeIn) {
  Scenario game(SessionOptions{});
  ASSERT_TRUE(
      game.Run("expect scene Boot\nframes 1\nexpect scene 0\nexpect pref LevelReached absent\nframes 1"));
  const Image& overlay = game.ComponentAt<Image>("/Canvas/SceneFader");
  EXPECT_GT(overlay.GetColor().a, 0.9f) << "the level opens covered";
  ASSERT_TRUE(game.Run("wait 0.3"));
  // The frame run before the wait counts too: 1 - 1.5 * (0.3 + 1/60) = 0.525. The tolerance is a
  // little over one frame's step of 0.025.
  EXPECT_NEAR(overlay.GetColor().a, 1 - 1.5f * (0.3f + 1 / 60.0f), 0.03f);
  ASSERT_TRUE(game.Run("wait 0.4"));
  EXPECT_LE(overlay.GetColor().a, 0.0f);
}

TEST_F(SceneFlowTest, BootOpensTheStoredLevelAndMendsOneThatNamesNoLevel) {
  struct Case {
    int stored;
    std::string scene;
    // What LevelReached must hold once the scene is open. A number past the last level is lowered
    // to the last one, however far off it was, while a negative one stays stored.
    int storedAfter;
    std::string log;
  };
  const int last = LastLevel();
  const auto missing = [](int level) {
    return "The scene " + std::to_string(level) + std::string(kMissingSceneLog);
  };
  const Case cases[] = {
      {1, "1", 1, ""},
      {last, std::to_string(last), last, ""},
      {last + 1, "GameOverScene", last, missing(last + 1)},
      {last + 40, "GameOverScene", last, missing(last + 40)},
      {-3, "0", -3, "LevelReached is -3, which names no level; opening level 0"},
  };
  for (const Case& c : cases) {
    Scenario game(SessionOptions{});
    ASSERT_TRUE(game.Run("pref set LevelReached " + std::to_string(c.stored) + "\nframes 2\nexpect scene " +
                         c.scene + "\nexpect pref LevelReached " + std::to_string(c.storedAfter)));
    // An empty log means nothing is checked; HasLog("") would match the first log record of any
    // kind.
    if (!c.log.empty()) {
      EXPECT_TRUE(game.HasLog(c.log)) << c.stored;
    }
  }
}

TEST_F(SceneFlowTest, BootOpensLevelZeroWithAWarningWhenLevelReachedHoldsAText) {
  Scenario game(SessionOptions{});
  ASSERT_TRUE(game.Run("pref set LevelReached \"abc\"\nframes 2\nexpect scene 0"));
  EXPECT_TRUE(game.HasLog("LevelReached holds the text \"abc\", not a level number; opening level 0"));
}

// Without a level in the middle, winning the one before opens the finale and cuts off the rest;
// without the finale, winning the last level leads nowhere. Neither game starts.
TEST_F(SceneFlowTest, AGapInTheLevelsOrAMissingFinaleStopsTheStart) {
  const std::pair<const char*, const char*> cases[] = {
      {"scenes/levels/5.json",
       "/scenes/levels/5.json: missing: levels are numbered from 0 with no gap, and "
       "level 6 exists"},
      {"scenes/GameOverScene.json",
       "/scenes/GameOverScene.json: missing: winning the last level opens this scene"},
  };
  for (const auto& [file, message] : cases) {
    SCOPED_TRACE(file);
    // Made anew for each case, so the level removed in the first is present again in the second.
    // Declared before the game, it also outlives it.
    const support::ScratchLevels data;
    std::filesystem::remove(data.Path() / file);
    Scenario game(SessionOptions{.dataDir = data.Path()});
    const RunResult start = game.Driver().Start();
    EXPECT_FALSE(start.ok);
    EXPECT_EQ(start.exitCode, 1);
    // Searched as a part of the message, since the data folder's path comes before it.
    EXPECT_NE(start.message.find(message), std::string::npos) << start.message;
  }
}

TEST_F(SceneFlowTest, FadeToAMissingSceneLowersLevelReachedAndOpensTheFinale) {
  const std::string pastLast = std::to_string(LastLevel() + 1);
  Scenario game;
  ASSERT_TRUE(game.Run("pref set LevelReached " + pastLast + "\nframes 1"));
  game.ComponentAt<SceneFader>("/Canvas/SceneFader").FadeToScene(pastLast);
  ASSERT_TRUE(game.Run("frames 1"));
  EXPECT_TRUE(game.HasLog("The scene " + pastLast + std::string(kMissingSceneLog)));
  // The preference is already lowered while scene 0 is still fading out; the finale opens only
  // after the fade, which 0.7 s covers.
  ASSERT_TRUE(game.Run("expect pref LevelReached " + std::to_string(LastLevel()) +
                       "\nexpect scene 0\nwait 0.7\nexpect scene GameOverScene"));
}

TEST_F(SceneFlowTest, FadeToAnExistingSceneLeavesLevelReachedAlone) {
  Scenario game;
  // The stored level is above the target, so a fade that wrote its own target would show up as 1.
  ASSERT_TRUE(game.Run("pref set LevelReached 2\nframes 1"));
  game.ComponentAt<SceneFader>("/Canvas/SceneFader").FadeToScene("1");
  ASSERT_TRUE(game.Run("wait 0.7\nexpect scene 1\nexpect pref LevelReached 2"));
  EXPECT_FALSE(game.HasLog("could not be found"));
}

TEST_F(SceneFlowTest, FadesLastTwoThirdsOfASecondAtAnyFrameRate) {
  for (const int fps : {30, 60, 144}) {
    Scenario game(SessionOptions{.fps = fps, .firstScene = "0"});
    ASSERT_TRUE(game.Run("frames 1"));
    const Image& overlay = game.ComponentAt<Image>("/Canvas/SceneFader");
    // Counts the frame already run. At 30, 60 and 144 fps the fade should take about 20, 40 and 96
    // frames; the cap of 1000 turns an endless fade into a failed expectation.
    int frames = 1;
    while (overlay.GetColor().a > 0 && frames < 1000) {
      ASSERT_TRUE(game.Run("frames 1"));
      ++frames;
    }
    EXPECT_NEAR(frames / static_cast<double>(fps), 1 / 1.5, 1.0 / fps + 1e-6) << fps << " fps";

    game.ComponentAt<SceneFader>("/Canvas/SceneFader").FadeToScene("1");
    frames = 0;
    while (game.GetEngine().ActiveSceneName() == "0" && frames < 1000) {
      ASSERT_TRUE(game.Run("frames 1"));
      ++frames;
    }
    EXPECT_NEAR(frames / static_cast<double>(fps), 1 / 1.5, 2.0 / fps + 1e-6) << fps << " fps";
  }
}

TEST_F(SceneFlowTest, FaderStartClearsTheMenuFlagAndTheTimeScale) {
  Scenario game;
  ASSERT_TRUE(game.Driver().Start().ok);
  // Set after Start but before the first frame, so that the fader's own start comes later and has
  // something to clear.
  GameValues::Of(game.GetEngine()).menuIsUp = true;  // left up by the scene before
  game.GetEngine().SetTimeScale(0.5f);
  ASSERT_TRUE(game.Run("frames 1"));
  EXPECT_FALSE(GameValues::Of(game.GetEngine()).menuIsUp);
  EXPECT_EQ(game.GetEngine().TimeScale(), 1.0f);
}

TEST_F(SceneFlowTest, NextLevelButtonShowsOnAReplayAndLeadsToTheNextLevel) {
  Scenario replay(SessionOptions{.firstScene = "1"});
  // The 0.8 s wait lets the fade-in end before the click. Scene 2 then equals the stored
  // LevelReached, which is why the button is hidden there.
  ASSERT_TRUE(
      replay.Run("pref set LevelReached 2\nframes 1\nexpect active /Canvas/NextLevelButton true\nwait 0.8\n"
                 "click /Canvas/NextLevelButton\nframes 2\nwait 0.7\nexpect scene 2"));
  ASSERT_TRUE(replay.Run("frames 1\nexpect active /Canvas/NextLevelButton false"))
      << "hidden on the furthest level reached";
}

TEST_F(SceneFlowTest, SameScriptGivesAByteIdenticalTrace) {
  const std::string script =
      "frames 1\nwait 1.2\npress 0 -3.2\nframes 1\nmove 0.7 -2.1\nframes 3\nrelease\nwait 3\ndump /Player "
      "tag:Player\n"
      "press 2 2\nframes 1\nrelease\nwait 0.5\ndump /*\n";
  std::string traces[2];
  for (std::string& trace : traces) {
    std::ostringstream out;
    {
      // The inner block destroys the driver before the text is read, so the trace is complete, and
      // the stream it writes to outlives it.
      HeadlessDriver driver(SessionOptions{}, &out);
      const RunResult result = driver.Run(script, "twice.script");
      ASSERT_TRUE(result.ok) << result.message;
    }
    trace = out.str();
  }
  // Two empty traces would also be equal.
  EXPECT_FALSE(traces[0].empty());
  EXPECT_EQ(traces[0], traces[1]);
}

}  // namespace
}  // namespace ink::scenario
