// Every shipped level is won by its hint, played through the whole game by the driver: the press at
// the level's "HintPos" marker after the first second, the drag at the marker's rotation (the aim the
// level solver found, in degrees), the release; the level is then won and the next one loads, and
// after the last level the finale opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/game_values.hpp"
#include "platform/store/pref_store.hpp"
#include "scenario.hpp"

namespace ink::scenario {
namespace {

const std::filesystem::path kLevels = std::filesystem::path(INK_SOURCE_DATA_DIR) / "scenes/levels";

std::vector<int> ShippedLevels() {
  std::vector<int> levels;
  for (int n = 0; std::filesystem::exists(kLevels / (std::to_string(n) + ".json")); ++n) {
    levels.push_back(n);
  }
  return levels;
}

class SolverGateTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { GameValues::ResetForNewRun(); }
};

TEST_P(SolverGateTest, TheLevelIsWonByItsHint) {
  const int level = GetParam();
  const bool isLast = !std::filesystem::exists(kLevels / (std::to_string(level + 1) + ".json"));
  Scenario game(SessionOptions{.firstScene = std::to_string(level)});
  ASSERT_TRUE(game.Run("frames 1"));
  SceneObject* marker = game.GetEngine().FindPath("/HintPos");
  ASSERT_NE(marker, nullptr) << "the level has no hint";
  const Vec2 press{marker->Position().x, marker->Position().y};
  ASSERT_TRUE(game.Run("wait 1.1\npress " + std::to_string(press.x) + " " + std::to_string(press.y) +
                       "\nframes 1\n" + MoveAt(press, marker->LocalRotation()) + "release\nframes 1"));
  // The flight (at most the solver's 12 s), the win's 4.1 s and the fade.
  const std::string next = isLast ? "GameOverScene" : std::to_string(level + 1);
  for (int step = 0; step < 40 && game.GetEngine().ActiveSceneName() != next; ++step) {
    ASSERT_TRUE(game.Run("wait 0.5"));
  }
  EXPECT_EQ(game.GetEngine().ActiveSceneName(), next);
  EXPECT_EQ(game.Driver().Session().Store().GetInt("LevelReached"), isLast ? level : level + 1);
}

INSTANTIATE_TEST_SUITE_P(Shipped, SolverGateTest, ::testing::ValuesIn(ShippedLevels()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace ink::scenario
