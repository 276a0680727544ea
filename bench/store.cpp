// The preference store: committed write latency and read latency on a file in the temporary folder.
//
//   bench_store --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//   bench_store --durability-trials=5000    (SIGKILL durability run instead of the benchmarks)
//
// Write times are wall-clock: they are dominated by the fsync each committed write waits for.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/store/pref_store.hpp"
#include "support/files.hpp"
#include "support/store_kill_trial.hpp"
#include "support/trace_recorder.hpp"

namespace ink {
namespace {

using support::RecordedLog;
using support::ScratchDir;

// Every iteration writes a larger number than the last, so a write never repeats the value already
// stored. Creating the folder and opening the store happen before the loop and are not timed.
void BM_SetInt(benchmark::State& state) {
  ScratchDir dir("bench-store");
  RecordedLog log;
  auto store = PrefStore::Open(dir.Path() / "progress.db", log.log);
  int value = 0;
  for (auto _ : state) {
    store->SetInt("Coins", ++value);
  }
  // Checked after the timing loop, since a failure can show up during any write. A run that logged
  // a problem is reported as an error, so its times are not taken for the cost of writing to disk.
  if (!store->IsPersistent() || !log.problems.empty()) {
    state.SkipWithError("the store did not write to disk");
  }
}
BENCHMARK(BM_SetInt)->UseRealTime();

void BM_SetString(benchmark::State& state) {
  ScratchDir dir("bench-store");
  RecordedLog log;
  auto store = PrefStore::Open(dir.Path() / "progress.db", log.log);
  bool isOdd = false;
  for (auto _ : state) {
    // The flag flips before it is read, so the writes go "11000000", "10000001", "11000000" and so
    // on, and neighbouring writes always differ.
    store->SetString("LockedColors", (isOdd = !isOdd) ? "11000000" : "10000001");
  }
  if (!store->IsPersistent() || !log.problems.empty()) {
    state.SkipWithError("the store did not write to disk");
  }
}
BENCHMARK(BM_SetString)->UseRealTime();

// A read among the game's fifteen keys.
void BM_GetInt(benchmark::State& state) {
  ScratchDir dir("bench-store");
  RecordedLog log;
  auto store = PrefStore::Open(dir.Path() / "progress.db", log.log);
  // Thirteen integer keys here and two string keys below make up the fifteen; Coins must be among
  // them, as it is the key the loop reads.
  for (const char* key :
       {"LevelReached", "Coins", "PlayerColor", "PlayerTrail", "ReverseAim", "Vibrate", "Edges", "Sound",
        "CompletedGame", "PositionHint", "AngleHint", "SpawnAreaHint", "UnlockColorText"}) {
    store->SetInt(key, 1);
  }
  store->SetString("LockedColors", "10000000");
  store->SetString("LockedTrails", "100000");
  for (auto _ : state) {
    // Keeps the compiler from dropping a read whose result nothing uses.
    benchmark::DoNotOptimize(store->GetInt("Coins"));
  }
}
BENCHMARK(BM_GetInt);

int RunDurability(int trials) {
  ScratchDir dir("bench-store-kill");
  const auto start = std::chrono::steady_clock::now();
  const std::string problem = support::RunKillTrials(dir.Path() / "progress.db", trials, 1);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!problem.empty()) {
    std::printf("durability: FAILED: %s\n", problem.c_str());
    return 1;
  }
  std::printf("durability: %d SIGKILL trials, every returned write survived, every reopen clean (%.1f s)\n",
              trials, seconds);
  return 0;
}

}  // namespace
}  // namespace ink

int main(int argc, char** argv) {
  constexpr std::string_view kTrialsFlag = "--durability-trials=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.substr(0, kTrialsFlag.size()) == kTrialsFlag) {
      // The view starts at argv[i], so the same offset skips the flag in the C string. Text with
      // no leading number, as in --durability-trials=abc, becomes 0 and is refused below.
      const int trials = std::atoi(argv[i] + kTrialsFlag.size());
      if (trials <= 0) {
        std::fprintf(stderr, "%s needs a positive number of trials\n", argv[i]);
        return 2;
      }
      return ink::RunDurability(trials);
    }
  }
  // Initialize takes the flags it knows out of argv, so whatever is left afterwards is
  // unrecognized.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
