// Parse and instantiate a level scene with its prefabs, from files, as a scene change does.
#include <benchmark/benchmark.h>

#include "app/engine_systems.hpp"
#include "platform/data/data_library.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"
#include "support/game_data.hpp"

namespace ink {
namespace {

// Cold: a new library each time, so the level file and every prefab it uses are read and checked.
void BM_ParseAndInstantiateLevel(benchmark::State& state) {
  const Registry& registry = support::GameRegistry();
  Log log;
  log.SetEcho(false);
  auto store = PrefStore::InMemory(log);
  const std::string scene = std::to_string(state.range(0));
  for (auto _ : state) {
    DataLibrary library(INK_SOURCE_DATA_DIR, registry);
    Engine engine(EngineDef{});
    InstallPlatformSystems(engine);
    engine.GetLog().SetEcho(false);
    engine.SetSceneSource(&library);
    engine.Lend(*store);
    engine.LoadSceneNow(scene);
    benchmark::DoNotOptimize(engine.Roots().size());
  }
}
BENCHMARK(BM_ParseAndInstantiateLevel)
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Warm: the definitions are cached, as on a second visit of a level.
void BM_InstantiateCachedLevel(benchmark::State& state) {
  const Registry& registry = support::GameRegistry();
  Log log;
  log.SetEcho(false);
  auto store = PrefStore::InMemory(log);
  DataLibrary library(INK_SOURCE_DATA_DIR, registry);
  Engine engine(EngineDef{});
  InstallPlatformSystems(engine);
  engine.GetLog().SetEcho(false);
  engine.SetSceneSource(&library);
  engine.Lend(*store);
  for (auto _ : state) {
    engine.LoadSceneNow("0");
    benchmark::DoNotOptimize(engine.Roots().size());
  }
}
BENCHMARK(BM_InstantiateCachedLevel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ink

BENCHMARK_MAIN();
