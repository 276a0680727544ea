// The level solver's shots, played on one core as the solver plays them: the level rewound to its
// first press moment for every shot, beside the same grid played with a session built for each shot
// (the solver's --fresh), interleaved in every iteration so that a busy machine slows both alike.
// Every iteration checks that both give the same outcome for every shot and robustness check. Levels
// of each kind: the tutorial, moving and spinning obstacles, switches, weak ones, vanishing ones and
// all of them. The rewound shots per second are reported beside the target for one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "solver/level_search.hpp"
#include "support/game_data.hpp"

namespace ink::solver {
namespace {

constexpr double kTargetShotsPerSecond = 1500;

void BM_SolverShots(benchmark::State& state) {
  const std::string level = std::to_string(state.range(0));
  LevelPlayer player(support::kGameDataDir, level, kNarrowestScreen);
  // The grid of the solver's quick run: `--step 0.6 --angle-step 4`.
  const Grid grid(player.SpawnArea(), 0.6f, 4);
  double freshSeconds = 0;
  double rewoundSeconds = 0;
  long shots = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const Played fresh = PlayShare(player, grid, 0, 1, true);
    const auto middle = std::chrono::steady_clock::now();
    const Played rewound = PlayShare(player, grid, 0, 1, false);
    const auto end = std::chrono::steady_clock::now();
    if (rewound.outcomes != fresh.outcomes || rewound.tried != fresh.tried ||
        rewound.outcomes.size() != static_cast<std::size_t>(grid.Size())) {
      state.SkipWithError(("level " + level + ": a rewound shot ended otherwise than a fresh one").c_str());
      return;
    }
    freshSeconds += std::chrono::duration<double>(middle - start).count();
    rewoundSeconds += std::chrono::duration<double>(end - middle).count();
    shots += rewound.tried;
    state.SetIterationTime(std::chrono::duration<double>(end - middle).count());
  }
  state.counters["shots"] = static_cast<double>(shots) / static_cast<double>(state.iterations());
  state.counters["rewound_shots_per_s"] = static_cast<double>(shots) / rewoundSeconds;
  state.counters["fresh_shots_per_s"] = static_cast<double>(shots) / freshSeconds;
  state.counters["speedup"] = freshSeconds / rewoundSeconds;
  state.counters["target_shots_per_s"] = kTargetShotsPerSecond;
}
BENCHMARK(BM_SolverShots)
    ->ArgName("level")
    ->Arg(0)
    ->Arg(8)
    ->Arg(21)
    ->Arg(31)
    ->Arg(45)
    ->Arg(53)
    ->Arg(60)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ink::solver

int main(int argc, char** argv) {
  // As the solver does first thing: the heap grows only from the program break and never shrinks.
  if (ink::solver::MemoryCheckpoint::IsAvailable()) {
    ink::solver::MemoryCheckpoint::ReserveHeap(std::size_t{256} << 20);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
