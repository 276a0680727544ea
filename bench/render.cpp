// Drawing a busy level (bench/busy_level.hpp: level 1 with N paint splats, drawn offscreen every
// frame) while the player aims or the ball flies. Each figure is printed beside its target:
//
//   BM_DrawCalls/2000        draw calls per frame while aiming, counted by the renderer's GL submit
//                            (target: at most 25)
//   BM_FrameCpu/N/K          a frame's CPU time with the ball in flight and every splat in the scene
//                            and in the draw list in every measured frame (asserted): update,
//                            physics, building the draw list and handing it to the driver (every GL
//                            call of the frame: median_ms, the figure against the target; its parts
//                            update_ms and send_ms). Apart from it, wait_ms: ending the frame as a
//                            swap does (flush, and the wait for the frame before to be finished).
//                            K 0: the splats a third each on walls, obstacles and floor; K 1: all on
//                            the walls (target: a median of at most 0.5 ms at 2,000 and at 10,000
//                            wall splats, at most 25 draw calls). N 0: the same frame without
//                            splats, for comparison. Each bounce off the bars paints a floor splat,
//                            so the cache of the splats is made again now and then: those frames
//                            are among all the others and also counted and timed on their own
//                            (paint_frames, paint_median_ms).
//                            The label names the GL driver (Mesa's no-op one says NOOP).
//   BM_SteadyFrame/2000      heap allocations (new, malloc, calloc, realloc) and texture uploads in
//                            a whole frame while aiming (the readout changing), submit included; the
//                            GL driver's own allocations apart from the game's (target: 0 of the
//                            game's)
//   BM_Screenshot/0          one 1080 x 1920 screenshot of level 1 with the ball aimed: drawn, read
//                            back and written as PNG, as the headless driver's "screenshot" does
//                            (target: at most 50 ms)
//
// This machine has no GPU: llvmpipe does the GPU's work on the CPU, in the GL calls themselves
// (vertex shading and binning the triangles into tiles, which grows with the target's size) and in
// the wait (the rasterising, which also leaves the caches cold for the next frame). The game's own
// CPU frame is measured with Mesa's no-op driver, which takes every GL call and executes none:
//   GALLIUM_NOOP=1 taskset -c 0 build/release/bench/bench_render --benchmark_filter=FrameCpu
// and the whole software frame on one core, with llvmpipe drawing in the calling thread (its worker
// threads would fight over the one core):
//   LP_NUM_THREADS=0 taskset -c 0 build/release/bench/bench_render --benchmark_filter=FrameCpu
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "busy_level.hpp"
#include "support/allocation_counter.hpp"

