// The level text strip: its width on any screen, the number, and level 9's one-time unlock text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/render/camera.hpp"
#include "platform/ui/rect_transform.hpp"
#include "scenario/scenario.hpp"

namespace ink {
namespace {

using scenario::Scenario;

constexpr const char* kStrip = "/LevelTexts/LevelText";

TEST(LevelTexts, TheStripSpansTheScreenOnEveryAspectAndKeepsItsHeight) {
  // A 9:16 portrait screen, a taller and narrower one, and a landscape one; the width the camera
  // sees differs between them, and the strip has to follow it.
  for (const ScreenSize screen : {ScreenSize{1080, 1920}, ScreenSize{1000, 2320}, ScreenSize{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    Scenario game(SessionOptions{.screen = screen, .firstScene = "4"});
    ASSERT_TRUE(game.Run("frames 2\nexpect text /LevelTexts/LevelText/LevelNr \"4\""));
    const RectTransform& rect = game.ComponentAt<RectTransform>(kStrip);
    const float visibleWidth = game.GetEngine().MainCamera()->VisibleWidth();
    EXPECT_NEAR(rect.WorldRect().Size().x, visibleWidth, 1e-3f);
    EXPECT_FLOAT_EQ(rect.SizeDelta().y, 120) << "the height stays";
    EXPECT_FLOAT_EQ(rect.AnchoredPosition().y, 5.2f);
    EXPECT_EQ(game.StatesPlayed(kStrip).front(), "ShowLevelNrAnim");
  }
}

// Level 9 shows the unlock text 5 s in, once, only while it is the furthest level.
TEST(LevelTexts, LevelNineUnlockTextIsTiedToItsKey) {
  struct Case {
    const char* name;
    // Script lines that each end in a line break, so that another command can be appended
    // directly.
    std::string prefs;
    bool plays;
  };
  for (const Case& c :
       {Case{"first visit", "pref set LevelReached 9\n", true},
        Case{"replayed after level 10", "pref set LevelReached 10\n", false},
        Case{"already shown", "pref set LevelReached 9\npref set UnlockColorText 1\n", false}}) {
    SCOPED_TRACE(c.name);
    // Starts on level 8 so that the keys are in place before level 9 loads.
    Scenario game(SessionOptions{.firstScene = "8"});
    ASSERT_TRUE(game.Run(c.prefs + "frames 1"));
    game.GetEngine().LoadScene("9");
    // 4.9 s here and 0.2 s further down put one check on each side of the 5 s mark.
    ASSERT_TRUE(game.Run("wait 4.9"));
    // Read from the case's own script: a key set there must still be 1, otherwise it must be
    // absent.
    const bool wasShown = c.prefs.find("UnlockColorText") != std::string::npos;
    EXPECT_TRUE(game.Run(std::string("expect pref UnlockColorText ") + (wasShown ? "1" : "absent")))
        << "nothing is written before the 5 s";
    ASSERT_TRUE(game.Run("wait 0.2"));
    const std::vector<std::string> states = game.StatesPlayed(kStrip);
    // Searches all the states played, since the strip plays its level number animation first.
    const bool played = std::find(states.begin(), states.end(), "ShowUnlockedColorTextAnim") != states.end();
    EXPECT_EQ(played, c.plays);
    if (c.plays) {
      EXPECT_TRUE(
          game.Run("expect pref UnlockColorText 1\nexpect active /LevelTexts/LevelText/UnlockText true"));
    }
  }
}

TEST(LevelTexts, LeavingLevelNineWithinFiveSecondsKeepsTheTextForTheNextVisit) {
  Scenario game(SessionOptions{.firstScene = "8"});
  ASSERT_TRUE(game.Run("pref set LevelReached 9\nframes 1"));
  game.GetEngine().LoadScene("9");
  ASSERT_TRUE(game.Run("wait 3"));
  game.GetEngine().LoadScene("8");
  // By now 6 s have passed since level 9 was first loaded, so a timer that outlived its level
  // would have written the key.
  ASSERT_TRUE(game.Run("wait 3\nexpect pref UnlockColorText absent"));
  game.GetEngine().LoadScene("9");
  // The new visit counts its own 5 s from the start; the 3 s of the first visit are not carried
  // over.
  ASSERT_TRUE(game.Run("wait 5.1\nexpect pref UnlockColorText 1"));
}

}  // namespace
}  // namespace ink
