// The shops' costs: a ball colour chosen in a level already covered with splats, and the frames of
// the player screen with the display ball and its trail running. Allocations are counted by
// replacing the global allocation functions in this program.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/game_session.hpp"
#include "app/offscreen_view.hpp"
#include "core/game_values.hpp"
#include "menu/colour_shop.hpp"
#include "menu/menu_handler.hpp"
#include "menu/trail_shop.hpp"
#include "platform/data/data_library.hpp"
#include "platform/data/instantiate.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "support/allocation_counter.hpp"

namespace ink {
namespace {

constexpr int kSplats = 2000;

std::unique_ptr<GameSession> StartLevel(std::string scene) {
  auto session =
      std::make_unique<GameSession>(SessionOptions{.firstScene = std::move(scene), .hasSoundOutput = false});
  session->GetEngine().GetLog().SetEcho(false);
  for (int i = 0; i < 70; ++i) {
    session->Frame();
  }
  return session;
}

// Paints the level with splats made from the game's own templates, as contacts leave them: floor and
// wall splats under "ColorSplats", obstacle splats on the obstacles. Returns how many it made.
int Paint(GameSession& session, int count) {
  Engine& engine = session.GetEngine();
  SceneObject* splats = engine.Find("ColorSplats");
  SceneObject* obstacles = engine.Find("Obstacles");
  const Template floor(&session.Library().Prefab("FloorSplat"));
  const Template wall(&session.Library().Prefab("WallSplat"));
  const char* tags[] = {"FloorColorSplat", "WallColorSplat", "ColorSplat"};
  int made = 0;
  for (int i = 0; i < count; ++i) {
    const int kind = i % 3;
    SceneObject* parent = kind == 2 && obstacles != nullptr && obstacles->ChildCount() > 0
                              ? obstacles->Child(static_cast<std::size_t>(i) % obstacles->ChildCount())
                              : splats;
    const Vec3 at{static_cast<float>(i % 40) * 0.12f - 2.4f, static_cast<float>(i / 40) * 0.15f - 4, 0};
    SceneObject& splat = Instantiate(engine, kind == 0 ? floor : wall, at, 0, parent);
    splat.SetTag(tags[kind]);
    ++made;
  }
  return made;
}

// One colour chosen, as a press on an unlocked colour box does: the store written, the menu's and
// the level's parts recoloured, every splat repainted. The colour alternates between red and green.
void BM_ColorChangeWith2000Splats(benchmark::State& state) {
  auto session = StartLevel("1");
  Engine& engine = session->GetEngine();
  auto* shop = engine.FindComponent<PlayerColorsHandler>();
  if (shop == nullptr || Paint(*session, kSplats) != kSplats) {
    state.SkipWithError("no colour shop, or the splats could not be made");
    return;
  }
  session->Frame();
  SceneObject* last = nullptr;
  engine.Visit([&](SceneObject& object) {
    if (object.CompareTag("ColorSplat")) {
      last = &object;
    }
    return true;
  });
  int colorNr = 1;
  for (auto _ : state) {
    shop->SetPlayerColor(colorNr);
    state.PauseTiming();
    if (last->Get<SpriteRenderer>()->GetColor() != GameValues::GetColorFromNumber(colorNr)) {
      state.SkipWithError("a splat kept its colour");
      break;
    }
    colorNr = colorNr == 1 ? 2 : 1;
    state.ResumeTiming();
  }
  state.counters["splats"] = kSplats;
  state.counters["target_ms"] = 1;
}
BENCHMARK(BM_ColorChangeWith2000Splats)->Unit(benchmark::kMicrosecond);

// The player screen shown, the display ball drifting with its trail streaming (and the level's ball
// at rest), frame after frame, each drawn offscreen when a GL context can be made (the display
// camera's picture included): no frame may allocate.
void BM_DisplayBallFrame(benchmark::State& state) {
  auto session = StartLevel("1");
  Engine& engine = session->GetEngine();
  auto* menu = engine.FindComponent<MenuHandler>();
  auto* trails = engine.FindComponent<PlayerTrailsHandler>();
  if (menu == nullptr || trails == nullptr) {
    state.SkipWithError("no menu or no trail shop");
    return;
  }
  menu->TakeUpMenu();
  for (int i = 0; i < 120; ++i) {
    session->Frame();
  }
  trails->ChangeTrail(static_cast<int>(state.range(0)));
  menu->GoToPlayer();
  for (int i = 0; i < 240; ++i) {  // the slide, the ball coming in, the trail filling up
    session->Frame();
  }
  std::unique_ptr<OffscreenView> view;
  try {
    view = std::make_unique<OffscreenView>(engine, session->Options().dataDir / "art");
  } catch (const std::exception&) {
    view = nullptr;  // counted without drawing; has_gl says so
  }
  for (int i = 0; i < 60; ++i) {  // the art and the glyphs uploaded, the buffers grown
    session->Frame();
    if (view != nullptr) {
      view->Draw(engine);
    }
  }
  const ParticleEmitter* trail = trails->currrentDisplayTrail->Get<ParticleEmitter>();
  long long allocations = 0;
  long long frames = 0;
  for (auto _ : state) {
    support::StartCountingAllocations();
    session->Frame();
    if (view != nullptr) {
      view->Draw(engine);
    }
    allocations += support::StopCountingAllocations();
    ++frames;
    if (trail->ParticleCount() == 0) {
      state.SkipWithError("the display ball's trail is empty");
      break;
    }
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
  state.counters["target_allocs"] = 0;
  state.counters["particles"] = static_cast<double>(trail->ParticleCount());
  state.counters["has_gl"] = view != nullptr ? 1 : 0;
}
BENCHMARK(BM_DisplayBallFrame)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ink

BENCHMARK_MAIN();
