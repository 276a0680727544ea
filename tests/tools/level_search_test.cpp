// The level solver plays every shot on the level rewound to its first press moment; each must end
// as it ends in a session built for it alone, on levels whose obstacles move, switch, weaken and
// vanish (motion levels also fire late, from a rewound moment too). The whole outcome of every grid
// shot and its robustness checks is compared, not only the totals.
#include "solver/level_search.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/game_data.hpp"

namespace ink::solver {
namespace {

struct Case {
  const char* name;
  int level;
  bool hasMotion;
};
constexpr Case kCases[] = {
    {"Moving", 8, true},
    {"Switching", 31, false},
    {"DisappearingAndWeak", 53, false},
};
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class LevelSearchTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!MemoryCheckpoint::IsAvailable()) {
      GTEST_SKIP() << "the checkpoint cannot copy this build's allocator: every shot is fresh";
    }
    std::size_t threads = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
      ++threads;
    }
    if (threads != 1) {
      GTEST_SKIP() << "the checkpoint needs the process's only thread";
    }
    MemoryCheckpoint::ReserveHeap(std::size_t{256} << 20);
  }
};

TEST_P(LevelSearchTest, RewoundShotsEndAsInFreshSessions) {
  const Case& c = GetParam();
  LevelPlayer player(support::kGameDataDir, std::to_string(c.level), kNarrowestScreen);
  EXPECT_EQ(player.HasMotion(), c.hasMotion);
  const Grid grid(player.SpawnArea(), 0.6f, 4);
  const Played fresh = PlayShare(player, grid, 0, 1, true);
  const Played rewound = PlayShare(player, grid, 0, 1, false);
  ASSERT_EQ(fresh.outcomes.size(), static_cast<std::size_t>(grid.Size()));
  // Winners, so that their robustness checks (and on a motion level the late presses) were played.
  ASSERT_GT(std::count(fresh.outcomes.begin(), fresh.outcomes.end(), kRobust), 0);
  EXPECT_EQ(rewound.outcomes, fresh.outcomes);
  EXPECT_EQ(rewound.tried, fresh.tried);
  // A second pass over a share, in another order of shots, ends the same again.
  const Played again = PlayShare(player, grid, 1, 3, false);
  std::string expected;
  for (std::size_t k = 1; k < fresh.outcomes.size(); k += 3) {
    expected += fresh.outcomes[k];
  }
  EXPECT_EQ(again.outcomes, expected);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelSearchTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace ink::solver
