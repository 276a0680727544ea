// Start-up time and peak memory of the game beside a bare SDL2 + GL program (bench_bare_gl), measured
// in the same run on child processes, alternately:
//   bare   bench_bare_gl: a hidden window, a GL context, one frame read back;
//   game   the game itself, `inkbounce --headless --render --script S` from the boot scene into the
//          first level (data, sound on OpenAL's null output, the art rasterised into the atlas, the
//          offscreen GL view), drawing every frame, for the script S of each benchmark:
//
//   BM_StartToFirstFrame     "frames 1": time and peak memory (targets: at most 1.5 times bare)
//   BM_StartToScreenshot     "frames 1", then "screenshot": one 1080 x 1920 PNG written (target:
//                            time at most 2 times bare)
//   BM_RenderedFrames/N      "frames N" drawn: peak memory (target: at most 1.5 times bare, at 600
//                            and at 3,600 frames alike, so flat over time), and the run's time
// Wall time is from the spawn to the child's exit, teardown included; peak memory is the child's
// maximum resident set.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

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
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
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
std::filesystem::path gScratch;

// Runs the bare program and the game on `script` in turn, once per iteration, and reports the
// medians and their ratios beside the targets.
void RunBesideBare(benchmark::State& state, const std::string& script, double timeTarget,
                   double memoryTarget) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  const std::string bare = (gSelf.parent_path() / "bench_bare_gl").string();
  const std::filesystem::path scriptFile = gScratch / ("script" + std::to_string(state.range(0)) + ".txt");
  std::ofstream(scriptFile) << script;
  std::vector<double> bareSeconds, gameSeconds, bareMemory, gameMemory;
  for (auto _ : state) {
    const ChildRun b = RunChild({bare});
    const ChildRun g =
        RunChild({INK_GAME_PROGRAM, "--headless", "--render", "--script", scriptFile.string()});
    if (!b.ok || !g.ok) {
      state.SkipWithError(!b.ok ? "bench_bare_gl failed (is it built beside this program?)"
                                : "the game's run failed");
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
  if (timeTarget > 0) {
    state.counters["target_time_ratio"] = timeTarget;
  }
  state.counters["bare_peak_MB"] = bareM;
  state.counters["game_peak_MB"] = gameM;
  state.counters["memory_ratio"] = gameM / bareM;
  if (memoryTarget > 0) {
    state.counters["target_memory_ratio"] = memoryTarget;
  }
}

void BM_StartToFirstFrame(benchmark::State& state) {
  RunBesideBare(state, "frames 1\n", 1.5, 1.5);
}
BENCHMARK(BM_StartToFirstFrame)->Arg(1)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_StartToScreenshot(benchmark::State& state) {
  RunBesideBare(state, "frames 1\nscreenshot " + (gScratch / "shot.png").string() + "\n", 2, 0);
}
BENCHMARK(BM_StartToScreenshot)->Arg(2)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_RenderedFrames(benchmark::State& state) {
  RunBesideBare(state, "frames " + std::to_string(state.range(0)) + "\n", 0, 1.5);
}
BENCHMARK(BM_RenderedFrames)->Arg(600)->Arg(3600)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  gSelf = std::filesystem::canonical("/proc/self/exe");
  gScratch = std::filesystem::temp_directory_path() / ("bench_startup." + std::to_string(getpid()));
  std::filesystem::create_directories(gScratch);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(gScratch);
  return 0;
}
