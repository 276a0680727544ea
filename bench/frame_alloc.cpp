// Heap allocations in a steady-state frame of a level: the ball flying and bouncing, nothing being
// created. Counted by replacing the global allocation functions in this program.
#include <benchmark/benchmark.h>

#include "app/game_session.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "support/allocation_counter.hpp"

namespace ink {
namespace {

// Level 0, the ball shot into the field and bouncing; then frames are measured.
void BM_SteadyStateFrame(benchmark::State& state) {
  GameSession session(SessionOptions{.firstScene = "0"});
  session.GetEngine().GetLog().SetEcho(false);
  for (int i = 0; i < 80; ++i) {  // past the first second: the ball accepts presses
    session.Frame();
  }
  Input& input = session.GetEngine().Get<Input>();
  const Camera& camera = *session.GetEngine().MainCamera();
  const auto press = [&](Vec2 world, bool down) {
    const Vec2 px = camera.WorldToScreen(world);
    down ? input.FeedPointerDown(px) : input.FeedPointerMove(px);
    session.Frame();
  };
  const Vec2 spawn = session.GetEngine().Find("SpawnArea")->Position().xy();
  press(spawn, true);
  press(spawn + Vec2{0.7f, 1.3f}, false);
  input.FeedPointerUp();
  session.Frame();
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
