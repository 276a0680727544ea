// The level select in games of the shipped 30 levels and of 150 (copies of level 1 past the real
// ones): the buttons, their locks and tints, the current level's animation, the scroll bar's value
// and the clicks.
#include <gtest/gtest.h>

#include <string>

#include "core/game_values.hpp"
#include "menu/level_select.hpp"
#include "platform/anim/animator.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/text.hpp"
#include "scenario.hpp"
#include "support/files.hpp"
#include "support/game_data.hpp"
#include "support/scratch_levels.hpp"

namespace ink::scenario {
namespace {

constexpr const char* kMenu = "/Menu/MenuCanvas/MenuHandler";
// The buttons are direct children of this object in level order, so child i belongs to level i.
// Appending "/Level9" gives the path that a click on one button needs.
constexpr const char* kButtons = "/Menu/MenuCanvas/MenuHandler/LevelsScreen/Frame/LevelScroll/LevelButtons";
constexpr const char* kBar = "/Menu/MenuCanvas/MenuHandler/LevelsScreen/Frame/LevelScrollbar";

// A game opened at the scene named by `level`. With `isMany` it reads the data directory of the
// 150-level set; otherwise the session's default data directory stands.
struct LevelGame : Scenario {
  explicit LevelGame(const std::string& level, bool isMany = false)
      : Scenario(isMany ? SessionOptions{.dataDir = support::ManyLevels().Path(), .firstScene = level}
                        : SessionOptions{.firstScene = level}) {}
  // The child is dereferenced unchecked, so callers keep i below the number of buttons.
  SceneObject& LevelButton(int i) { return *Object(kButtons).Child(static_cast<std::size_t>(i)); }
  bool IsEnabled(int i) { return LevelButton(i).Get<Button>()->IsInteractable(); }
  Color NumberColor(int i) { return LevelButton(i).Child(0)->Get<Text>()->color; }
  Color Tint(int i) { return LevelButton(i).Get<Image>()->GetColor(); }
  float BarValue() { return ComponentAt<Scrollbar>(kBar).Value(); }
};

// Passes if either test holds. The channel-by-channel one allows under 1e-6, enough for tints
// computed from fractions such as 160 / 255.
bool Near(Color p, Color q) {
  return Color::Approx(p, q) || (std::abs(p.r - q.r) < 1e-6f && std::abs(p.g - q.g) < 1e-6f &&
                                 std::abs(p.b - q.b) < 1e-6f && std::abs(p.a - q.a) < 1e-6f);
}

TEST(LevelSelect, OneButtonPerLevelLockedPastLevelReached) {
  // LevelReached is the last open level itself: a stored 5 leaves buttons 0 to 5 open and 6 is the
  // first locked one. With nothing stored, button 0 alone is open.
  const struct {
    const char* name;
    const char* store;
    int lastOpen;
  } cases[] = {{"nothing stored", "", 0}, {"LevelReached 5", "pref set LevelReached 5\n", 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LevelGame game("0");
    ASSERT_TRUE(game.Run(c.store));
    // The key is stored while a scene is already running, so the scene is loaded again to build
    // its buttons from the stored value.
    game.GetEngine().LoadSceneNow("0");
    ASSERT_TRUE(game.Run("frames 1"));
    const int levels = support::LevelFileCount();  // the scenes but the boot and the finale
    ASSERT_EQ(game.Object(kButtons).ChildCount(), static_cast<std::size_t>(levels));
    for (int i = 0; i < levels; ++i) {
      EXPECT_EQ(game.LevelButton(i).Child(0)->Get<Text>()->GetText(), std::to_string(i));
      EXPECT_EQ(game.IsEnabled(i), i <= c.lastOpen) << i;
      const Color number = game.NumberColor(i);
      // The macro takes two comparisons here, `number.a < 0.5f` and `i > c.lastOpen`: a number is
      // faint exactly when its level is locked.
      EXPECT_EQ(number.a<0.5f, i> c.lastOpen) << i;
    }
    // The first locked button, 1 or 6 in these cases, pins the exact faint look: black at 0.3
    // alpha.
    EXPECT_TRUE(Near(game.NumberColor(c.lastOpen + 1), Color{0, 0, 0, 0.3f}));
  }
}

TEST(LevelSelect, TheCurrentLevelsButtonAnimatesAndNoOtherDoes) {
  LevelGame game("12");
  ASSERT_TRUE(game.Run("frames 1"));
  for (int i = 0; i < 30; ++i) {
    // The component itself must be missing from the other buttons; an idle Animator on one of them
    // would fail.
    const Animator* animator = game.LevelButton(i).Get<Animator>();
    EXPECT_EQ(animator != nullptr, i == 12) << i;
  }
  EXPECT_EQ(game.LevelButton(12).Get<Animator>()->CurrentState(), "CurrentLevel");
}

TEST(LevelSelect, ScrollBarShowsTheCurrentLevelAFifthOfASecondAfterSetUp) {
  // Between the ends the value is 1 - level / 150, so 75 gives 0.5 and 20 about 0.867. Levels up
  // to 19 stay at the top (1) and those from 131 on at the bottom (0); the cases sit on both sides
  // of each limit.
  const struct {
    const char* level;
    float value;
  } cases[] = {{"12", 1},  {"19", 1}, {"20", 1 - 20 / 150.0f}, {"75", 0.5f}, {"130", 1 - 130 / 150.0f},
               {"131", 0}, {"149", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    LevelGame game(c.level, true);
    ASSERT_TRUE(game.Run("frames 1"));
    EXPECT_EQ(game.Object(kButtons).ChildCount(), static_cast<std::size_t>(support::kManyLevels));
    // About 0.15 s after the first frame the bar must still be at 1, and 0.1 s later it must have
    // moved, which brackets the 0.2 s delay. For levels 12 and 19 both checks expect 1.
    ASSERT_TRUE(game.Run("wait 0.15"));
    EXPECT_FLOAT_EQ(game.BarValue(), 1) << "not yet";
    ASSERT_TRUE(game.Run("wait 0.1"));
    EXPECT_NEAR(game.BarValue(), c.value, 1e-5f);
    EXPECT_NEAR(game.ComponentAt<ScrollView>(std::string(kMenu) + "/LevelsScreen/Frame/LevelScroll")
                    .NormalizedPosition(),
                c.value, 1e-4f)
        << "the list follows its bar";
  }
  // 130 is the last level with a proportional value, about 0.133; one level more drops to 0.
  EXPECT_FLOAT_EQ(LevelSelect::ScrollValueFor(130), 1 - 130 / 150.0f);
}

// LevelReached 146 puts the lock's edge inside the light-red range: 145 and 146 are open, 147 is
// locked, and all three must have the same tint.
TEST(LevelSelect, LevelsFrom145AreRedWhetherOpenOrNot) {
  LevelGame game("3", true);
  ASSERT_TRUE(game.Run("pref set LevelReached 146"));
  game.GetEngine().LoadSceneNow("3");
  ASSERT_TRUE(game.Run("frames 1"));
  // Button 0 serves as the reference for an ordinary tint, so the test does not depend on what
  // that colour is.
  const Color plain = game.Tint(0);
  const Color light{1, 160 / 255.0f, 160 / 255.0f, 1}, deep{1, 40 / 255.0f, 40 / 255.0f, 1};
  EXPECT_TRUE(Near(game.Tint(144), plain));
  for (int i : {145, 146, 147}) {
    EXPECT_TRUE(Near(game.Tint(i), light)) << i;
  }
  for (int i : {148, 149}) {
    EXPECT_TRUE(Near(game.Tint(i), deep)) << i;
  }
  EXPECT_TRUE(game.IsEnabled(146));
  EXPECT_FALSE(game.IsEnabled(147));
  EXPECT_TRUE(Near(game.NumberColor(149), Color{0, 0, 0, 0.3f})) << "a locked deep-red button";
}

TEST(LevelSelect, AnOpenButtonFadesToItsLevelAndALockedOneDoesNothing) {
  LevelGame game("3");
  ASSERT_TRUE(game.Run("pref set LevelReached 5"));
  game.GetEngine().LoadSceneNow("3");
  // Raises the menu, gives the slide 90 frames to finish, then moves to the levels screen. A
  // button there has to be in view before it can be clicked.
  const std::string open = "click /Canvas/SideMenu/Buttons/Menu\nframes 90\nclick " + std::string(kMenu) +
                           "/MiddleScreen/LevelsButton\nframes 60\n";
  ASSERT_TRUE(game.Run("wait 1.2\n" + open));
  // A locked button: the press finds nothing to click.
  ASSERT_TRUE(game.Run("click " + std::string(kButtons) + "/Level9\nwait 1\nexpect scene 3"));
  EXPECT_TRUE(GameValues::Of(game.GetEngine()).menuIsUp);
  // A drag that starts on an open button scrolls the list and clicks nothing.
  const Vec2 at =
      game.GetEngine().MainCamera()->WorldToScreen(game.LevelButton(4).Get<RectTransform>()->WorldCenter());
  const std::string px = std::to_string(at.x) + " ";
  // The drag keeps its x and moves 60 pixels in y. The second of waiting matters: a real click
  // reaches its level within that time, as the end of this test shows, so a wrong one would be
  // seen here.
  ASSERT_TRUE(game.Run("press-px " + px + std::to_string(at.y) + "\nmove-px " + px +
                       std::to_string(at.y - 60) + "\nrelease\nwait 1\nexpect scene 3"));
  EXPECT_TRUE(GameValues::Of(game.GetEngine()).menuIsUp);
  ASSERT_TRUE(game.Run("click " + std::string(kButtons) + "/Level4"));
  EXPECT_FALSE(GameValues::Of(game.GetEngine()).menuIsUp) << "cleared at once";
  // The old scene is still active right after the click although the menu flag has dropped; level
  // 4 takes over within the next second.
  ASSERT_TRUE(game.Run("expect scene 3\nwait 1\nexpect scene 4"));
}

TEST(LevelSelect, ATemplateWithoutItsPartsIsReportedAndMakesNoButtons) {
  support::ScratchLevels levels;
  levels.Write(3, {.base = 3});
  // A template without the number text on its child 0.
  std::filesystem::path prefab = levels.Path() / "prefabs" / "LevelButton.json";
  // The root keeps its Button and Image, so the missing Text alone must be enough to reject the
  // template.
  support::WriteFile(prefab, R"({"name": "LevelButton", "components": [{"type": "RectTransform"},
    {"type": "Image", "sprite": "RoundedBox"}, {"type": "Button"}]})");
  // A plain Scenario, because LevelGame can choose only between two fixed data sets and not this
  // scratch directory.
  Scenario game({.dataDir = levels.Path(), .firstScene = "3"});
  ASSERT_TRUE(game.Run("frames 2"));
  EXPECT_EQ(game.Object(kButtons).ChildCount(), 0u);
  EXPECT_TRUE(game.HasLog(
      "the levelButton template needs a Button and an Image on its root and a Text on its child 0"));
}

}  // namespace
}  // namespace ink::scenario
