// Drawing a busy level: level 1 with its HUD and N paint splats made from the game's splat templates
// the way the ball's contacts make them (a third each on the walls, on the floor and on the
// obstacles, each with the sorting order and mask interaction the game gives it), while the player
// aims (the dots and the angle readout, whose text changes every frame) or the ball flies.
//
//   BM_DrawCalls/1000       draw calls per frame while aiming, counted by the renderer's GL submit
//   BM_FrameCpu/2000        a frame's CPU time with the ball in flight: update, physics and building
//                           the draw list; GL submits run between measured intervals, outside them
//   BM_SteadyFrame/1000     heap allocations and texture uploads in a whole frame while aiming (the
//                           readout changing), submit included
//
// The CPU figure on one core, with llvmpipe drawing in the calling thread (its worker threads would
// fight over the one core):
//   LP_NUM_THREADS=0 taskset -c 0 build/release/bench/bench_render --benchmark_filter=FrameCpu
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/game_session.hpp"
#include "app/offscreen_view.hpp"
#include "platform/data/data_library.hpp"
#include "platform/data/instantiate.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_mask.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/engine.hpp"
#include "support/allocation_counter.hpp"
#include "support/ball_flight.hpp"

namespace ink {
namespace {

enum class Play { Aiming, Flying };

// A level in play with `splats` splats, drawn offscreen when a GL context can be made.
class BusyLevel {
 public:
  BusyLevel(int splats, Play play) : session_(SessionOptions{.firstScene = "1"}), play_(play) {
    Engine& engine = session_.GetEngine();
    engine.GetLog().SetEcho(false);
    for (int i = 0; i < 70; ++i) {  // past the first second: the ball accepts presses
      session_.Frame();
    }
    // The press and a first drag come before the splats: a spawn clears the floor splats and, later,
    // the obstacle ones.
    spawn_ = support::AimFromSpawnArea(session_, {0.6f, 1.4f});
    if (play_ == Play::Flying) {
      support::Release(session_);
    }
    AddSplats(splats);
    try {
      view_ = std::make_unique<OffscreenView>(engine, session_.Options().dataDir / "art");
    } catch (const std::exception& e) {
      glFailure_ = e.what();
    }
    // The trail fills, the start-up art and glyphs are uploaded, and the aim goes once round the
    // circle (every readout text and buffer size a frame can need has been seen).
    for (int i = 0; i < 240; ++i) {
      Frame();
    }
  }

  Engine& GetEngine() { return session_.GetEngine(); }
  OffscreenView* View() { return view_.get(); }
  const std::string& GlFailure() const { return glFailure_; }

  // The CPU part of a frame: input latched (while aiming, the pointer a step further round a circle
  // about the spawn point), the frame run, the draw list built.
  void Update() {
    Engine& engine = session_.GetEngine();
    if (play_ == Play::Aiming) {
      aimDegrees_ += 1.7f;
      engine.Get<Input>().FeedPointerMove(
          engine.MainCamera()->WorldToScreen(spawn_ + Rotate({1.2f, 0}, aimDegrees_)));
    }
    engine.Get<Input>().BeginFrame();
    engine.RunFrame(1.0 / 60);
    if (view_ != nullptr) {
      view_->Renderer().Build(engine, view_->Height());
    }
  }
  // The GL part: the list built last, drawn offscreen.
  void Submit() {
    if (view_ != nullptr) {
      view_->Submit();
    }
  }
  void Frame() {
    Update();
    Submit();
  }

