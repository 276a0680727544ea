// The menu in a game of 150 levels (the real ones, then copies of level 1 up to level 149):
//
//   BM_LoadLevelWithMenu/cold   a level loaded with a new data library (its file and every prefab
//                               read and checked) and its first frame run, in which the level select
//                               makes its 150 buttons; target 8 ms
//   BM_LoadLevelWithMenu/warm   the same with the definitions cached, as on a later visit
//   BM_MenuFrameAllocations     heap allocations in a frame while the strip slides (arg 0) and while
//                               the coin counter counts down (arg 1), the draw list built; target 0
//   BM_MenuDrawCalls            draw calls with the menu up on its middle screen (arg 0), the level
//                               select (1), the player screen with the display ball (2) and the reset
//                               screen (3); target 30
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/engine_systems.hpp"
#include "app/game_session.hpp"
#include "app/offscreen_view.hpp"
#include "menu/currency.hpp"
#include "menu/menu_handler.hpp"
#include "platform/data/data_library.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"
#include "support/allocation_counter.hpp"
#include "support/game_data.hpp"
#include "support/scratch_levels.hpp"

namespace ink {
namespace {

constexpr double kLoadTargetMs = 8;
constexpr int kDrawCallTarget = 30;
constexpr const char* kMenuPath = "/Menu/MenuCanvas/MenuHandler";

std::size_t LevelButtonCount(const Engine& engine) {
  const SceneObject* buttons = engine.Find("LevelButtons");
  return buttons != nullptr ? buttons->ChildCount() : 0;
}

void BM_LoadLevelWithMenu(benchmark::State& state) {
  const bool isCold = state.range(0) == 1;
  const Registry& registry = support::GameRegistry();
  Log log;
  log.SetEcho(false);
  auto store = PrefStore::InMemory(log);
  auto warmLibrary = std::make_unique<DataLibrary>(support::ManyLevels().Path(), registry);
  for (auto _ : state) {
    std::unique_ptr<DataLibrary> coldLibrary;
    if (isCold) {
      coldLibrary = std::make_unique<DataLibrary>(support::ManyLevels().Path(), registry);
    }
    auto engine = std::make_unique<Engine>(EngineDef{});
    InstallPlatformSystems(*engine);
    engine->GetLog().SetEcho(false);
    engine->SetSceneSource(isCold ? coldLibrary.get() : warmLibrary.get());
    engine->Lend(*store);
    engine->LoadSceneNow("75");
    engine->RunFrame(1.0 / 60);  // before the first frame: the level select makes its buttons
    if (LevelButtonCount(*engine) != support::kManyLevels) {
      state.SkipWithError("the level select did not make 150 buttons");
      return;
    }
    state.PauseTiming();  // the teardown is not the load
    engine.reset();
    coldLibrary.reset();
    state.ResumeTiming();
  }
  state.counters["target_ms"] = kLoadTargetMs;
  state.counters["buttons"] = support::kManyLevels;
}
BENCHMARK(BM_LoadLevelWithMenu)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A level of the 150-level game with the menu, drawn offscreen when a GL context can be made.
class MenuLevel {
 public:
  MenuLevel() : session_(SessionOptions{.dataDir = support::ManyLevels().Path(), .firstScene = "75"}) {
    Engine& engine = session_.GetEngine();
    engine.GetLog().SetEcho(false);
    try {
      view_ = std::make_unique<OffscreenView>(engine, session_.Options().dataDir / "art");
    } catch (const std::exception& e) {
      glFailure_ = e.what();
    }
    Frames(70);
    Menu().TakeUpMenu();
    Frames(150);
  }

  Engine& GetEngine() { return session_.GetEngine(); }
  MenuHandler& Menu() { return *GetEngine().FindPath(kMenuPath)->Get<MenuHandler>(); }
  OffscreenView* View() { return view_.get(); }
  const std::string& GlFailure() const { return glFailure_; }

  // One frame: input latched, the frame run, the draw list built and (outside `counted`) submitted.
  void Frame() {
    Engine& engine = GetEngine();
    engine.Get<Input>().BeginFrame();
    engine.RunFrame(1.0 / 60);
    if (view_ != nullptr) {
      view_->Renderer().Build(engine, view_->Height());
    }
  }
  void Submit() {
    if (view_ != nullptr) {
      view_->Submit();
    }
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      Frame();
      Submit();
    }
  }

 private:
  GameSession session_;
  std::unique_ptr<OffscreenView> view_;
  std::string glFailure_;
};

void BM_MenuFrameAllocations(benchmark::State& state) {
  const bool isCoins = state.range(0) == 1;
  MenuLevel level;
  MenuHandler& menu = level.Menu();
  Currency& currency = *level.GetEngine().FindComponent<Currency>();
  PrefStore& store = level.GetEngine().Get<PrefStore>();
  bool isToLevels = true;
  int countDownFrames = 0;
  // Each slide or count-down starts outside the counted frames (a new sequence allocates its frame),
  // and every measured frame is one in which it runs.
  const auto startNext = [&] {
    if (isCoins) {
      store.SetInt("Coins", 100000);
      currency.PayWithCoins(225);
      level.Frames(31);  // past the count-down's first 0.5 s
      countDownFrames = 44;
    } else {
      isToLevels ? menu.GoToLevels() : menu.GoToMenu();
      isToLevels = !isToLevels;
      level.Frames(1);
    }
  };
  long long allocations = 0, frames = 0;
  for (auto _ : state) {
    if (isCoins ? countDownFrames == 0 : !menu.isCurrentlyMovingMenu) {
      state.PauseTiming();
      startNext();
      state.ResumeTiming();
    }
    support::StartCountingAllocations();
    level.Frame();
    allocations += support::StopCountingAllocations();
    ++frames;
    if (isCoins) {
      --countDownFrames;
    }
    state.PauseTiming();
    level.Submit();
    state.ResumeTiming();
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["target_allocs"] = 0;
}
BENCHMARK(BM_MenuFrameAllocations)->ArgName("coins")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MenuDrawCalls(benchmark::State& state) {
  MenuLevel level;
  if (level.View() == nullptr) {
    state.SkipWithError(("no GL context: " + level.GlFailure()).c_str());
    return;
  }
  MenuHandler& menu = level.Menu();
  switch (state.range(0)) {
    case 1:
      menu.GoToLevels();
      break;
    case 2:
      menu.GoToPlayer();
      break;
    case 3:
      menu.ActivateResetScreen();
      break;
    default:
      break;
  }
  level.Frames(150);
  int drawCalls = 0;
  for (auto _ : state) {
    level.Frame();
    level.Submit();
    drawCalls = level.View()->Renderer().LastFrame().drawCalls;
    if (!level.GetEngine().FindPath(kMenuPath) || menu.isCurrentlyMovingMenu) {
      state.SkipWithError("the menu is not resting on its screen");
      return;
    }
  }
  state.counters["draw_calls"] = drawCalls;
  state.counters["target_draw_calls"] = kDrawCallTarget;
}
BENCHMARK(BM_MenuDrawCalls)->ArgName("screen")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ink

BENCHMARK_MAIN();
