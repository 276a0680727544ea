// The game's animation data: every controller reads, the states and triggers the game's code plays
// exist, every animator in the scenes finds its controller and its tracks' targets, and the sample
// scene animates.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/game_session.hpp"
#include "platform/anim/animation_library.hpp"
#include "platform/anim/animator.hpp"
#include "platform/data/data_library.hpp"
#include "platform/data/instantiate.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "support/game_data.hpp"
#include "support/test_engine.hpp"
#include "support/trace_recorder.hpp"

namespace ink {
namespace {

using support::GameRegistry;
using support::TraceRecorder;

// Holds the animation library in a function-local static, so the data folder is read once, on the
// first call, and the tests that call this share one instance. It lives until the program exits
// and so outlives an engine it is lent to.
const AnimationLibrary& GameAnimations() {
  static const AnimationLibrary library(INK_SOURCE_DATA_DIR, support::GameRegistry());
  return library;
}

TEST(AnimData, ControllersHoldTheStatesAndTriggersTheGamePlays) {
  const struct {
    const char* controller;
    std::vector<std::string> states;
    std::vector<std::string> triggers;
  } cases[] = {
      {"Ball", {"BallSpawnAnim", "BallBounceAnim"}, {"HitGoal"}},
      {"TutorialHand", {"HandDrag"}, {"ResetTimer"}},
      {"Star", {"HitStarAnim", "ResetStarAnim"}, {}},
      {"ColorSplat", {"SplatFade"}, {}},
      {"Obstacle",
       {"DisappearAnim", "HitObstacleAnim", "GoStrongAnim", "AppearAnim", "GoWeakAnim", "ExplosionAppearAnim",
        "ExplosionDisappearAnim", "ExplosionObstacleAnim"},
       {}},
      {"SwitchObstacle",
       {"SwitchBlockOffAnim", "SwitchBlockOnAnim", "SwitchSelfOff", "ExplosionSwitchOnAnim",
        "ExplosionSwitchOffAnim"},
       {}},
  };
  for (const auto& c : cases) {
    const ControllerDef* def = GameAnimations().Find(c.controller);
    // This must be an ASSERT: def is dereferenced in the loops below. A missing controller
    // therefore ends the whole test, while a missing state or trigger is reported and the checks
    // go on.
    ASSERT_NE(def, nullptr) << c.controller;
    for (const std::string& state : c.states) {
      // FindState and FindTrigger give an index, and a negative one means the name is absent, so
      // index 0 is a valid find.
      EXPECT_GE(def->FindState(state), 0) << c.controller << " lacks the state " << state;
    }
    for (const std::string& trigger : c.triggers) {
      EXPECT_GE(def->FindTrigger(trigger), 0) << c.controller << " lacks the trigger " << trigger;
    }
  }
}

// Every animator of every scene finds its controller, and every state of it finds the objects and
// components its tracks animate.
TEST(AnimData, EveryAnimatorInTheScenesFindsItsControllerAndTargets) {
  const DataLibrary data(INK_SOURCE_DATA_DIR, GameRegistry());
  // Without scenes the loop below would check nothing and the test would pass.
  ASSERT_FALSE(data.SceneNames().empty());
  for (const std::string& scene : data.SceneNames()) {
    SCOPED_TRACE(scene);
    // Declared before the session, which is given its address, so that it is destroyed after the
    // session.
    TraceRecorder sink;
    GameSession session(SessionOptions{.firstScene = scene, .trace = &sink});
    session.GetEngine().GetLog().SetEcho(false);
    session.Frame();
    // The animators are collected first and played after the walk, so Play never runs while Visit
    // is still going through the objects.
    std::vector<Animator*> animators;
    session.GetEngine().Visit([&](SceneObject& object) {
      for (const auto& component : object.Components()) {
        if (auto* animator = dynamic_cast<Animator*>(component.get())) {
          animators.push_back(animator);
        }
      }
      return true;
    });
    for (Animator* animator : animators) {
      // An animator whose Controller() is null has no states to go through and is skipped.
      if (const ControllerDef* def = animator->Controller()) {
        for (const StateDef& state : def->states) {
          animator->Play(state.name);
        }
      }
    }
    // The scene may log problems of other kinds. Here a problem counts as a failure if its text
    // contains "Animator".
    for (const std::string& warning : sink.problems) {
      EXPECT_EQ(warning.find("Animator"), std::string::npos) << warning;
    }
  }
}

TEST(AnimData, TheSampleSceneAnimates) {
  DataLibrary library(INK_SOURCE_DATA_DIR, GameRegistry());
  const std::string file = std::string(INK_SOURCE_DATA_DIR) + "/samples/animation.json";
  std::ifstream in(file);
  ASSERT_TRUE(in) << file;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const SceneDef scene = library.ParseScene(text, "data/samples/animation.json");

  TraceRecorder sink;
  TestEngine engine{EngineDef{}};
  engine.GetLog().SetEcho(false);
  engine.SetTrace(&sink);
  // Lent before the scene is instantiated, so the library is in the engine by the time the scene's
  // animators are created.
  engine.Lend(GameAnimations());
  InstantiateScene(engine, scene);
  // 30 frames of 1/60 s bring the scene to 0.5 s, and the expectations below describe the pose at
  // that moment, such as the pinwheel's quarter turn. Another frame count needs other numbers.
  for (int i = 0; i < 30; ++i) {
    engine.RunFrame(1.0 / 60);
  }
  const SceneObject& pinwheel = *engine.FindPath("/Pinwheel");
  EXPECT_NEAR(pinwheel.LocalRotation(), 90, 0.01f);
  EXPECT_GT(pinwheel.LocalScale().x, 1);
  EXPECT_TRUE(pinwheel.FindChild("Arm/Spark")->IsActiveSelf());
  EXPECT_GT(pinwheel.FindChild("Arm/Dot")->LocalPosition().x, 0.6f);
  EXPECT_LT(pinwheel.FindChild("Arm/Dot")->Get<SpriteRenderer>()->GetColor().a, 1);
  // The streamed message is evaluated only if the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(sink.problems.empty()) << sink.problems.front();
}

}  // namespace
}  // namespace ink
