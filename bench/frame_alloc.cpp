// Heap allocations in a steady-state frame of a level: the ball flying and bouncing, nothing being
// created. Counted by replacing the global allocation functions in this program.
#include <benchmark/benchmark.h>

#include "app/game_session.hpp"
#include "support/allocation_counter.hpp"
#include "support/ball_flight.hpp"

namespace ink {
namespace {

// Level 0, the ball shot into the field and bouncing; then frames are measured.
void BM_SteadyStateFrame(benchmark::State& state) {
  GameSession session(SessionOptions{.firstScene = "0"});
  session.GetEngine().GetLog().SetEcho(false);
  for (int i = 0; i < 80; ++i) {  // past the first second: the ball accepts presses
    session.Frame();
  }
  support::AimFromSpawnArea(session, {0.7f, 1.3f});
  support::Release(session);
  for (int i = 0; i < 600; ++i) {  // let the trail fill and the first bounces happen
    session.Frame();
  }
  long long allocations = 0;
  long long frames = 0;
  for (auto _ : state) {
    support::StartCountingAllocations();
    session.Frame();
    allocations += support::StopCountingAllocations();
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["allocs_total"] = static_cast<double>(allocations);
}
BENCHMARK(BM_SteadyStateFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ink

BENCHMARK_MAIN();
