// The ball's colour applied to a running level: the goal, the stars, the ball with its effects and
// every splat already painted.
#include <gtest/gtest.h>

#include "core/game_values.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "play/ball_colors.hpp"
#include "play/goal.hpp"
#include "scenario.hpp"
#include "support/code_obstacle.hpp"
#include "support/shot_script.hpp"

namespace ink::scenario {
namespace {

using support::AddObstacle;
using support::ShotAt;

// Every object with one of the splat tags, active or not.
std::vector<SceneObject*> Splats(Engine& engine) {
  std::vector<SceneObject*> splats;
  engine.Visit([&](SceneObject& object) {
    if (object.Tag() == "ColorSplat" || object.Tag() == "FloorColorSplat" ||
        object.Tag() == "WallColorSplat") {
      splats.push_back(&object);
    }
    return true;
  });
  return splats;
}

// A shot up through an obstacle into the top wall leaves a splat of each kind; the obstacle then
// vanishes with its splat, and the colour is applied.
TEST(BallColorsTest, EverySplatPaintedTakesTheColourAtFullOpacityAndTheBallAndGoalFollow) {
  Scenario game;
  ASSERT_TRUE(game.Run("frames 1"));
  SceneObject& obstacle = AddObstacle(game.GetEngine(), {.position = {0, 0}, .bodyScale = {1.5f, 0.4f}});
  ASSERT_TRUE(game.Run("wait 1.1\n" + ShotAt(90) + "wait 2.5"));
  ASSERT_EQ(game.GetEngine().FindAllWithTag("ColorSplat").size(), 1u);
  ASSERT_EQ(game.GetEngine().FindAllWithTag("WallColorSplat").size(), 1u);
  ASSERT_EQ(game.GetEngine().FindAllWithTag("FloorColorSplat").size(), 2u);
  obstacle.SetActive(false);

  const Color purple = GameValues::GetColorFromNumber(5);
  ApplyBallColorToLevel(game.GetEngine(), purple);
  const std::vector<SceneObject*> splats = Splats(game.GetEngine());
  ASSERT_EQ(splats.size(), 4u);
  for (const SceneObject* splat : splats) {
    EXPECT_EQ(splat->Get<SpriteRenderer>()->GetColor(), purple) << splat->Path();
  }
  EXPECT_EQ(game.ComponentAt<SpriteRenderer>("/Player/PlayerSprite").GetColor(), purple);
  EXPECT_EQ(game.ComponentAt<SpriteRenderer>("/Player/CircleEdge").GetColor(), (Color{0, 0, 0, 1}));
  Goal& goal = game.ComponentAt<Goal>("/Goal");
  EXPECT_EQ(goal.playerColor, purple);
  EXPECT_EQ(goal.explosion1->GetColor(), purple);
  const Gradient& trail =
      game.Object("/Player/ParticleEffects").Child(3)->Get<ParticleEmitter>()->colorOverLifetime;
  EXPECT_EQ(trail.AlphaKeys(), (std::vector<GradientAlphaKey>{{1, 0}, {0.5f, 1}}));
  EXPECT_NEAR(trail.ColorKeys()[0].color.r, 0.6f, 1e-6f) << "the ball's particles are a shade lighter";

  // A splat painted after the change wears the new colour by its template; a second change repaints it.
  const Color blue = GameValues::GetColorFromNumber(3);
  ApplyBallColorToLevel(game.GetEngine(), blue);
  for (const SceneObject* splat : Splats(game.GetEngine())) {
    EXPECT_EQ(splat->Get<SpriteRenderer>()->GetColor(), blue) << splat->Path();
  }
  EXPECT_EQ(game.ComponentAt<SpriteRenderer>("/Player/CircleEdge").GetColor(), (Color{1, 1, 1, 1}));
}

}  // namespace
}  // namespace ink::scenario