namespace ink::bench {
namespace {

constexpr double kMaxDrawCalls = 25;
constexpr double kMaxFrameMs = 0.5;

void BM_DrawCalls(benchmark::State& state) {
  BusyLevel level(static_cast<int>(state.range(0)), Play::Aiming);
  if (level.View() == nullptr) {
    state.SkipWithError(("no GL context: " + level.GlFailure()).c_str());
    return;
  }
  int drawCalls = 0;
  for (auto _ : state) {
    level.Frame();
    drawCalls = std::max(drawCalls, level.View()->Renderer().LastFrame().drawCalls);
  }
  state.counters["draw_calls_max"] = drawCalls;
  state.counters["target_max"] = kMaxDrawCalls;
  state.counters["vertices"] = static_cast<double>(level.View()->Renderer().LastFrame().vertices);
}
BENCHMARK(BM_DrawCalls)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_FrameCpu(benchmark::State& state) {
  BusyLevel level(static_cast<int>(state.range(0)), Play::Flying,
                  state.range(1) == 0 ? SplatKinds::Mixed : SplatKinds::Walls);
  if (level.View() == nullptr) {
    state.SkipWithError(("no GL context: " + level.GlFailure()).c_str());
    return;
  }
  std::vector<double> frame, update, send, wait, paint;
  for (std::vector<double>* seconds : {&frame, &update, &send, &wait, &paint}) {
    seconds->reserve(100000);
  }
  int drawCalls = 0;
  using Clock = std::chrono::steady_clock;
  const auto since = [](Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double>(end - start).count();
  };
  for (auto _ : state) {
    const auto start = Clock::now();
    level.Update();
    const auto updated = Clock::now();
    level.Send();
    const auto sent = Clock::now();
    level.Finish();
    const auto finished = Clock::now();
    state.SetIterationTime(since(start, sent));
    frame.push_back(since(start, sent));
    if (level.View()->Renderer().LastFrame().batchUploads > 0) {
      paint.push_back(since(start, sent));  // a cache made again: a splat painted
    }
    update.push_back(since(start, updated));
    send.push_back(since(updated, sent));
    wait.push_back(since(sent, finished));
    drawCalls = std::max(drawCalls, level.View()->Renderer().LastFrame().drawCalls);
    if (!level.Holds(state)) {
      return;
    }
  }
  const auto at = [](std::vector<double>& seconds, std::size_t percent) {
    std::sort(seconds.begin(), seconds.end());
    return seconds.empty() ? 0 : seconds[seconds.size() * percent / 100] * 1000;
  };
  state.counters["median_ms"] = at(frame, 50);
  state.counters["p95_ms"] = at(frame, 95);
  state.counters["target_median_ms"] = kMaxFrameMs;
  state.counters["update_ms"] = at(update, 50);
  state.counters["send_ms"] = at(send, 50);
  state.counters["wait_ms"] = at(wait, 50);
  state.counters["draw_calls_max"] = drawCalls;
  state.counters["target_draw_calls_max"] = kMaxDrawCalls;
  state.counters["paint_frames"] = static_cast<double>(paint.size());
  state.counters["paint_median_ms"] = at(paint, 50);
  state.SetLabel(level.View()->GlDescription());
}
BENCHMARK(BM_FrameCpu)
    ->Args({0, 1})  // the same frame without splats: what the splats add is the difference
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Args({10000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

void BM_SteadyFrame(benchmark::State& state) {
  BusyLevel level(static_cast<int>(state.range(0)), Play::Aiming);
  if (level.View() == nullptr) {
    state.SkipWithError(("no GL context: " + level.GlFailure()).c_str());
    return;
  }
  support::AllocationCounts allocations;
  long long uploads = 0, frames = 0;
  for (auto _ : state) {
    support::StartCountingAllocations();
    level.Frame();
    const support::AllocationCounts frame = support::StopCountingAllocationsByOwner();
    allocations.game += frame.game;
    allocations.driver += frame.driver;
    allocations.otherThreads += frame.otherThreads;
    uploads += level.View()->Renderer().LastFrame().textureUploads;
    ++frames;
  }
  const auto perFrame = [&](long long count) {
    return static_cast<double>(count) / static_cast<double>(frames);
  };
  state.counters["game_allocs_per_frame"] = perFrame(allocations.game);
  state.counters["target_game_allocs"] = 0;
  state.counters["driver_allocs_per_frame"] = perFrame(allocations.driver);
  state.counters["driver_thread_allocs_per_frame"] = perFrame(allocations.otherThreads);
  state.counters["uploads_per_frame"] = perFrame(uploads);
}
BENCHMARK(BM_SteadyFrame)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_Screenshot(benchmark::State& state) {
  BusyLevel level(static_cast<int>(state.range(0)), Play::Aiming);
  if (level.View() == nullptr) {
    state.SkipWithError(("no GL context: " + level.GlFailure()).c_str());
    return;
  }
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("bench_render_shot." + std::to_string(getpid()) + ".png");
  for (auto _ : state) {
    if (!level.View()->WriteScreenshot(level.GetEngine(), file)) {
      state.SkipWithError("the screenshot was not written");
      break;
    }
  }
  state.counters["png_KB"] = static_cast<double>(std::filesystem::file_size(file)) / 1024;
  state.counters["target_max_ms"] = 50;
  std::filesystem::remove(file);
}
BENCHMARK(BM_Screenshot)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace ink::bench

BENCHMARK_MAIN();
