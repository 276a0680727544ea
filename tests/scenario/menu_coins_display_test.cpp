// The coin purse's count-down and the display ball of the player screen, through the driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/currency.hpp"
#include "menu/display_player.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/ui/text.hpp"
#include "scenario.hpp"
#include "support/scratch_levels.hpp"
#include "support/shot_script.hpp"

namespace ink::scenario {
namespace {

constexpr const char* kCoins = "/Menu/MenuCanvas/MenuHandler/PlayerScreen/Frame/Coins/Amount";
constexpr const char* kRig = "/Menu/DisplayRig";
// Simulated time of one frame at 60 frames a second, so a speed times kFrame is the way covered in
// one frame: 15 units a second give 0.25.
constexpr float kFrame = 1 / 60.0f;

// Every call looks its component up afresh, so the helpers stay usable after LoadSceneNow has
// replaced the scene's objects. Purse() dereferences the result unchecked and needs a scene that
// holds a Currency.
struct PurseGame : Scenario {
  PurseGame() : Scenario({.firstScene = "3"}) {}
  Currency& Purse() { return *GetEngine().FindComponent<Currency>(); }
  std::string Counter() { return ComponentAt<Text>(kCoins).GetText(); }
  // The counter's text after each of `frames` frames.
  std::vector<std::string> CounterFrames(int frames) {
    std::vector<std::string> seen;
    for (int i = 0; i < frames; ++i) {
      // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
      // function returns one. The frame runs before the text is read, so entry 0 is the counter
      // one frame after the call.
      EXPECT_TRUE(Run("frames 1"));
      seen.push_back(Counter());
    }
    return seen;
  }
};

TEST(CoinPurse, PaymentIsStoredAtOnceAndCountedDownOneStepAFrame) {
  const struct {
    const char* name;
    int cost, step;
  } cases[] = {{"a colour", 75, 1}, {"a trail", 225, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PurseGame game;
    ASSERT_TRUE(game.Run("pref set Coins 300"));
    // The session started in scene 3 before the preference was set; the scene is loaded again so
    // that its counter starts from 300.
    game.GetEngine().LoadSceneNow("3");
    ASSERT_TRUE(game.Run("frames 1"));
    EXPECT_EQ(game.Counter(), "300");
    game.Purse().PayWithCoins(c.cost);
    ASSERT_TRUE(game.Run("expect pref Coins " + std::to_string(300 - c.cost)));
    // 0.5 s of 300, then one step each frame down to the new balance.
    const std::vector<std::string> waiting = game.CounterFrames(29);
    // 29 frames are 0.483 s, just short of the half second, so the counter must still show the old
    // balance although the stored one has already changed.
    for (const std::string& text : waiting) {
      EXPECT_EQ(text, "300");
    }
    // The cost has to be a multiple of the step: 75 / 1 gives 75 steps and 225 / 5 gives 45.
    const int steps = c.cost / c.step;
    // The ten extra frames leave room for the count-down to start a little late and show that the
    // counter then rests on the new balance.
    const std::vector<std::string> counted = game.CounterFrames(steps + 10);
    const auto first =
        std::find_if(counted.begin(), counted.end(), [](const std::string& t) { return t != "300"; });
    // Must hold before first[i] is read below; the steps are counted from the first changed text,
    // so the exact starting frame is left open.
    ASSERT_NE(first, counted.end());
    for (int i = 0; i < steps; ++i) {
      EXPECT_EQ(first[i], std::to_string(300 - c.step * (i + 1))) << "step " << i;
    }
    EXPECT_EQ(counted.back(), std::to_string(300 - c.cost));
  }
}

TEST(CoinPurse, TwoPaymentsCountDownEachOnItsOwn) {
  PurseGame game;
  ASSERT_TRUE(game.Run("pref set Coins 300"));
  game.GetEngine().LoadSceneNow("3");
  ASSERT_TRUE(game.Run("frames 1"));
  game.Purse().PayWithCoins(75);
  // Ten frames are 0.167 s, so the second payment comes while the first is still in its
  // half-second wait.
  ASSERT_TRUE(game.Run("frames 10"));
  game.Purse().PayWithCoins(75);
  ASSERT_TRUE(game.Run("expect pref Coins 150"));
  // The first count-down runs from 300, the second from 225 ten frames behind it; both write the
  // counter in each frame they share, the second last, until it ends on the stored 150.
  const std::vector<std::string> seen = game.CounterFrames(130);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "299"), seen.end());
  // Only the second count-down can write 224, as the first one ends at 300 - 75 = 225.
  EXPECT_NE(std::find(seen.begin(), seen.end(), "224"), seen.end());
  EXPECT_EQ(std::find(seen.begin(), seen.end(), "149"), seen.end()) << "never past the balance";
  EXPECT_EQ(seen.back(), "150");
}

struct DisplayGame : Scenario {
  DisplayGame() : Scenario({.firstScene = "3"}) {}
  float BallX() { return Object(std::string(kRig) + "/DisplayBall").LocalPosition().x; }
  float CameraX() { return Object(std::string(kRig) + "/DisplayCamera").LocalPosition().x; }
  Vec2 RigVelocity() { return ComponentAt<Rigidbody2D>(kRig).Velocity(); }
};

TEST(DisplayBall, ComesInAtFifteenUnitsASecondAndArrivesAfterOnePointSevenSeconds) {
  DisplayGame game;
  ASSERT_TRUE(game.Run("wait 1.2\nclick /Canvas/SideMenu/Buttons/Menu\nframes 90"));
  EXPECT_FLOAT_EQ(game.BallX(), DisplayPlayer::kBallParkedX) << "parked while the menu came up";
  EXPECT_FLOAT_EQ(game.CameraX(), DisplayPlayer::kCameraAwayX);
  ASSERT_TRUE(game.Run("click /Menu/MenuCanvas/MenuHandler/MiddleScreen/PlayerButton"));
  // The click itself runs one frame, so the ball has already moved 0.25, from -25.5 to -25.25.
  EXPECT_NEAR(game.BallX(), -25.5f + 15 * kFrame, 1e-4f) << "its first frame";
  EXPECT_FLOAT_EQ(game.CameraX(), DisplayPlayer::kCameraShownX);
  EXPECT_FLOAT_EQ(game.RigVelocity().x, 1);
  ASSERT_TRUE(game.Run("frames 100"));  // 101 frames: 1.683 s
  // 101 frames cover 25.25 units and leave the ball at about -0.25; the next frame completes the
  // 25.5.
  EXPECT_LT(game.BallX(), 0);
  ASSERT_TRUE(game.Run("frames 1"));  // 1.7 s
  EXPECT_FLOAT_EQ(game.BallX(), 0);
}

TEST(DisplayBall, LeavingStopsTheRigAtOnceAndParksTheBallOnlyOnceTheCameraIsAway) {
  DisplayGame game;
  ASSERT_TRUE(
      game.Run("wait 1.2\nclick /Canvas/SideMenu/Buttons/Menu\nframes 90\n"
               "click /Menu/MenuCanvas/MenuHandler/MiddleScreen/PlayerButton\nwait 2"));
  ASSERT_FLOAT_EQ(game.BallX(), 0);
  ASSERT_TRUE(game.Run("click /Menu/MenuCanvas/MenuHandler/PlayerScreen/Frame/BackButton"));
  EXPECT_FLOAT_EQ(game.RigVelocity().x, 0) << "stops at once";
  // 29.3 units at 600 units/s: 10 units a frame, there on the third frame.
  int frames = 1;
  while (game.CameraX() < DisplayPlayer::kCameraAwayX) {
    EXPECT_FLOAT_EQ(game.BallX(), 0) << "not parked before the camera is away";
    ASSERT_TRUE(game.Run("frames 1"));
    // Ends the test if the camera never arrives, where the loop would otherwise run forever.
    ASSERT_LT(++frames, 10);
  }
  EXPECT_EQ(frames, 3);
  EXPECT_FLOAT_EQ(game.BallX(), 0) << "the frame the camera arrives";
  ASSERT_TRUE(game.Run("frames 1"));
  EXPECT_FLOAT_EQ(game.BallX(), DisplayPlayer::kBallParkedX) << "the sequence's next step";
}

TEST(DisplayBall, ARunningComeInIsNeverStopped) {
  DisplayGame game;
  ASSERT_TRUE(game.Run("wait 1.2\nclick /Canvas/SideMenu/Buttons/Menu\nframes 90"));
  DisplayPlayer& display = game.ComponentAt<DisplayPlayer>(kRig);
  // Called directly instead of through the buttons, so no frame passes with the call and the frame
  // counts below are exact.
  display.StartDisplayPlayer();
  ASSERT_TRUE(game.Run("frames 10"));
  display.TakeThePlayerAway();
  ASSERT_TRUE(game.Run("frames 5"));
  // Parked when the camera arrived, and still moving in since.
  EXPECT_GT(game.BallX(), DisplayPlayer::kBallParkedX);
  // Proves the ball was parked in between: without that, 15 frames of coming in would put it 3.75
  // units past the parking place, while this bound allows 1.25. The lower bound above shows that
  // it moved on afterwards.
  EXPECT_LT(game.BallX(), DisplayPlayer::kBallParkedX + 15 * kFrame * 5);
}

TEST(DisplayBall, ItsTrailEmitsOnlyWhileShown) {
  DisplayGame game;
  // The trail in use is the display ball's child 2: the trail shop puts a fresh copy of the chosen
  // trail there at every scene start.
  const auto emitting = [&] {
    // Looked up on each call, since a pointer kept from an earlier scene start would miss the
    // fresh copy.
    return game.Object(std::string(kRig) + "/DisplayBall").Child(2)->Get<ParticleEmitter>()->isEmitting;
  };
  ASSERT_TRUE(game.Run("wait 1.2"));
  EXPECT_FALSE(emitting()) << "parked: no particles, no random numbers drawn";
  ASSERT_TRUE(
      game.Run("click /Canvas/SideMenu/Buttons/Menu\nframes 90\n"
               "click /Menu/MenuCanvas/MenuHandler/MiddleScreen/PlayerButton\nframes 1"));
  EXPECT_TRUE(emitting());
  // Five frames outlast the camera's three-frame way and the parking of the ball in the frame
  // after it.
  ASSERT_TRUE(
      game.Run("frames 60\nclick /Menu/MenuCanvas/MenuHandler/PlayerScreen/Frame/BackButton\nframes 5"));
  EXPECT_FALSE(emitting());
}

// The level's own play (its sounds, with their random pitches) is the same with the menu as without.
TEST(MenuInALevel, LeavesThePlayAsItWas) {
  support::ScratchLevels levels;
  levels.Write(3, {.base = 3, .more = [](nlohmann::json& level) {
                     auto& objects = level["objects"];
                     for (auto it = objects.begin(); it != objects.end(); ++it) {
                       if (it->value("prefab", "") == "Menu") {
                         objects.erase(it);
                         // Erasing invalidates the iterator, so the loop must end here.
                         break;
                       }
                     }
                     // The side menu's Menu button then reaches nothing.
                     for (auto& entry : objects) {
                       if (entry.value("prefab", "") == "Hud") {
                         // Replaces the whole component list of the SideMenu override with a
                         // single entry whose openMenu list is empty.
                         entry["overrides"]["SideMenu"]["components"] =
                             nlohmann::json::parse(R"([{"type": "SideMenu", "openMenu": []}])");
                       }
                     }
                   }});
  std::vector<std::vector<TraceRecord>> sounds;
  // The same shot is played twice, first in the shipped level with its menu, then in the scratch
  // copy without it.
  for (const bool hasMenu : {true, false}) {
    Scenario game(hasMenu ? SessionOptions{.firstScene = "3"}
                          : SessionOptions{.dataDir = levels.Path(), .firstScene = "3"});
    ASSERT_TRUE(game.Run("frames 1"));
    // Makes sure that the two runs really differ in the menu; otherwise equal sounds would prove
    // nothing.
    ASSERT_EQ(game.GetEngine().FindPath("/Menu") != nullptr, hasMenu);
    const Vec2 press = game.GetEngine().FindPath("/HintPos")->Position().xy();
    ASSERT_TRUE(game.Run("wait 1.08\n" + support::ShotAt(support::LevelHintAngle(game.GetEngine()), press) +
                         "wait 6"));
    sounds.push_back(game.Events("sound"));
  }
  // Two empty lists would also be equal, so the shot must have produced at least four sounds.
  ASSERT_GT(sounds[0].size(), 3u);
  EXPECT_EQ(sounds[0], sounds[1]);
}

}  // namespace
}  // namespace ink::scenario
