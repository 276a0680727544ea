// The hint window and its rewarded adverts, played through the driver on level 3: buying each hint,
// what is stored and where, the no-advert notice, an advert closed early, the order of reward and
// close, and the hints a reload brings back.
#include <gtest/gtest.h>

#include <string>

#include "hud/hint_screen.hpp"
#include "hud/side_menu.hpp"
#include "level/set_up_spawn_area.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"
#include "scenario/scenario.hpp"
#include "support/files.hpp"
#include "support/shot_script.hpp"

namespace ink {
namespace {

using scenario::Scenario;

struct Hint {
  const char* kind;    // as scripts name its advert
  const char* button;  // under the window
  // Holds 1 once the hint has been bought on the furthest level.
  const char* key;
};
// Tests pick entries by index and rely on what each hint does to the window, so the order
// position, angle, spawn area must stay.
constexpr Hint kHints[] = {{"position", "PositionButton", "PositionHint"},
                           {"angle", "AngleButton", "AngleHint"},
                           {"spawnarea", "FreeSpawnButton", "SpawnAreaHint"}};

// The advert of `hint` ready, its button pressed, the break watched to its end.
std::string Buy(const Hint& hint) {
  // Only builds the script; the caller runs it and appends its own waits where the window or a
  // text needs time to animate.
  return std::string("ad ready ") + hint.kind + "\nclick /Canvas/HintScreen/" + hint.button +
         "\nframes 1\nad watch\nframes 2\n";
}

class HintScreenTest : public ::testing::Test {
 protected:
  // Level 3 with LevelReached at `reached` (3: the furthest level), the window open.
  void Start(int reached) {
    // The session has already opened level 3 by the time the key is set, so the level is loaded
    // again to start with the new value in place.
    ASSERT_TRUE(game.Run("pref set LevelReached " + std::to_string(reached) + "\nframes 1"));
    game.GetEngine().LoadScene("3");
    ASSERT_TRUE(game.Run("frames 2"));
    OpenWindow();
  }
  void OpenWindow() {
    SideMenu& menu = game.ComponentAt<SideMenu>("/Canvas/SideMenu");
    // PressedHint toggles the window, so it is called only while the window is closed; a second
    // call would shut it. It is called directly because the menu's hint button is off while the
    // panel is lowered.
    if (!game.Object("/Canvas/HintScreen").IsActiveSelf()) {
      menu.PressedHint();
    }
    ASSERT_TRUE(game.Run("frames 2"));
  }
  bool Interactable(const char* button) {
    return game.ComponentAt<Button>(std::string("/Canvas/HintScreen/") + button).IsInteractable();
  }
  std::string AngleLabel() {
    return game.ComponentAt<Text>("/Canvas/HintScreen/AngleButton/Label").GetText();
  }
  std::vector<std::string> AdOps(const std::string& kind) {
    std::vector<std::string> ops;
    // The trace holds the adverts of all three hints, so records are filtered by kind; their order
    // is kept, which lets tests compare whole sequences.
    for (const TraceRecord& r : game.Events("ad")) {
      if (r["kind"] == kind) {
        ops.push_back(r["op"]);
      }
    }
    return ops;
  }

