#pragma once

// The level the frame benchmarks play: level 1 with N paint splats made from the game's splat
// templates the way the ball's contacts make them, drawn offscreen every frame when a GL context can
// be made, while the player aims (the dots and the angle readout, whose text changes every frame) or
// the ball flies. A flying ball is boxed in by four bars inside the walls, with the goal and the
// stars switched off, so that no wall and no win ends its flight: it bounces for as long as the
// benchmark runs, and InFlight() says whether it still does.
//
// Splats, as SplatKinds says: a third each on the walls (along them, with the wall mask's order), on
// the obstacles (children of them, with the body mask's order) and on the floor; or all on the walls.
// Wall and obstacle splats are kSplatSize across, and wall and floor splats at the ball's depth, as
// the ball's contacts make them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/game_session.hpp"
#include "app/offscreen_view.hpp"
#include "platform/data/data_library.hpp"
#include "platform/data/instantiate.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_mask.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/engine.hpp"
#include "support/ball_flight.hpp"
#include "support/code_obstacle.hpp"

namespace ink::bench {

enum class Play { Aiming, Flying };
inline constexpr float kSplatSize = 0.4f;  // the ball's splatSize in the levels
enum class SplatKinds { Mixed, Walls };

// The objects in the scene, in the hierarchy or not: changes when a frame makes or removes any.
inline std::size_t ObjectCount(const Engine& engine) {
  std::size_t count = 0;
  engine.Visit([&](SceneObject&) {
    ++count;
    return true;
  });
  return count;
}

class BusyLevel {
 public:
  BusyLevel(int splats, Play play, SplatKinds kinds = SplatKinds::Mixed, bool isDrawing = true)
      : session_(SessionOptions{.firstScene = "1"}), play_(play) {
    Engine& engine = session_.GetEngine();
    engine.GetLog().SetEcho(false);
    for (int i = 0; i < 70; ++i) {  // past the first second: the ball accepts presses
      session_.Frame();
    }
    // Found once: the checks between measured frames walk no scene.
    if (SceneObject* ball = engine.Find("Player")) {
      ball_ = ball->Ref();
    }
    // The press and a first drag come before the splats: a spawn clears the floor splats and, later,
    // the obstacle ones.
    spawn_ = support::AimFromSpawnArea(session_, {0.6f, 1.4f});
    if (play_ == Play::Flying) {
      support::Release(session_);
      BoxTheBallIn();
    }
    AddSplats(splats, kinds);
    if (isDrawing) {
      try {
        view_ = std::make_unique<OffscreenView>(engine, session_.Options().dataDir / "art");
      } catch (const std::exception& e) {
        glFailure_ = e.what();
      }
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

  // The ball is in the field, flying.
  bool InFlight() {
    const SceneObject* ball = ball_.Get();
    return ball != nullptr && ball->Get<Rigidbody2D>()->Velocity() != Vec2{0, 0};
  }
  // Skips the benchmark with an error unless it holds what it says: the ball in flight (Flying) and,
  // when drawing, every splat added in the scene and in the list built last (at least a quad each).
  // True when it holds.
  bool Holds(benchmark::State& state) {
    if (play_ == Play::Flying && !InFlight()) {
      state.SkipWithError("the ball is not in flight");
      return false;
    }
    if (view_ != nullptr && (SplatsInScene() < inScene_ || QuadsDrawn() < splats_)) {
      state.SkipWithError("the splats are not all in the scene and drawn");
      return false;
    }
    return true;
  }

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
  // The GL part: the list built last, drawn offscreen, in its two halves: handed to the driver, and
  // the frame ended (flushed, the one before waited for).
  void Send() {
    if (view_ != nullptr) {
      view_->Send();
    }
  }
  void Finish() {
    if (view_ != nullptr) {
      view_->Finish();
    }
  }
  void Submit() {
    Send();
    Finish();
  }
  void Frame() {
    Update();
    Submit();
  }

 private:
  // Four bars inside the walls, no goal and no stars; the ball put inside the box, flying at the
  // game's speed.
  void BoxTheBallIn() {
    Engine& engine = session_.GetEngine();
    support::BoxTheFieldIn(engine);
    support::Launch(*ball_.Get(), {0.1f, -2.6f}, {0.6f * support::kBallSpeed, 0.8f * support::kBallSpeed});
  }

  // The children of "ColorSplats" and of the obstacles: the splats and what the obstacles hold.
  std::size_t SplatsInScene() const {
    std::size_t count = colorSplats_ != nullptr ? colorSplats_->ChildCount() : 0;
    for (const SceneObject* obstacle : obstacles_) {
      count += obstacle->ChildCount();
    }
    return count;
  }
  // The quads the list built last draws (the masks' included).
  std::size_t QuadsDrawn() const {
    std::size_t indices = 0;
    for (const DrawCommand& command : view_->Renderer().List().commands) {
      indices += command.kind == DrawCommand::Kind::Triangles ? command.indexCount : 0;
    }
    return indices / 6;
  }

  void AddSplats(int count, SplatKinds kinds) {
    Engine& engine = session_.GetEngine();
    DataLibrary& library = session_.Library();
    const Template wall(&library.Prefab("WallSplat"));
    const Template floor(&library.Prefab("FloorSplat"));
    SceneObject* colorSplats = engine.Find("ColorSplats");
    std::vector<SceneObject*> walls = engine.FindAllWithTag("Wall");
    SceneObject* obstacles = engine.Find("Obstacles");
    Random& random = engine.GetRandom();
    const float w = engine.MainCamera()->VisibleWidth() / 2, h = engine.MainCamera()->VisibleHeight() / 2;
    // At the ball's depth, as its contacts make them: the splats it paints later join the same run.
    const float z = ball_.Get()->Position().z;
    for (int i = 0; i < count; ++i) {
      const int kind = kinds == SplatKinds::Walls ? 0 : i % 3;
      SceneObject* splat = nullptr;
      int order = 11;
      if (kind == 0 && !walls.empty()) {
        // On a wall: along it, with the order of the wall's mask.
        SceneObject& onWall = *walls[static_cast<std::size_t>(i / 3) % walls.size()];
        const Vec2 at = onWall.Position().xy();
        const bool isSide = std::abs(at.x) > std::abs(at.y);
        const Vec3 p = isSide ? Vec3{at.x, random.Range(-h, h), z} : Vec3{random.Range(-w, w), at.y, z};
        splat = &Instantiate(engine, wall, p, 0, colorSplats);
        splat->SetTag("WallColorSplat");
        splat->SetLocalScale({kSplatSize, kSplatSize, kSplatSize});
        if (const auto* mask = onWall.Get<SpriteMask>()) {
          order = mask->frontSortingOrder;
        }
      } else if (kind == 1 && obstacles != nullptr && obstacles->ChildCount() > 0) {
        // On an obstacle: a child of it, with the order of its body's mask.
        SceneObject& obstacle = *obstacles->Child(static_cast<std::size_t>(i / 3) % obstacles->ChildCount());
        const Vec3 at = obstacle.Position();
        splat = &Instantiate(engine, wall,
                             {at.x + random.Range(-0.5f, 0.5f), at.y + random.Range(-0.2f, 0.2f), 0}, 0,
                             &obstacle);
        splat->SetTag("ColorSplat");
        const Vec3 scale = obstacle.LossyScale();
        splat->SetLocalScale({kSplatSize / scale.x, kSplatSize / scale.y, 1});
        if (const auto* mask = obstacle.GetInChildren<SpriteMask>()) {
          order = mask->frontSortingOrder;
        }
      } else {
        splat = &Instantiate(engine, floor, {random.Range(-w, w), random.Range(-h, h), z}, 0, colorSplats);
      }
      if (auto* sprite = splat->Get<SpriteRenderer>()) {
        sprite->SetSortingOrder(order);
        sprite->SetSprite("Splat" + std::to_string(i % 6));
      }
    }
    // Counted from here on: the spawn above cleared what the level held.
    colorSplats_ = colorSplats;
    for (std::size_t i = 0; obstacles != nullptr && i < obstacles->ChildCount(); ++i) {
      obstacles_.push_back(obstacles->Child(i));
    }
    inScene_ = SplatsInScene();
    splats_ = static_cast<std::size_t>(count);
  }

  GameSession session_;
  ObjectRef ball_;  // "Player"
  Play play_;
  Vec2 spawn_;
  float aimDegrees_ = 0;
  std::unique_ptr<OffscreenView> view_;
  std::string glFailure_;
  SceneObject* colorSplats_ = nullptr;
  std::vector<SceneObject*> obstacles_;
  std::size_t splats_ = 0;   // added
  std::size_t inScene_ = 0;  // children of "ColorSplats" and the obstacles once they were added
};

}  // namespace ink::bench
