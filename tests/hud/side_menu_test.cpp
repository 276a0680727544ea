// The side menu played through the driver on level 3: dragging and tapping between its ends, its
// buttons, the back key, the menu-up and goal-hit rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/game_values.hpp"
#include "hud/hint_screen.hpp"
#include "hud/side_menu.hpp"
#include "platform/anim/animator.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "scenario/scenario.hpp"
#include "support/shot_script.hpp"

namespace ink {
namespace {

using scenario::Scenario;

constexpr const char* kPanel = "/Canvas/SideMenu";

class SideMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(game.Run("frames 2")); }

  SideMenu& Menu() { return game.ComponentAt<SideMenu>(kPanel); }
  float Y() { return Menu().PanelY(); }
  // Moves the panel directly, with no touch involved, as if it had just been let go at `y`. The
  // menu reacts once frames run, so a check made before that sees exactly this height.
  void PlaceAt(float y) {
    SceneObject& panel = game.Object(kPanel);
    const Vec3 p = panel.Position();
    panel.SetPosition({p.x, y, p.z});
  }
  Button& ButtonOf(const std::string& name) {
    return game.ComponentAt<Button>(std::string(kPanel) + "/Buttons/" + name);
  }
  // A press on the panel's visible tab, a drag of `dy`, a frame held there.
  std::string Drag(float dy) {
    // The panel's height is read when the script is built, so build it right before running it.
    // The script ends with the finger still down; the caller moves on or releases.
    const float at = Y() - 0.1f;
    return "press 0 " + std::to_string(at) + "\nframes 1\nmove 0 " + std::to_string(at + dy) + "\nframes 1\n";
  }

  Scenario game{SessionOptions{.firstScene = "3"}};
};

TEST_F(SideMenuTest, StartsLoweredWithTheLevelNumberAndItsArrowsUp) {
  EXPECT_FLOAT_EQ(Y(), Menu().minPos);
  EXPECT_FALSE(Menu().IsTop());
  EXPECT_TRUE(game.Run("expect text /Canvas/SideMenu/CurrentLevel \"3\""));
  EXPECT_NEAR(game.Object("/Canvas/SideMenu/UpArrows").LocalRotation(), 0, 0.01f);
  // Reaching the top turns this button on, which is why later tests raise the panel before they
  // click it.
  EXPECT_FALSE(ButtonOf("Hint").IsInteractable()) << "the hint button follows the panel: off while lowered";
}

// Where a released panel settles, from each end, by how far it was let go from that end.
TEST_F(SideMenuTest, AReleasedPanelGoesToTheOtherEndFromThreeTenthsAwayAndSpringsBackBelow) {
  struct Case {
    bool fromTop;
    float away;  // from the end it rested at
    bool goesOver;
  };
  // Three tenths is the first distance that carries the panel over, the same from both ends: 0.29
  // springs back and 0.3 goes on.
  for (const Case c : {Case{false, 0.29f, false}, Case{false, 0.3f, true}, Case{true, 0.29f, false},
                       Case{true, 0.3f, true}}) {
    SCOPED_TRACE(std::to_string(c.fromTop) + " " + std::to_string(c.away));
    SideMenu& menu = Menu();
    // The panel first rests at its end for a frame so that the menu takes note of which end it is
    // at; the distance let go is measured from there.
    PlaceAt(c.fromTop ? menu.maxPos : menu.minPos);
    ASSERT_TRUE(game.Run("frames 1"));
    ASSERT_EQ(menu.IsTop(), c.fromTop);
    PlaceAt(c.fromTop ? menu.maxPos - c.away : menu.minPos + c.away);
    ASSERT_TRUE(game.Run("wait 1"));
    // The panel ends at the top if it began there and sprang back, or began below and went over;
    // in both cases the two flags differ.
    const bool endsTop = c.fromTop != c.goesOver;
    EXPECT_FLOAT_EQ(Y(), endsTop ? menu.maxPos : menu.minPos);
    EXPECT_EQ(menu.IsTop(), endsTop);
    EXPECT_NEAR(game.Object("/Canvas/SideMenu/UpArrows").LocalRotation(), endsTop ? 180.0f : 0.0f, 0.01f);
  }
}

TEST_F(SideMenuTest, SettlingRunsAtSlideSpeed) {
  // 0.5 is past the 0.3 threshold, so the panel moves upwards. In 0.2 s at 3 units a second it
  // covers 0.6 and should stand 1.1 above its lower end; the tolerance of 0.051 is 0.017 s of
  // travel.
  PlaceAt(Menu().minPos + 0.5f);
  ASSERT_TRUE(game.Run("wait 0.2"));
  EXPECT_NEAR(Y(), Menu().minPos + 0.5f + 3 * 0.2f, 0.051f) << "3 world units a second";
}