  Scenario game{SessionOptions{.firstScene = "3"}};
};

TEST_F(HintScreenTest, EachHintIsShownAndStoredOnTheFurthestLevel) {
  Start(3);
  ASSERT_TRUE(game.Run(Buy(kHints[0])));
  EXPECT_TRUE(game.Object("/HintPos").IsActiveSelf());
  EXPECT_EQ(game.StatesPlayed("/HintPos").back(), "SpinHintPos");
  EXPECT_TRUE(game.Run("expect pref PositionHint 1\nwait 0.3\nexpect active /Canvas/HintScreen false"))
      << "the position hint closes the window";
  // The position hint has closed the window, so it must be opened again before the next button can
  // be pressed.
  OpenWindow();
  EXPECT_FALSE(Interactable("PositionButton"));
  ASSERT_TRUE(game.Run(Buy(kHints[1])));
  EXPECT_TRUE(game.Run("expect pref AngleHint 1\nexpect active /Canvas/HintScreen true"))
      << "the window stays";
  EXPECT_EQ(AngleLabel(), "Shooting angle") << "the old text fades out first";
  // The new text appears 0.55 s after the reward, so 0.6 s is just long enough to read the angle.
  ASSERT_TRUE(game.Run("wait 0.6"));
  EXPECT_EQ(AngleLabel(), "94\u00b0");
  ASSERT_TRUE(game.Run(Buy(kHints[2]) + "wait 0.5"));
  EXPECT_TRUE(game.Run("expect pref SpawnAreaHint 1\nexpect active /Canvas/HintScreen false"));
  EXPECT_GT(game.ComponentAt<SpriteRenderer>("/SpawnArea").Size().x, 3.0f) << "the whole field";
}

TEST_F(HintScreenTest, OnAnEarlierLevelAHintShowsButNothingIsStoredAndAVisitOffersItAgain) {
  // With level 5 reached, level 3 is no longer the furthest, so a bought hint shows but leaves its
  // key absent and a later load has nothing to bring back.
  Start(5);
  for (const Hint& hint : kHints) {
    SCOPED_TRACE(hint.kind);
    // Needed in each round because some hints close the window; it does not toggle a window that
    // is still open.
    OpenWindow();
    ASSERT_TRUE(game.Run(Buy(hint) + "wait 0.7"));
    EXPECT_TRUE(game.Run(std::string("expect pref ") + hint.key + " absent"));
  }
  EXPECT_TRUE(game.Object("/HintPos").IsActiveSelf());
  game.GetEngine().LoadScene("3");
  ASSERT_TRUE(game.Run("frames 2"));
  EXPECT_FALSE(game.Object("/HintPos").IsActiveSelf());
  OpenWindow();
  for (const Hint& hint : kHints) {
    EXPECT_TRUE(Interactable(hint.button)) << hint.kind;
  }
}

TEST_F(HintScreenTest, AllThreeBoughtComeBackOnReloadAndTheFirstWinClearsThem) {
  Start(3);
  for (const Hint& hint : kHints) {
    OpenWindow();
    ASSERT_TRUE(game.Run(Buy(hint) + "wait 0.7"));
  }
  // The reload drops what the level was showing, so the hints seen next come from the three stored
  // keys.
  game.GetEngine().LoadScene("3");
  ASSERT_TRUE(game.Run("frames 2"));
  EXPECT_TRUE(game.Object("/HintPos").IsActiveSelf()) << "at once, before the window opens";
  EXPECT_GT(game.ComponentAt<SpriteRenderer>("/SpawnArea").Size().x, 3.0f);
  OpenWindow();
  for (const Hint& hint : kHints) {
    EXPECT_FALSE(Interactable(hint.button)) << hint.kind;
  }
  EXPECT_EQ(AngleLabel(), "94\u00b0");
  // The first win of the furthest level clears all three.
  game.ComponentAt<HintScreen>("/Canvas/HintScreen").CloseWindow(true);
  // The marker shows where to press and the level's hint angle where to aim; together they give a
  // shot that wins the level.
  const SceneObject& marker = game.Object("/HintPos");
  const Vec2 press{marker.Position().x, marker.Position().y};
  ASSERT_TRUE(
      game.Run("wait 1.1\n" + support::ShotAt(support::LevelHintAngle(game.GetEngine()), press) + "wait 8"));
  // The win stores 0 under each key instead of deleting it, hence a check for 0 and not for
  // absent.
  EXPECT_TRUE(
      game.Run("expect scene 4\nexpect pref PositionHint 0\nexpect pref AngleHint 0\n"
               "expect pref SpawnAreaHint 0"));
}

TEST_F(HintScreenTest, WithNoAdvertReadyTheNoticeShowsOncePerItsTime) {
  Start(3);
  const auto notices = [&] {
    int count = 0;
    for (const TraceRecord& r : game.Events("anim")) {
      // Asks for the field first because an animation record need not carry a trigger.
      count += r.contains("trigger") && r["trigger"] == "ShowNoAdsDialog";
    }
    return count;
  };
  // The first press raises the notice. The second comes 1 s later, while it is still up, and must
  // not start it again. With the 0.3 s wait further down, the third press comes about 3.3 s after
  // the first, when the notice has run its time.
  ASSERT_TRUE(
      game.Run("click /Canvas/HintScreen/PositionButton\nwait 1\nclick /Canvas/HintScreen/AngleButton\n"
               "wait 2\nexpect log \"The add is not loaded\""));
  EXPECT_EQ(notices(), 1) << "not restarted while up";
  EXPECT_TRUE(Interactable("PositionButton")) << "the hint stays available";
  ASSERT_TRUE(game.Run("wait 0.3\nclick /Canvas/HintScreen/FreeSpawnButton\nframes 1"));
  EXPECT_EQ(notices(), 2) << "after 3.2 s it shows again";
}

TEST_F(HintScreenTest, AnAdvertClosedEarlyPaysNothingAndTheNextPressShowsAFreshOne) {
  Start(3);
  ASSERT_TRUE(
      game.Run("ad ready position\nclick /Canvas/HintScreen/PositionButton\nwait 2\nad close\nframes 2"));
  EXPECT_TRUE(game.Run("expect pref PositionHint absent\nexpect active /HintPos false"));
  EXPECT_TRUE(Interactable("PositionButton"));
  // No reward stands between show and closed, and a new advert is created and starts loading right
  // after the close, since a shown one is used up.
  EXPECT_EQ(AdOps("position"),
            (std::vector<std::string>{"create", "load", "show", "closed", "create", "load"}));
  // The new advert is still loading, so this press adds no record; Buy then marks it ready and
  // gets the hint.
  ASSERT_TRUE(game.Run("click /Canvas/HintScreen/PositionButton\nframes 1"));
  EXPECT_EQ(AdOps("position").size(), 6u) << "the fresh advert has not loaded yet";
  ASSERT_TRUE(game.Run(Buy(kHints[0])));
  EXPECT_TRUE(game.Run("expect pref PositionHint 1"));
}

TEST_F(HintScreenTest, WhileTheBreakShowsTheLevelStandsStill) {
  Start(3);
  const double before = game.GetEngine().Time();
  const std::int64_t frame = game.GetEngine().FrameCount();
  // The press and the 4 s wait both fall inside the break. Four seconds is short of the 5 s at
  // which the break ends by itself, so it is still showing afterwards; the further 1.1 s below
  // takes it past that point.
  ASSERT_TRUE(game.Run(
      "ad ready angle\nclick /Canvas/HintScreen/AngleButton\nframes 1\npress 0 -3.6\nwait 4\nrelease"));
  EXPECT_EQ(game.GetEngine().FrameCount(), frame + 2) << "the click's two frames ran, the break's did not";
  EXPECT_GT(game.GetEngine().Time(), before);
  EXPECT_TRUE(game.Driver().Session().Ads().IsShowing());
  EXPECT_TRUE(game.StatesPlayed("/Player").empty()) << "the press never reached the level";
  ASSERT_TRUE(game.Run("wait 1.1\nframes 1"));
  EXPECT_FALSE(game.Driver().Session().Ads().IsShowing()) << "a break watched for 5 s ends by itself";
  EXPECT_EQ(AdOps("angle"),
            (std::vector<std::string>{"create", "load", "show", "reward", "closed", "create", "load"}));
}

TEST_F(HintScreenTest, ABallInFlightIsFrozenByTheBreakAndFliesOnFromWhereItWas) {
  Start(5);
  // Start leaves the window open, so it is closed before the shot is played.
  game.ComponentAt<HintScreen>("/Canvas/HintScreen").CloseWindow(false);
  ASSERT_TRUE(game.Run("wait 1.1\n" + support::ShotAt(90, {1.4f, -3.8f}) + "wait 0.2"));
  SceneObject& ball = game.Object("/Player");
  OpenWindow();
  ASSERT_TRUE(game.Run("ad ready spawnarea\nclick /Canvas/HintScreen/FreeSpawnButton\nframes 1"));
  const Vec3 at = ball.Position();
  // The speed must still read 4 during the break: the ball is held in place without losing its
  // velocity, which lets it fly on afterwards.
  ASSERT_TRUE(game.Run("expect speed /Player 4\nwait 3"));
  EXPECT_EQ(ball.Position(), at);
  ASSERT_TRUE(game.Run("ad close\nframes 2\nexpect speed /Player 4"));
  EXPECT_GT(ball.Position().y, at.y) << "on its way up again";
  // At speed 4 the bound of 0.2 allows 0.05 s of flight. Catching up on the 3 s of the break would
  // mean 12 units of travel, so frozen time must not be made up.
  EXPECT_LT(ball.Position().y, at.y + 0.2f) << "from where it stood";
}

// The reward is handled, and its key committed to the database, before the close is handled; so a
// kill between the two loses nothing, even for the angle whose text is still fading in.
TEST(HintRewards, TheKeyIsStoredWithTheRewardBeforeTheClose) {
  support::ScratchDir dir("hint-reward");
  const std::filesystem::path file = dir.Path() / "progress.db";
  Scenario game(SessionOptions{.storePath = file, .firstScene = "3"});
  ASSERT_TRUE(game.Run("pref set LevelReached 3\nframes 1"));
  game.ComponentAt<SideMenu>("/Canvas/SideMenu").PressedHint();
  ASSERT_TRUE(game.Run(
      "frames 1\nad ready angle\nclick /Canvas/HintScreen/AngleButton\nframes 1\nad watch\nframes 1"));
  std::vector<std::string> order;
  // Walks the full trace rather than one kind of event, because the order between advert records
  // and preference records is what counts here.
  for (const TraceRecord& r : game.Driver().Records()) {
    if (r["event"] == "ad" && r["kind"] == "angle" && (r["op"] == "reward" || r["op"] == "closed")) {
      order.push_back(r["op"]);
    } else if (r["event"] == "pref" && r.value("key", "") == "AngleHint") {
      order.push_back("stored");
    }
  }
  EXPECT_EQ(order, (std::vector<std::string>{"reward", "stored", "closed"}));
  Log log;
  log.SetEcho(false);
  // Opened on the same file while the game is still running, so it sees what has been written out
  // and not what the game merely holds in memory.
  const auto other = PrefStore::Open(file, log);
  EXPECT_EQ(other->GetInt("AngleHint", 0), 1) << "on disk already, 0.55 s before the text shows";
}

}  // namespace
}  // namespace ink
