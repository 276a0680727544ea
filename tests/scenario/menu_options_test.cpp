// The menu's strip, its slides and screen moves, the options, the reset and the back key, played
// through the driver in real levels.
#include <gtest/gtest.h>

#include <string>

#include "core/game_values.hpp"
#include "menu/menu_handler.hpp"
#include "menu/unlock_screen_holder.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "scenario.hpp"
#include "support/scratch_levels.hpp"

namespace ink::scenario {
namespace {

constexpr const char* kMenu = "/Menu/MenuCanvas/MenuHandler";
// A std::string, so that script text and child paths can be joined to it with +.
const std::string kMiddle = std::string(kMenu) + "/MiddleScreen";
constexpr const char* kOpenMenu = "click /Canvas/SideMenu/Buttons/Menu\n";
// A slide over the parent's height (1930 units on 1080 x 1920) takes 78 steps, one a frame.
constexpr const char* kPastSlide = "frames 90\n";

// A game that opens in level 3 unless told otherwise, with short ways to reach the menu's state.
struct MenuGame : Scenario {
  explicit MenuGame(SessionOptions options = {.firstScene = "3"}) : Scenario(std::move(options)) {}
  MenuHandler& Menu() { return ComponentAt<MenuHandler>(kMenu); }
  RectTransform& Rect(const std::string& path) { return ComponentAt<RectTransform>(path); }
  // The strip carries all three screens, so its position tells what is in view: (0, 0) is the
  // middle, x = -width the levels, x = +width the player screen, and y = -height means the menu is
  // down.
  Vec2 Strip() { return Rect(kMenu).AnchoredPosition(); }
  bool MenuIsUp() { return GameValues::Of(GetEngine()).menuIsUp; }
  // Returns the sprite name an option's button shows. "EdgesButton" is looked up at
  // MiddleScreen/EdgesButtonRow/EdgesButton, so each button must sit in a row named after it.
  std::string Look(const std::string& option) {
    return ComponentAt<Image>(kMiddle + "/" + option + "Row/" + option).Sprite();
  }
};

// The tolerance of 0.01 units absorbs float rounding and is far below one slide step of 25.
void ExpectVec(Vec2 actual, Vec2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
  EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

TEST(MenuSetUp, SizesTheStripAndItsScreensFromTheParent) {
  // The real canvas (1080 x 1920 units), and a parent of 300 x 500 given through the level data.
  support::ScratchLevels levels;
  // Level 3 is written again with a canvas override on its Menu prefab, which changes the parent's
  // size without touching the menu's own data.
  levels.Write(3, {.base = 3, .more = [](nlohmann::json& level) {
                     for (auto& entry : level["objects"]) {
                       // The default "" lets entries without a "prefab" key pass through; a plain
                       // lookup could not be relied on for them.
                       if (entry.value("prefab", "") == "Menu") {
                         entry["overrides"]["MenuCanvas"]["components"] =
                             nlohmann::json::parse(R"([{"type": "RectTransform", "sizeDelta": [300, 500]}])");
                       }
                     }
                   }});
  // The expected height is the parent's plus 10: 1920 gives 1930 and 500 gives 510. The width is
  // taken unchanged.
  const struct {
    const char* name;
    std::optional<std::filesystem::path> data;
    float width, height;
  } cases[] = {{"canvas", std::nullopt, 1080, 1930}, {"300 x 500", levels.Path(), 300, 510}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuGame game(c.data ? SessionOptions{.dataDir = *c.data, .firstScene = "3"}
                         : SessionOptions{.firstScene = "3"});
    ASSERT_TRUE(game.Run("frames 1"));
    EXPECT_FLOAT_EQ(game.Menu().width, c.width);
    EXPECT_FLOAT_EQ(game.Menu().height, c.height);
    // Three screens side by side plus 10 units: 3250 wide on the real canvas, 910 on the small
    // parent.
    ExpectVec(game.Rect(kMenu).SizeDelta(), {c.width * 3 + 10, c.height}, "strip size");
    ExpectVec(game.Strip(), {0, -c.height}, "strip waits below");
    // The side screens' width depends on the ratio of the menu's width to its height: 1080 / 1930
    // * 593 - 255 is about 76.8, and 300 / 510 gives about 93.8.
    const Vec2 side{c.width / c.height * 593 - 255, 100};
    // Levels lie one width to the right and the player screen one to the left, so the strip has to
    // move the opposite way to show them.
    ExpectVec(game.Rect(std::string(kMenu) + "/LevelsScreen").AnchoredPosition(), {c.width, 0}, "levels");
    ExpectVec(game.Rect(std::string(kMenu) + "/PlayerScreen").AnchoredPosition(), {-c.width, 0}, "player");
    ExpectVec(game.Rect(std::string(kMenu) + "/LevelsScreen").SizeDelta(), side, "levels size");
    ExpectVec(game.Rect(std::string(kMenu) + "/PlayerScreen").SizeDelta(), side, "player size");
    // Taking the 10 units off again gives the parent's own height, 1920 or 500.
    ExpectVec(game.Rect("/Menu/MenuCanvas/ResetScreen/ResetScreenBG").SizeDelta(), {c.width, c.height - 10},
              "reset background");
  }
  // Checks the formula used above against a number worked out by hand, so a slip in the test's own
  // expression would show.
  EXPECT_NEAR(300.0f / 510 * 593 - 255, 93.8f, 0.05f);
}

TEST(MenuSetUp, DisclaimerOnlyOnScreensTallerThanTwoPointThreeTwo) {
  // Height over width decides, and the limit itself is not enough: 700 / 300 is about 2.333 and
  // shows the text, 696 / 300 is 2.32 and does not. 927 / 400 is 2.3175, just under.
  const struct {
    ScreenSize screen;
    bool isShown;
  } cases[] = {{{300, 700}, true},
               {{300, 696}, false},
               {{400, 927}, false},
               {{1080, 1920}, false},
               {{1000, 2330}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
    MenuGame game({.screen = c.screen, .firstScene = "3"});
    ASSERT_TRUE(game.Run("frames 1"));
    const Text& text = game.ComponentAt<Text>(kMiddle + "/BadRatioText");
    // The Text component is switched, so the check reads its enabled state and not whether its
    // object is active.
    EXPECT_EQ(text.IsEnabled(), c.isShown);
  }
  MenuGame tall({.screen = {300, 700}, .firstScene = "3"});
  ASSERT_TRUE(tall.Run("frames 1"));
  // The search stops after the "2" because the separator that follows depends on the locale.
  EXPECT_NE(tall.ComponentAt<Text>(kMiddle + "/BadRatioText").GetText().find("Your ratio is <b>2"),
            std::string::npos);
  // The number: rounded to three decimals (halves to even), shortest form, the locale's separator;
  // the fixed "2,32" keeps its comma.
  EXPECT_FLOAT_EQ(MenuHandler::RoundedRatio(300, 700), 2.333f);
  // 2.3175 lies halfway between 2.317 and 2.318 and goes to the even last digit, 8.
  EXPECT_FLOAT_EQ(MenuHandler::RoundedRatio(400, 927), 2.318f);
  EXPECT_FLOAT_EQ(MenuHandler::RoundedRatio(300, 696), 2.32f);
  // The separator is passed in, so these checks do not depend on the machine's locale. Trailing
  // zeros are dropped: 2.5 becomes "2,5", not "2,500".
  EXPECT_EQ(MenuHandler::RatioText(2.333f, '.'), "2.333");
  EXPECT_EQ(MenuHandler::RatioText(2.5f, ','), "2,5");
  EXPECT_EQ(MenuHandler::BadRatioMessage(2.333f, ','),
            "<b>Disclaimer:</b> This app only supports devices with a ratio below 2,32. Your ratio is "
            "<b>2,333</b> which can lead to unintended behaviour.");
}

TEST(MenuSlide, TakeUpMenuSlidesTwentyFiveUnitsAStepAndDropsMovesMeanwhile) {
  MenuGame game;
  ASSERT_TRUE(game.Run(std::string("wait 1.2\n") + kOpenMenu));
  // The click's frame ran the first step; the levels button is pressed while it still slides.
  EXPECT_TRUE(game.MenuIsUp());
  ExpectVec(game.Strip(), {0, -1930 + 25}, "first step");
  ASSERT_TRUE(game.Run("frames 1"));
  ExpectVec(game.Strip(), {0, -1930 + 50}, "second step");
  // A move asked for during the slide must be dropped, not queued: a queued one would leave the
  // strip at x = -1080 after these 90 frames.
  ASSERT_TRUE(game.Run("click " + kMiddle + "/LevelsButton\n" + kPastSlide));
  ExpectVec(game.Strip(), {0, 0}, "ends on the middle screen");
  EXPECT_TRUE(game.Menu().isInMiddle);
  // This flag has to clear at the end of the slide, or the next click on the same button would be
  // dropped too.
  EXPECT_FALSE(game.Menu().isCurrentlyMovingMenu);
  // The side menu's buttons and the next-level button are off while the menu is up.
  ASSERT_TRUE(game.Run("dump /Canvas/SideMenu/Buttons/Menu"));
  // The newest dump event holds the object just asked for, as the first entry of its list.
  EXPECT_FALSE(game.Events("dump").back()["objects"][0]["interactable"].get<bool>());

  // The same click as before, now with the strip at rest, is obeyed.
  ASSERT_TRUE(game.Run("click " + kMiddle + "/LevelsButton\n" + kPastSlide));
  ExpectVec(game.Strip(), {-1080, 0}, "levels screen");
  ASSERT_TRUE(game.Run(std::string("click ") + kMenu + "/LevelsScreen/Frame/BackButton\n" + kPastSlide +
                       "click " + kMiddle + "/PlayButton\n"));
  // The flag drops with the click on Play, while the strip still has its way down ahead of it.
  EXPECT_FALSE(game.MenuIsUp());
  ASSERT_TRUE(game.Run(kPastSlide));
  ExpectVec(game.Strip(), {0, -1930}, "down again");
  // One entry each way: neither the dropped click nor the moves between screens may play the
  // background's animation again.
  EXPECT_EQ(game.StatesPlayed("/Menu/MenuCanvas/MenuGrayBackground"),
            (std::vector<std::string>{"PutUpGrayBackground", "PutDownGrayBackground"}));
}

// A shop's unlock screen, for the back key's order (the shops themselves live elsewhere).
class TestUnlockScreen : public UnlockScreenHolder {
 public:
  void CloseUnlockScreen() override {
    ++closed;
    // The reference may be empty, in which case the call is only counted.
    if (SceneObject* screen = unlockScreen.Get()) {
      screen->SetActive(false);
    }
  }
  int closed = 0;
};

TEST(MenuBackKey, ClosesOverlaysFirstThenReturnsToTheMiddleThenDoesNothing) {
  MenuGame game;
  ASSERT_TRUE(game.Run(std::string("wait 1.2\n") + kOpenMenu + kPastSlide));
  SceneObject& unlock = game.GetEngine().CreateObject("UnlockScreen");
  auto& shop = game.GetEngine().CreateObject("Shop").Add<TestUnlockScreen>();
  shop.unlockScreen = unlock.Ref();
  // The menu is given the shop through its base type, so closing goes through the virtual
  // CloseUnlockScreen.
  game.Menu().colorsHandler = game.Object("/Shop").GetRef<UnlockScreenHolder>();

  // On the player screen, both the reset screen and the colour unlock screen open.
  ASSERT_TRUE(
      game.Run("click " + kMiddle + "/PlayerButton\n" + kPastSlide + "click " + kMiddle + "/ResetButton\n"));
  // The reset screen is still active one frame after the key, while its closing animation plays,
  // and is gone 0.2 s later.
  ASSERT_TRUE(
      game.Run("key escape\nframes 1\nexpect active /Menu/MenuCanvas/ResetScreen true\nwait 0.2\n"
               "expect active /Menu/MenuCanvas/ResetScreen false"));
  EXPECT_EQ(shop.closed, 0) << "the reset screen closes first";
  EXPECT_EQ(game.StatesPlayed("/Menu/MenuCanvas/ResetScreen").back(), "OverlayScreenDisappearAnim");
  ASSERT_TRUE(game.Run("key escape\nframes 1"));
  EXPECT_EQ(shop.closed, 1);
  // One press closes one layer: the second press hid the unlock screen and must not also have
  // moved the strip.
  ExpectVec(game.Strip(), {1080, 0}, "still on the player screen");
  // With both overlays closed, the third press is the first that may move the strip, from x = 1080
  // back to 0.
  ASSERT_TRUE(game.Run("wait 0.2\nkey escape\n" + std::string(kPastSlide)));
  ExpectVec(game.Strip(), {0, 0}, "back in the middle");
  ASSERT_TRUE(game.Run("key escape\n" + std::string(kPastSlide)));
  ExpectVec(game.Strip(), {0, 0}, "the back key does not close the menu");
  EXPECT_TRUE(game.MenuIsUp());
}

TEST(MenuOptions, EdgesFlipTheKeyTheLookAndEveryObstacle) {
  // Level 3 has obstacles; level 0 none, where only the key and the look change.
  for (const char* level : {"3", "0"}) {
    SCOPED_TRACE(level);
    MenuGame game({.firstScene = level});
    ASSERT_TRUE(game.Run(std::string("wait 1.2\n") + kOpenMenu + kPastSlide));
    EXPECT_EQ(game.Look("EdgesButton"), "ToggleOff");
    // The key holds 1 for on and 0 for off; the second click further down stores 0 and does not
    // remove the key.
    ASSERT_TRUE(game.Run("click " + kMiddle + "/EdgesButtonRow/EdgesButton\nexpect pref Edges 1"));
    EXPECT_EQ(game.Look("EdgesButton"), "ToggleOn");
    SceneObject& obstacles = game.Object("/Obstacles");
    int edges = 0;
    for (std::size_t i = 0; i < obstacles.ChildCount(); ++i) {
      // Children without an "Edge" are passed over, which is why the edges found are counted.
      if (SceneObject* edge = obstacles.Child(i)->FindChild("Edge")) {
        EXPECT_TRUE(edge->IsActiveInHierarchy()) << edge->Path();
        ++edges;
      }
    }
    // Without this count the loop could pass by finding nothing: level 3 must have at least one
    // edge and level 0 none.
    EXPECT_EQ(edges > 0, std::string(level) == "3");
    ASSERT_TRUE(game.Run("click " + kMiddle + "/EdgesButtonRow/EdgesButton\nexpect pref Edges 0"));
    EXPECT_EQ(game.Look("EdgesButton"), "ToggleOff");
  }
}

TEST(MenuOptions, ReverseAimAndVibrationGoThroughTheBall) {
  MenuGame game;
  ASSERT_TRUE(game.Run(std::string("wait 1.2\n") + kOpenMenu + kPastSlide + "click " + kMiddle +
                       "/ReverseAimButtonRow/ReverseAimButton\nclick " + kMiddle +
                       "/VibrateButtonRow/VibrateButton\nexpect pref ReverseAim 1\nexpect pref Vibrate 1"));
  EXPECT_EQ(game.Look("ReverseAimButton"), "ToggleOn");
  EXPECT_EQ(game.Look("VibrateButton"), "ToggleOn");
}

TEST(MenuOptions, LooksShowTheStoredStateFromTheFirstFrameAndOnlyOneMeansOn) {
  MenuGame game;
  // Values a switch would not write itself: 7 and -1 are both non-zero, yet must show as off, so
  // the look has to compare with 1 and not merely test for non-zero.
  ASSERT_TRUE(game.Run("pref set Edges 1\npref set ReverseAim 7\npref set Vibrate -1"));
  // The menu's first frame is what is tested, so the scene is loaded again after the keys are
  // stored.
  game.GetEngine().LoadSceneNow("3");
  ASSERT_TRUE(game.Run("frames 1"));
  EXPECT_EQ(game.Look("EdgesButton"), "ToggleOn");
  EXPECT_EQ(game.Look("ReverseAimButton"), "ToggleOff") << "a stored 7 shows as off";
  EXPECT_EQ(game.Look("VibrateButton"), "ToggleOff");
}

TEST(MenuReset, KeepsOnlyTheSoundAndRestartsAtLevelOne) {
  // A reset writes the sound key in both cases: 1 if it was never stored, and a stored 0 stays 0.
  const struct {
    const char* name;
    const char* soundSetUp;
    int soundAfter;
  } cases[] = {{"sound never touched", "", 1}, {"sound off", "pref set Sound 0\n", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuGame game;
    // Fills keys of several kinds before the reset, so that the checks below can tell removed keys
    // from kept ones.
    ASSERT_TRUE(game.Run(std::string(c.soundSetUp) +
                         "pref set Coins 500\npref set LevelReached 7\npref set Edges 1\npref set "
                         "PlayerColor 3\nwait 1.2\n" +
                         kOpenMenu + kPastSlide + "click " + kMiddle + "/ResetButton\nframes 2\nclick " +
                         "/Menu/MenuCanvas/ResetScreen/Panel/YesButton\n"));
    // The keys are checked straight after the click, before the wait for the new scene, so the
    // reset must have stored them by then. LevelReached is not left absent but set to 1.
    ASSERT_TRUE(
        game.Run("expect pref Coins absent\nexpect pref Edges absent\nexpect pref PlayerColor "
                 "absent\nexpect pref LevelReached 1\nexpect pref Sound " +
                 std::to_string(c.soundAfter) + "\nwait 1.5\nexpect scene 1\nframes 1"));
    // The new scene's menu shows every option off, and is down again.
    EXPECT_EQ(game.Look("EdgesButton"), "ToggleOff");
    EXPECT_FALSE(game.MenuIsUp());
  }
}

// The screen outlives the click by a frame and is hidden within 0.2 s. LevelReached staying absent
// shows that nothing was reset, since a reset would have stored 1.
TEST(MenuReset, CancelHidesTheScreenWithItsAnimation) {
  MenuGame game;
  ASSERT_TRUE(game.Run(std::string("wait 1.2\n") + kOpenMenu + kPastSlide + "click " + kMiddle +
                       "/ResetButton\nframes 2\nexpect active /Menu/MenuCanvas/ResetScreen true\n"
                       "click /Menu/MenuCanvas/ResetScreen/Panel/NoButton\nframes 1\n"
                       "expect active /Menu/MenuCanvas/ResetScreen true\nwait 0.2\n"
                       "expect active /Menu/MenuCanvas/ResetScreen false\nexpect pref LevelReached absent"));
}

}  // namespace
}  // namespace ink::scenario
