// Start to first frame, and peak memory, of the game beside a bare SDL2 + GL program (bench_bare_gl),
// measured in the same run on child processes, alternately:
//   bare   bench_bare_gl: a hidden window, a GL context, one frame read back;
//   game   this program with --first-frame: the game session (boot scene into the first level, data,
//          sound on OpenAL's null output), the art rasterised into the atlas, the offscreen GL view,
//          one frame drawn and read back.
// Each child exits at once after its read-back, so teardown is not counted. Wall time is from the
// spawn to the child's exit; peak memory is the child's maximum resident set.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_session.hpp"
#include "app/offscreen_view.hpp"

extern char** environ;

namespace ink {
namespace {

struct ChildRun {
  double seconds = 0;
  double peakMegabytes = 0;
  bool ok = false;
};

ChildRun RunChild(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) {
    argv.push_back(const_cast<char*>(a.c_str()));
  }
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    return {};
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  return {std::chrono::duration<double>(end - start).count(), static_cast<double>(usage.ru_maxrss) / 1024.0,
          WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::filesystem::path gSelf;

void BM_StartToFirstFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  const std::string bare = (gSelf.parent_path() / "bench_bare_gl").string();
  std::vector<double> bareSeconds, gameSeconds, bareMemory, gameMemory;
  for (auto _ : state) {
    const ChildRun b = RunChild({bare});
    const ChildRun g = RunChild({gSelf.string(), "--first-frame"});
    if (!b.ok || !g.ok) {
      state.SkipWithError(!b.ok ? "bench_bare_gl failed (is it built beside this program?)"
                                : "the game's first frame failed");
      return;
    }
    bareSeconds.push_back(b.seconds), gameSeconds.push_back(g.seconds);
    bareMemory.push_back(b.peakMegabytes), gameMemory.push_back(g.peakMegabytes);
  }
  const double bareS = Median(bareSeconds), gameS = Median(gameSeconds);
  const double bareM = Median(bareMemory), gameM = Median(gameMemory);
  state.counters["bare_ms"] = bareS * 1000;
  state.counters["game_ms"] = gameS * 1000;
  state.counters["time_ratio"] = gameS / bareS;
  state.counters["bare_peak_MB"] = bareM;
  state.counters["game_peak_MB"] = gameM;
  state.counters["memory_ratio"] = gameM / bareM;
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(9)->Unit(benchmark::kMillisecond);

// The game's child: start the game, draw and read back one frame, exit.
int FirstFrame() {
  GameSession session(SessionOptions{});
  session.GetEngine().GetLog().SetEcho(false);
  OffscreenView view(session.GetEngine(), session.Options().dataDir / "art");
  session.Frame();
  std::vector<std::uint8_t> rgba;
  view.Capture(session.GetEngine(), rgba);
  std::_Exit(rgba.empty() ? 2 : 0);
}

}  // namespace
}  // namespace ink

int main(int argc, char** argv) {
  ink::gSelf = std::filesystem::canonical("/proc/self/exe");
  if (argc > 1 && std::strcmp(argv[1], "--first-frame") == 0) {
    return ink::FirstFrame();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