TEST_F(SideMenuTest, ADragFollowsTheFingerAndClampsAtBothEnds) {
  SideMenu& menu = Menu();
  const float start = Y();
  ASSERT_TRUE(game.Run(Drag(0.5f)));
  EXPECT_NEAR(Y(), start + 0.5f, 0.01f) << "the grab offset is kept";
  // The finger is still down from the drag, so this continues the same touch. Both targets lie far
  // beyond the panel's ends to force the clamp.
  ASSERT_TRUE(game.Run("move 0 4\nframes 1"));
  EXPECT_FLOAT_EQ(Y(), menu.maxPos);
  ASSERT_TRUE(game.Run("move 0 -9\nframes 1"));
  EXPECT_FLOAT_EQ(Y(), menu.minPos);
  ASSERT_TRUE(game.Run("release\nframes 1"));
}

TEST_F(SideMenuTest, ATouchHeldAnywhereFreezesTheSlideUntilItEnds) {
  PlaceAt(Menu().minPos + 0.6f);
  // The touch is away from the panel and still holds it. Half a second of sliding would cover 1.5
  // units, so a panel that was not frozen could not still be at 0.6.
  ASSERT_TRUE(game.Run("press 0 1\nwait 0.5"));
  EXPECT_FLOAT_EQ(Y(), Menu().minPos + 0.6f);
  ASSERT_TRUE(game.Run("release\nwait 1"));
  EXPECT_FLOAT_EQ(Y(), Menu().maxPos);
}

TEST_F(SideMenuTest, ATapNearTheRestingEndSendsThePanelToTheOtherEnd) {
  SideMenu& menu = Menu();
  // A press and release without a move counts as a tap.
  ASSERT_TRUE(game.Run("press 0 " + std::to_string(Y() - 0.1f) + "\nframes 1\nrelease\nwait 1"));
  EXPECT_FLOAT_EQ(Y(), menu.maxPos);
  EXPECT_TRUE(menu.IsTop());
  EXPECT_TRUE(ButtonOf("Hint").IsInteractable());
  // Called directly, this acts as the tap does, now from the upper end.
  menu.PressSideMenu();
  ASSERT_TRUE(game.Run("wait 1"));
  EXPECT_FLOAT_EQ(Y(), menu.minPos);
  // More than 0.2 from its end, a tap does nothing.
  PlaceAt(menu.minPos + 0.25f);
  // The height is read before another frame runs, because the panel would then start to spring
  // back by itself: 0.25 is under the 0.3 threshold.
  menu.PressSideMenu();
  EXPECT_FLOAT_EQ(Y(), menu.minPos + 0.25f);
}

TEST_F(SideMenuTest, TheAttentionAnimationComesEveryPeriodWhileLoweredOnly) {
  const float period = GameValues::Of(game.GetEngine()).timeBetweenHintAnim;
  const auto plays = [&] {
    const std::vector<std::string> states = game.StatesPlayed(kPanel);
    return std::count(states.begin(), states.end(), "ShowHintButtonAnim");
  };
  // The waits stop half a second before the period and about a tenth after it, so the animation
  // must come at the period itself and just once.
  ASSERT_TRUE(game.Run("wait " + std::to_string(period - 0.5f)));
  EXPECT_EQ(plays(), 0);
  ASSERT_TRUE(game.Run("wait 0.6"));
  EXPECT_EQ(plays(), 1);
  PlaceAt(Menu().maxPos);
  // More than a full period passes with the panel raised, so a timer that kept running would have
  // played the animation a second time.
  ASSERT_TRUE(game.Run("wait " + std::to_string(period + 0.1f)));
  EXPECT_EQ(plays(), 1) << "raised: the timer stands";
}

TEST_F(SideMenuTest, WithTheMenuUpNoDragStartsAndEscapeIsLeftButThePanelStillSettles) {
  GameValues::Of(game.GetEngine()).menuIsUp = true;
  const float start = Y();
  // Drag leaves the finger down, so the release is added here to end the touch before the next
  // steps.
  ASSERT_TRUE(game.Run(Drag(0.8f) + "release\nframes 1"));
  EXPECT_FLOAT_EQ(Y(), start);
  Menu().PressSideMenu();
  EXPECT_FLOAT_EQ(Y(), start) << "no tap toggle either";
  // 0.5 is past the threshold, so the panel has to go up although the menu is up. Escape, if it
  // were obeyed, would lower it again.
  PlaceAt(Menu().minPos + 0.5f);
  ASSERT_TRUE(game.Run("key escape\nwait 1"));
  EXPECT_FLOAT_EQ(Y(), Menu().maxPos);
  EXPECT_NEAR(game.Object("/Canvas/SideMenu/UpArrows").LocalRotation(), 180.0f, 0.01f);
  EXPECT_FALSE(game.Object("/Canvas/HintScreen").IsActiveSelf());
}

