// Heap allocations in a frame of play: level 1 with the ball in flight in every measured frame
// (asserted), bouncing between four bars so that no wall ends the shot, the whole frame counted:
// update, physics, the draw list built and submitted offscreen. Allocations are counted at operator
// new, malloc, calloc and realloc, by replacing them in this program; the GL driver's own (and its
// threads') are reported apart from the game's.
//
// Frames in which the game makes or removes objects (a contact paints splats) allocate by nature:
// they are counted apart. The target is 0 of the game's allocations in every other frame.
#include <benchmark/benchmark.h>

#include "busy_level.hpp"
#include "support/allocation_counter.hpp"

namespace ink::bench {
namespace {

void BM_FlyingFrame(benchmark::State& state) {
  BusyLevel level(0, Play::Flying);
  if (level.View() == nullptr) {
    state.SkipWithError(("no GL context: " + level.GlFailure()).c_str());
    return;
  }
  support::AllocationCounts steady;
  long long steadyFrames = 0, changingFrames = 0, changingGame = 0;
  for (auto _ : state) {
    const std::size_t objects = ObjectCount(level.GetEngine());
    support::StartCountingAllocations();
    level.Frame();
    const support::AllocationCounts frame = support::StopCountingAllocationsByOwner();
    if (!level.Holds(state)) {
      return;
    }
    if (ObjectCount(level.GetEngine()) != objects) {
      ++changingFrames;
      changingGame += frame.game;
      continue;
    }
    ++steadyFrames;
    steady.game += frame.game;
    steady.driver += frame.driver;
    steady.otherThreads += frame.otherThreads;
  }
  const auto per = [](long long count, long long frames) {
    return frames > 0 ? static_cast<double>(count) / static_cast<double>(frames) : 0.0;
  };
  state.counters["steady_frames"] = static_cast<double>(steadyFrames);
  state.counters["game_allocs_per_frame"] = per(steady.game, steadyFrames);
  state.counters["target_game_allocs"] = 0;
  state.counters["driver_allocs_per_frame"] = per(steady.driver, steadyFrames);
  state.counters["driver_thread_allocs_per_frame"] = per(steady.otherThreads, steadyFrames);
  state.counters["painting_frames"] = static_cast<double>(changingFrames);
  state.counters["painting_game_allocs_per_frame"] = per(changingGame, changingFrames);
}
BENCHMARK(BM_FlyingFrame)->Unit(benchmark::kMicrosecond)->Iterations(1200);

}  // namespace
}  // namespace ink::bench

BENCHMARK_MAIN();
