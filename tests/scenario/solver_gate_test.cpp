// Every shipped level is won by its hint, played through the whole game by the driver: the press at
// the level's "HintPos" marker after the first second, the drag at the hint window's angle (the aim the
// level solver found, in degrees), the release; the level is then won and the next one loads, and
// after the last level the finale opens. It is played on the common 16:9 screen and on the narrowest
// the game supports, where the walls come closest.
#include <gtest/gtest.h>

#include <numeric>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/store/pref_store.hpp"
#include "scenario.hpp"
#include "support/game_data.hpp"
#include "support/shot_script.hpp"

namespace ink::scenario {
namespace {

std::vector<int> ShippedLevels() {
  std::vector<int> levels(static_cast<std::size_t>(support::LevelFileCount()));
  std::iota(levels.begin(), levels.end(), 0);
  return levels;
}

struct Screen {
  const char* name;
  ScreenSize size;
};
constexpr Screen kScreens[] = {{"Wide", {1080, 1920}}, {"Narrow", {1000, 2320}}};
void PrintTo(const Screen& screen, std::ostream* out) {
  *out << screen.size.width << "x" << screen.size.height;
}

class SolverGateTest : public ::testing::TestWithParam<std::tuple<int, Screen>> {
 protected:
};

TEST_P(SolverGateTest, TheLevelIsWonByItsHint) {
  const auto [level, screen] = GetParam();
  const bool isLast = level + 1 == support::LevelFileCount();
  Scenario game(SessionOptions{.screen = screen.size, .firstScene = std::to_string(level)});
  ASSERT_TRUE(game.Run("frames 1"));
  SceneObject* marker = game.GetEngine().FindPath("/HintPos");
  ASSERT_NE(marker, nullptr) << "the level has no hint";
  const Vec2 press{marker->Position().x, marker->Position().y};
  ASSERT_TRUE(game.Run("wait 1.1\n" + support::ShotAt(support::LevelHintAngle(game.GetEngine()), press)));
  // The flight (at most the solver's 12 s), the win's 4.1 s and the fade.
  const std::string next = isLast ? "GameOverScene" : std::to_string(level + 1);
  for (int step = 0; step < 40 && game.GetEngine().ActiveSceneName() != next; ++step) {
    ASSERT_TRUE(game.Run("wait 0.5"));
  }
  EXPECT_EQ(game.GetEngine().ActiveSceneName(), next);
  EXPECT_EQ(game.Driver().Session().Store().GetInt("LevelReached"), isLast ? level : level + 1);
}

INSTANTIATE_TEST_SUITE_P(Shipped, SolverGateTest,
                         ::testing::Combine(::testing::ValuesIn(ShippedLevels()),
                                            ::testing::ValuesIn(kScreens)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Screen>>& info) {
                           return "Level" + std::to_string(std::get<0>(info.param)) + "On" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace ink::scenario