TEST_F(SideMenuTest, SoundFlipsFromAnyStoredValue) {
  struct Case {
    const char* stored;  // a pref set argument; "" leaves the key absent; a text reads as absent
    int after;
  };
  for (const Case c : {Case{"", 0}, Case{"1", 0}, Case{"0", 1}, Case{"7", 1}, Case{"\"on\"", 0}}) {
    SCOPED_TRACE(c.stored);
    // Each case has its own session, so the key is truly absent where nothing is set.
    Scenario level(SessionOptions{.firstScene = "3"});
    ASSERT_TRUE(level.Run(
        std::string(*c.stored != 0 ? "pref set Sound " + std::string(c.stored) + "\n" : "") + "frames 1"));
    // The icon is set when the panel is made: reload so it reads the stored value.
    level.GetEngine().LoadScene("3");
    ASSERT_TRUE(level.Run("frames 2"));
    Image& icon = level.ComponentAt<Image>("/Canvas/SideMenu/Buttons/Sound");
    // Before the press the icon shows the opposite of the expected result. A stored 7 therefore
    // shows as off, just as 0 does, while an absent key or a text shows as on.
    EXPECT_EQ(icon.Sprite(), c.after == 0 ? "SoundOn" : "SoundOff");
    level.ComponentAt<SideMenu>(kPanel).PressesSound();
    EXPECT_TRUE(level.Run("expect pref Sound " + std::to_string(c.after)));
    EXPECT_EQ(icon.Sprite(), c.after == 1 ? "SoundOn" : "SoundOff");
  }
}

TEST_F(SideMenuTest, ClosingLowersARaisedPanelAndTurnsTheButtonsBackOn) {
  SideMenu& menu = Menu();
  // This switch outranks the panel's position: the hint button stays off below even though a
  // raised panel would otherwise turn it on.
  menu.ActivateButtons(false);
  EXPECT_FALSE(ButtonOf("Sound").IsInteractable());
  PlaceAt(menu.maxPos);
  ASSERT_TRUE(game.Run("frames 1"));
  EXPECT_FALSE(ButtonOf("Hint").IsInteractable()) << "the menu's off stays off while raised";
  menu.CloseSideMenu();
  // Closing only nudges the panel 0.3 down from the top, the distance at which a let-go panel goes
  // to the other end, and the normal slide does the rest.
  EXPECT_FLOAT_EQ(Y(), menu.maxPos - 0.3f);
  for (const char* name : {"Hint", "Sound", "Menu"}) {
    EXPECT_TRUE(ButtonOf(name).IsInteractable()) << name;
  }
  ASSERT_TRUE(game.Run("wait 1"));
  EXPECT_FLOAT_EQ(Y(), menu.minPos);
  // At the lower end there must be no such nudge, which would push the panel below its range.
  menu.CloseSideMenu();
  ASSERT_TRUE(game.Run("frames 1"));
  EXPECT_FLOAT_EQ(Y(), menu.minPos) << "a lowered panel stays";
}

TEST_F(SideMenuTest, HintOpensAndClosesTheWindowLeavingThePanelWhereItIs) {
  // The hint button is off while the panel is lowered, so the clicks below need it raised first.
  PlaceAt(Menu().maxPos);
  ASSERT_TRUE(game.Run(
      "frames 2\nclick /Canvas/SideMenu/Buttons/Hint\nframes 1\nexpect active /Canvas/HintScreen true"));
  ASSERT_TRUE(
      game.Run("click /Canvas/SideMenu/Buttons/Hint\nwait 0.3\nexpect active /Canvas/HintScreen false"));
  EXPECT_FLOAT_EQ(Y(), Menu().maxPos);
  // The back key closes it and lowers the panel.
  ASSERT_TRUE(game.Run("click /Canvas/SideMenu/Buttons/Hint\nframes 1\nkey escape\nwait 1"));
  EXPECT_TRUE(game.Run("expect active /Canvas/HintScreen false"));
  EXPECT_FLOAT_EQ(Y(), Menu().minPos);
}

TEST_F(SideMenuTest, TheGoalDisablesHintAndMenuClosesTheWindowAndLeavesSound) {
  // Level 3 won by its hint; while the ball flies the window opens and the panel rises (a raised
  // panel would cover the level's spawn area, so it rises only after the shot).
  const SceneObject& marker = game.Object("/HintPos");
  const Vec2 press{marker.Position().x, marker.Position().y};
  ASSERT_TRUE(game.Run("wait 1.1\n" + support::ShotAt(support::LevelHintAngle(game.GetEngine()), press)));
  // Opened so that the goal has a window to close; closing it is what lowers the panel at the end.
  Menu().PressedHint();
  PlaceAt(Menu().maxPos);
  // Polls in steps of 0.1 s for at most 4 s, so a shot that misses fails the assertion below
  // instead of looping forever.
  for (int i = 0; i < 40 && !Menu().hasHitGoal; ++i) {
    ASSERT_TRUE(game.Run("wait 0.1"));
  }
  ASSERT_TRUE(Menu().hasHitGoal);
  EXPECT_FALSE(ButtonOf("Hint").IsInteractable());
  EXPECT_FALSE(ButtonOf("Menu").IsInteractable());
  // Sound stays usable after the goal, so the other two buttons are turned off one by one and not
  // through the whole menu.
  EXPECT_TRUE(ButtonOf("Sound").IsInteractable());
  ASSERT_TRUE(game.Run("wait 1"));
  EXPECT_FALSE(game.Object("/Canvas/HintScreen").IsActiveSelf());
  EXPECT_FLOAT_EQ(Y(), Menu().minPos) << "closing the open window lowered the panel";
  EXPECT_FALSE(ButtonOf("Hint").IsInteractable()) << "not even raised again";
}

}  // namespace
}  // namespace ink
