// The in-level interface's frame: level 3 with its side menu settling between its ends and the hint
// window open over the field, drawn offscreen.
//
//   BM_HudFrame   heap allocations in a whole frame (update and GL submit; target 0) and the frame's
//                 draw calls (target at most 25)
//
// Every measured frame checks that the panel is moving on its own (no pointer held, away from both
// ends) and that the window is open; between frames a panel that reached an end is put back half way,
// outside the count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/game_session.hpp"
#include "app/offscreen_view.hpp"
#include "hud/side_menu.hpp"
#include "platform/scene/engine.hpp"
#include "support/allocation_counter.hpp"

namespace ink {
namespace {

constexpr double kTargetAllocations = 0;
constexpr double kTargetDrawCalls = 25;

void BM_HudFrame(benchmark::State& state) {
  GameSession session(SessionOptions{.firstScene = "3", .hasSoundOutput = false});
  Engine& engine = session.GetEngine();
  engine.GetLog().SetEcho(false);
  std::unique_ptr<OffscreenView> view;
  try {
    view = std::make_unique<OffscreenView>(engine, session.Options().dataDir / "art");
  } catch (const std::exception& e) {
    state.SkipWithError((std::string("no GL context: ") + e.what()).c_str());
    return;
  }
  const auto frame = [&] {
    session.Frame();
    view->Draw(engine);
  };
  // The fade-in, the walls sliding in and standing still (their drawing is then cached once, which
  // allocates), the level number shown.
  for (int i = 0; i < 180; ++i) {
    frame();
  }
  SideMenu& menu = *engine.Find("SideMenu")->Get<SideMenu>();
  SceneObject& panel = menu.Object();
  const auto halfWay = [&] {
    const Vec3 p = panel.Position();
    panel.SetPosition({p.x, (menu.minPos + menu.maxPos) / 2, p.z});
  };
  menu.PressedHint();
  halfWay();
  for (int i = 0; i < 60; ++i) {  // every text, glyph and buffer size the frames below need
    frame();
    const float y = SideMenu::RoundNumber(menu.PanelY());
    if (y == menu.minPos || y == menu.maxPos) {
      halfWay();
    }
  }
  SceneObject* window = engine.Find("HintScreen");
  long long allocations = 0;
  int drawCalls = 0;
  const auto atAnEnd = [&] {
    const float y = SideMenu::RoundNumber(menu.PanelY());
    return y == menu.minPos || y == menu.maxPos;
  };
  for (auto _ : state) {
    if (atAnEnd()) {
      halfWay();  // it settles from there, up or down as its last end says
    }
    const float before = menu.PanelY();
    support::StartCountingAllocations();
    frame();
    allocations += support::StopCountingAllocations();
    drawCalls = std::max(drawCalls, view->Renderer().LastFrame().drawCalls);
    if (window == nullptr || !window->IsActiveSelf() || menu.PanelY() == before) {
      state.SkipWithError("the frame did not have the panel settling with the hint window open");
      return;
    }
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["target_allocs"] = kTargetAllocations;
  state.counters["draw_calls"] = drawCalls;
  state.counters["target_draw_calls_max"] = kTargetDrawCalls;
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
}  // namespace ink

BENCHMARK_MAIN();
