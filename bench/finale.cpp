// The finale scene against the budgets of the levels: its load (parsed and instantiated from files,
// as the scene change after the last level does) within 8 ms, and no heap allocation in a frame
// while a line is being typed. Allocations are counted by replacing the global allocation functions
// in this program.
#include <benchmark/benchmark.h>

#include <string>

#include "app/engine_systems.hpp"
#include "app/game_session.hpp"
#include "platform/data/data_library.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/text.hpp"
#include "support/allocation_counter.hpp"
#include "support/game_data.hpp"

namespace ink {
namespace {

constexpr const char* kFinale = "GameOverScene";
constexpr double kLoadTargetMs = 8;

// Cold: a new library each time, so the scene file and every prefab it uses are read and checked.
void BM_ParseAndInstantiateFinale(benchmark::State& state) {
  const Registry& registry = support::GameRegistry();
  Log log;
  log.SetEcho(false);
  auto store = PrefStore::InMemory(log);
  for (auto _ : state) {
    DataLibrary library(INK_SOURCE_DATA_DIR, registry);
    Engine engine(EngineDef{});
    InstallPlatformSystems(engine);
    engine.GetLog().SetEcho(false);
    engine.SetSceneSource(&library);
    engine.Lend(*store);
    engine.LoadSceneNow(kFinale);
    if (engine.ActiveSceneName() != kFinale || engine.FindPath("/GameOverHandler") == nullptr ||
        engine.FindPath("/GameOverPlayer") == nullptr) {
      state.SkipWithError("the finale did not load");
      break;
    }
  }
  state.counters["target_ms"] = kLoadTargetMs;
}
BENCHMARK(BM_ParseAndInstantiateFinale)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The first visit's third line (94 characters, one every 0.05 s from 7.5 s): every measured frame
// falls inside its typing, and the line grows over them.
void BM_FrameWhileTyping(benchmark::State& state) {
  GameSession session(SessionOptions{.firstScene = kFinale});
  session.GetEngine().GetLog().SetEcho(false);
  while (session.GetEngine().Time() < 7.7) {
    session.Frame();
  }
  const Text* line = session.GetEngine().FindPath("/GameOverCanvas/Dialog3")->Get<Text>();
  const std::size_t startLength = line->GetText().size();
  long long allocations = 0;
  long long frames = 0;
  for (auto _ : state) {
    support::StartCountingAllocations();
    session.Frame();
    allocations += support::StopCountingAllocations();
    ++frames;
    const std::size_t length = line->GetText().size();
    if (length == 0 || length >= 94) {
      state.SkipWithError("a frame outside the typing of the line");
      break;
    }
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["allocs_target"] = 0;
  state.counters["characters_typed"] = static_cast<double>(line->GetText().size() - startLength);
}
// 4 s of frames at 60 fps: the line's typing lasts 4.7 s.
BENCHMARK(BM_FrameWhileTyping)->Iterations(240)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ink

BENCHMARK_MAIN();