 private:
  void AddSplats(int count) {
    Engine& engine = session_.GetEngine();
    DataLibrary& library = session_.Library();
    const Template wall(&library.Prefab("WallSplat"));
    const Template floor(&library.Prefab("FloorSplat"));
    SceneObject* colorSplats = engine.Find("ColorSplats");
    std::vector<SceneObject*> walls = engine.FindAllWithTag("Wall");
    SceneObject* obstacles = engine.Find("Obstacles");
    Random& random = engine.GetRandom();
    const float w = engine.MainCamera()->VisibleWidth() / 2, h = engine.MainCamera()->VisibleHeight() / 2;
    for (int i = 0; i < count; ++i) {
      SceneObject* splat = nullptr;
      int order = 11;
      if (i % 3 == 0 && !walls.empty()) {
        // On a wall: along it, with the order of the wall's mask.
        SceneObject& onWall = *walls[static_cast<std::size_t>(i / 3) % walls.size()];
        const Vec2 at = onWall.Position().xy();
        const bool isSide = std::abs(at.x) > std::abs(at.y);
        const Vec3 p = isSide ? Vec3{at.x, random.Range(-h, h), 0} : Vec3{random.Range(-w, w), at.y, 0};
        splat = &Instantiate(engine, wall, p, 0, colorSplats);
        splat->SetTag("WallColorSplat");
        if (const auto* mask = onWall.Get<SpriteMask>()) {
          order = mask->frontSortingOrder;
        }
      } else if (i % 3 == 1 && obstacles != nullptr && obstacles->ChildCount() > 0) {
        // On an obstacle: a child of it, with the order of its body's mask.
        SceneObject& obstacle = *obstacles->Child(static_cast<std::size_t>(i / 3) % obstacles->ChildCount());
        const Vec3 at = obstacle.Position();
        splat = &Instantiate(engine, wall,
                             {at.x + random.Range(-0.5f, 0.5f), at.y + random.Range(-0.2f, 0.2f), 0}, 0,
                             &obstacle);
        splat->SetTag("ColorSplat");
        const Vec3 scale = obstacle.LossyScale();
        splat->SetLocalScale({0.4f / scale.x, 0.4f / scale.y, 1});
        if (const auto* mask = obstacle.GetInChildren<SpriteMask>()) {
          order = mask->frontSortingOrder;
        }
      } else {
        splat = &Instantiate(engine, floor, {random.Range(-w, w), random.Range(-h, h), 0}, 0, colorSplats);
      }
      if (auto* sprite = splat->Get<SpriteRenderer>()) {
        sprite->sortingOrder = order;
        sprite->sprite = "Splat" + std::to_string(i % 6);
      }
    }
  }

  GameSession session_;
  Play play_;
  Vec2 spawn_;
  float aimDegrees_ = 0;
  std::unique_ptr<OffscreenView> view_;
  std::string glFailure_;
};

void BM_DrawCalls(benchmark::State& state) {
  BusyLevel level(static_cast<int>(state.range(0)), Play::Aiming);
  if (level.View() == nullptr) {
    state.SkipWithError(("no GL context: " + level.GlFailure()).c_str());
    return;
  }
  int drawCalls = 0;
  for (auto _ : state) {
    level.Frame();
    drawCalls = level.View()->Renderer().LastFrame().drawCalls;
  }
  state.counters["draw_calls"] = drawCalls;
  state.counters["vertices"] = static_cast<double>(level.View()->Renderer().LastFrame().vertices);
}
BENCHMARK(BM_DrawCalls)->Arg(1000)->Unit(benchmark::kMillisecond);

constexpr std::size_t kSubmitEvery = 20;

void BM_FrameCpu(benchmark::State& state) {
  BusyLevel level(static_cast<int>(state.range(0)), Play::Flying);
  std::vector<double> seconds;
  seconds.reserve(100000);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    level.Update();
    const auto end = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(elapsed);
    seconds.push_back(elapsed);
    // Outside the measured interval, and not every frame: on one core llvmpipe's rasterising of a
    // 1080 x 1920 frame takes far longer than the frame it draws.
    if (seconds.size() % kSubmitEvery == 0) {
      level.Submit();
    }
  }
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = seconds.empty() ? 0 : seconds[seconds.size() / 2] * 1000;
  state.counters["p95_ms"] = seconds.empty() ? 0 : seconds[seconds.size() * 95 / 100] * 1000;
}
BENCHMARK(BM_FrameCpu)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_SteadyFrame(benchmark::State& state) {
  BusyLevel level(static_cast<int>(state.range(0)), Play::Aiming);
  long long allocations = 0, uploads = 0, frames = 0;
  for (auto _ : state) {
    support::StartCountingAllocations();
    level.Frame();
    allocations += support::StopCountingAllocations();
    uploads += level.View() != nullptr ? level.View()->Renderer().LastFrame().textureUploads : 0;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["uploads_per_frame"] = static_cast<double>(uploads) / static_cast<double>(frames);
  state.counters["has_gl"] = level.View() != nullptr ? 1 : 0;
}
BENCHMARK(BM_SteadyFrame)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ink

BENCHMARK_MAIN();
