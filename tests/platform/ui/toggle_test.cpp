#include <gtest/gtest.h>

#include <string>

#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"
#include "scenario/scenario.hpp"

namespace ink {
namespace {

// The toggle sample: three boxes in an exclusive group whose switch-on handler writes the box's
// number into /Canvas/Chosen, a free switch, and a locked toggle.
struct ToggleSample : scenario::Scenario {
  ToggleSample() : Scenario({.sceneFile = std::string(INK_SOURCE_DATA_DIR) + "/samples/toggles.json"}) {}

  Toggle& Box(int i) { return ComponentAt<Toggle>("/Canvas/Boxes/Box" + std::to_string(i)); }
  std::string Chosen() { return ComponentAt<Text>("/Canvas/Chosen").GetText(); }
  bool CheckShown(int i) {
    return ComponentAt<Image>("/Canvas/Boxes/Box" + std::to_string(i) + "/Check").IsEnabled();
  }
};

TEST(Toggle, GroupKeepsExactlyOneOnAndRunsTheHandlerWithItsArgument) {
  ToggleSample s;
  ASSERT_TRUE(s.Run("frames 1"));
  EXPECT_TRUE(s.Box(0).IsOn());
  EXPECT_TRUE(s.CheckShown(0));
  EXPECT_FALSE(s.CheckShown(1));

  ASSERT_TRUE(s.Run("click /Canvas/Boxes/Box2\nexpect text /Canvas/Chosen \"2\""));
  EXPECT_FALSE(s.Box(0).IsOn());
  EXPECT_TRUE(s.Box(2).IsOn());
  EXPECT_TRUE(s.CheckShown(2));
  EXPECT_FALSE(s.CheckShown(0));

  // A click on the box that is on leaves it on (the group allows no "none"), and runs nothing.
  s.ComponentAt<Text>("/Canvas/Chosen").SetText("-");
  ASSERT_TRUE(s.Run("click /Canvas/Boxes/Box2"));
  EXPECT_TRUE(s.Box(2).IsOn());
  EXPECT_EQ(s.Chosen(), "-");
}

TEST(Toggle, SwitchingOnAgainRunsTheHandlerOnlyWhenAsked) {
  ToggleSample s;
  ASSERT_TRUE(s.Run("frames 1"));
  s.ComponentAt<Text>("/Canvas/Chosen").SetText("-");
  s.Box(0).SetIsOn(true);
  EXPECT_EQ(s.Chosen(), "-") << "no change: no handler";
  s.Box(0).SetIsOn(true, ToggleNotify::Always);
  EXPECT_EQ(s.Chosen(), "0");
  EXPECT_TRUE(s.Box(0).IsOn());

  // From code a toggle switches whether interactable or not, and the group follows.
  s.Box(1).SetInteractable(false);
  s.Box(1).SetIsOn(true);
  EXPECT_EQ(s.Chosen(), "1");
  EXPECT_FALSE(s.Box(0).IsOn());
}

TEST(Toggle, FreeTogglesFlipAndLockedOnesIgnoreClicks) {
  ToggleSample s;
  ASSERT_TRUE(s.Run("frames 1\nclick /Canvas/Switch\nclick /Canvas/Locked"));
  EXPECT_TRUE(s.ComponentAt<Toggle>("/Canvas/Switch").IsOn());
  EXPECT_TRUE(s.ComponentAt<Image>("/Canvas/Switch/On").IsEnabled());
  EXPECT_FALSE(s.ComponentAt<Toggle>("/Canvas/Locked").IsOn());
  ASSERT_TRUE(s.Run("click /Canvas/Switch"));
  EXPECT_FALSE(s.ComponentAt<Toggle>("/Canvas/Switch").IsOn());
  EXPECT_FALSE(s.ComponentAt<Image>("/Canvas/Switch/On").IsEnabled());
}

}  // namespace
}  // namespace ink
