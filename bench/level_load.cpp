// A level change as the game makes it: the previous scene torn down, the next level's file and the
// prefabs it uses read and checked (its first visit: the session is new), its objects made, its
// animation controllers resolved, and its first frame run. Every level, each after the one before it
// (level 0 after the finale, as the finale returns to the levels); the worst level is reported
// beside the target of one 60 Hz frame, so that the change hides inside the fade.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/game_session.hpp"
#include "support/game_data.hpp"

namespace ink {
namespace {

constexpr double kTargetMs = 1000.0 / 60;

void BM_LevelChange(benchmark::State& state) {
  const int levels = support::LevelFileCount();
  std::vector<std::vector<double>> seconds(static_cast<std::size_t>(levels));
  for (auto _ : state) {
    double total = 0;
    for (int level = 0; level < levels; ++level) {
      GameSession session(SessionOptions{
          .firstScene = level == 0 ? "GameOverScene" : std::to_string(level - 1), .hasSoundOutput = false});
      session.GetEngine().GetLog().SetEcho(false);
      session.Frame();
      const auto start = std::chrono::steady_clock::now();
      session.GetEngine().LoadSceneNow(std::to_string(level));
      session.Frame();
      const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (session.GetEngine().ActiveSceneName() != std::to_string(level)) {
        state.SkipWithError(("level " + std::to_string(level) + " did not load").c_str());
        return;
      }
      seconds[static_cast<std::size_t>(level)].push_back(elapsed);
      total += elapsed;
    }
    state.SetIterationTime(total);
  }
  double worst = 0, sum = 0;
  int worstLevel = 0;
  for (int level = 0; level < levels; ++level) {
    std::vector<double>& times = seconds[static_cast<std::size_t>(level)];
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? 0 : times[times.size() / 2];
    sum += median;
    if (median > worst) {
      worst = median, worstLevel = level;
    }
  }
  state.counters["levels"] = levels;
  state.counters["mean_ms"] = sum / std::max(levels, 1) * 1000;
  state.counters["worst_ms"] = worst * 1000;
  state.counters["worst_level"] = worstLevel;
  state.counters["target_worst_ms"] = kTargetMs;
}
BENCHMARK(BM_LevelChange)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ink

BENCHMARK_MAIN();
