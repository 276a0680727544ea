// The level's stars: lit by the ball passing through, put out by the next spawn, counted by the
// goal's question, tinted with the ball's colour. Level 1 has two stars, "/Stars/Star0" and "Star1".
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "core/game_values.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "play/star.hpp"
#include "play/stars.hpp"
#include "scenario.hpp"
#include "support/ball_flight.hpp"

namespace ink::scenario {
namespace {

using support::kBallSpeed;

// Each test plays level 1 in a session of its own, flying the ball or another body through a star
// and then comparing three views of the result: the star's own flag, the state of its collider and
// glow objects, and the trace of animations and sounds. The trace runs from the start of the
// session, so the expected lists and counts cover everything the test has done so far.
class StarsTest : public ::testing::Test {
 protected:
  static std::string StarPath(int i) { return "/Stars/Star" + std::to_string(i); }
  Star& StarAt(int i) { return game.ComponentAt<Star>(StarPath(i)); }
  Stars& AllStars() { return game.ComponentAt<Stars>("/Stars"); }
  bool ColliderOn(int i) { return game.ComponentAt<CircleCollider2D>(StarPath(i)).IsEnabled(); }

  std::size_t StarHitSounds() const {
    std::size_t n = 0;
    for (const TraceRecord& record : game.Events("sound")) {
      n += record["name"] == "StarHit" ? 1 : 0;
    }
    return n;
  }

  // A failed ASSERT here leaves only this helper, so the calling test runs on with an unlit star
  // and may report further failures that follow from this one.
  void LightWithBall(int i) {
    EXPECT_TRUE(game.FlyUpThrough(game.Object("/Player"), game.Object(StarPath(i)).Position().xy()));
    ASSERT_TRUE(StarAt(i).isHit) << "star " << i << " was not lit";
  }

  Scenario game{SessionOptions{.firstScene = "1"}};
};

TEST_F(StarsTest, TheBallLightsAStarOnceThoughItPassesTwice) {
  ASSERT_TRUE(game.Run("frames 1"));
  SceneObject& ball = game.Object("/Player");
  const Vec2 star = game.Object(StarPath(0)).Position().xy();
  support::Launch(ball, {star.x, star.y - 0.8f}, {0, kBallSpeed});
  ParticleEmitter& burst = game.ComponentAt<ParticleEmitter>(StarPath(0) + "/HitParticles");
  // Stepping single frames ends the loop in the very frame of the hit, from which the burst checks
  // below count. The limit of 30 turns a miss into a failed assertion instead of an endless loop.
  for (int frame = 0; frame < 30 && !StarAt(0).isHit; ++frame) {
    ASSERT_TRUE(game.Run("frames 1"));
  }
  ASSERT_TRUE(StarAt(0).isHit);
  EXPECT_FALSE(ColliderOn(0));
  EXPECT_FALSE(game.Object(StarPath(0) + "/Glow1").IsActiveSelf());
  EXPECT_FALSE(game.Object(StarPath(0) + "/Glow2").IsActiveSelf());
  EXPECT_TRUE(burst.isEmitting) << "the hit burst starts at once";
  // At 60 frames a second 0.05 s is three frames: after two (0.033 s) the burst still emits, after
  // the third it has stopped, while particles already emitted live on.
  ASSERT_TRUE(game.Run("frames 2"));
  EXPECT_TRUE(burst.isEmitting);
  ASSERT_TRUE(game.Run("frames 1"));
  EXPECT_FALSE(burst.isEmitting) << "and stops 0.05 s later";
  EXPECT_GT(burst.ParticleCount(), 0u);

  // Past the star, then back down through it.
  ASSERT_TRUE(game.Run("wait 0.3"));
  ball.Get<Rigidbody2D>()->SetVelocity({0, -kBallSpeed});
  ASSERT_TRUE(game.Run("wait 0.6"));
  // Without proof of the second crossing, the single animation and sound expected below would also
  // pass for a ball that never came back.
  ASSERT_LT(ball.Position().y, star.y - 0.5f) << "the ball crossed the star a second time";
  EXPECT_EQ(game.StatesPlayed(StarPath(0)), std::vector<std::string>{"HitStarAnim"});
  EXPECT_EQ(StarHitSounds(), 1u);
  EXPECT_TRUE(StarAt(0).IsHit());
}

TEST_F(StarsTest, OnlyTheBallLightsAStar) {
  ASSERT_TRUE(game.Run("frames 1"));
  for (const char* tag : {"Obstacle", "Untagged", "SpawnArea"}) {
    SceneObject& intruder = game.GetEngine().CreateObject(std::string("Intruder") + tag);
    intruder.SetTag(tag);
    intruder.SetPosition({0, -6, 0});
    intruder.Add<Rigidbody2D>().gravityScale = 0;
    intruder.Add<CircleCollider2D>().radius = 0.2f;
    EXPECT_TRUE(game.FlyUpThrough(intruder, game.Object(StarPath(0)).Position().xy()));
    // An intruder that stopped short would leave the star unlit too, so its passage has to be
    // shown first.
    EXPECT_GT(intruder.Position().y, game.Object(StarPath(0)).Position().y) << tag << " went through";
    EXPECT_FALSE(StarAt(0).isHit) << tag;
    EXPECT_TRUE(ColliderOn(0)) << tag;
    EXPECT_TRUE(game.Object(StarPath(0) + "/Glow1").IsActiveSelf()) << tag;
    game.GetEngine().Destroy(intruder);
  }
  EXPECT_TRUE(game.StatesPlayed(StarPath(0)).empty());
  EXPECT_EQ(StarHitSounds(), 0u);
}

TEST_F(StarsTest, SpawningTheBallPutsOutTheLitStarsOnly) {
  ASSERT_TRUE(game.Run("wait 1.1"));
  LightWithBall(0);
  ASSERT_FALSE(StarAt(1).isHit);
  ASSERT_TRUE(game.Run("press -1.2 -3.4\nframes 1\nrelease\nframes 1"));
  // The reset belongs to the spawn, so the ball must have landed within 0.001 of the pressed point
  // before the stars are judged.
  ASSERT_LT((game.Object("/Player").Position().xy() - Vec2{-1.2f, -3.4f}).Length(), 1e-3f)
      << "the ball was placed";

  EXPECT_FALSE(StarAt(0).isHit);
  EXPECT_TRUE(ColliderOn(0));
  EXPECT_TRUE(game.Object(StarPath(0) + "/Glow1").IsActiveSelf());
  EXPECT_TRUE(game.Object(StarPath(0) + "/Glow2").IsActiveSelf());
  EXPECT_EQ(game.StatesPlayed(StarPath(0)), (std::vector<std::string>{"HitStarAnim", "ResetStarAnim"}));
  EXPECT_TRUE(game.StatesPlayed(StarPath(1)).empty()) << "an unlit star's animation is not restarted";

  LightWithBall(0);  // enterable again after the reset
  EXPECT_EQ(game.StatesPlayed(StarPath(0)).back(), "HitStarAnim");
}

TEST_F(StarsTest, NoStarsLeftOnlyOnceEveryStarIsLit) {
  ASSERT_TRUE(game.Run("frames 1"));
  ASSERT_EQ(game.Object("/Stars").ChildCount(), 2u);
  EXPECT_FALSE(AllStars().NoStarsLeft()) << "none lit";
  // Lighting one star separates "all lit" from "any lit"; taking star 1 first also catches an
  // answer read from the last star alone.
  LightWithBall(1);
  EXPECT_FALSE(AllStars().NoStarsLeft()) << "one of two lit";
  LightWithBall(0);
  EXPECT_TRUE(AllStars().NoStarsLeft()) << "all lit";

  SceneObject& empty = game.GetEngine().CreateObject("EmptyStars");
  EXPECT_TRUE(empty.Add<Stars>().NoStarsLeft()) << "a level without stars";
}

TEST_F(StarsTest, RecolouringTintsEveryStarsGlowAndBurstAndKeepsItsState) {
  ASSERT_TRUE(game.Run("frames 1"));
  LightWithBall(0);
  const Color spriteBefore = game.ComponentAt<SpriteRenderer>(StarPath(0)).GetColor();
  const Color green = GameValues::GetColorFromNumber(2);
  AllStars().SetColorToStars(green);

  struct Key {
    float time;
    float alpha;
  };
  // The glow's alpha climbs evenly to 0.8, hence 0.4 halfway. The burst's rises to 0.4 at 0.62 and
  // falls to 0 at 1; the keys at 0.31 and 0.81 are the midpoints of those two slopes, so both
  // expect 0.2.
  const Key glowKeys[] = {{0, 0}, {0.5f, 0.4f}, {1, 0.8f}};
  const Key burstKeys[] = {{0, 0}, {0.31f, 0.2f}, {0.62f, 0.4f}, {0.81f, 0.2f}, {1, 0}};
  const auto expectTint = [&](const std::string& emitterPath, std::span<const Key> keys) {
    const Gradient& gradient = game.ComponentAt<ParticleEmitter>(emitterPath).colorOverLifetime;
    for (const Key& key : keys) {
      const Color c = gradient.Evaluate(key.time);
      EXPECT_TRUE(Color::Approx(c, {green.r, green.g, green.b, key.alpha}))
          << emitterPath << " at " << key.time << ": " << c.r << " " << c.g << " " << c.b << " " << c.a;
    }
  };
  for (int i = 0; i < 2; ++i) {
    // Star 0 is lit and its glows are inactive, yet they must take the tint too, since the next
    // spawn shows them again.
    expectTint(StarPath(i) + "/Glow1", glowKeys);
    expectTint(StarPath(i) + "/Glow2", glowKeys);
    expectTint(StarPath(i) + "/HitParticles", burstKeys);
  }
  EXPECT_TRUE(StarAt(0).isHit) << "a lit star stays lit";
  EXPECT_FALSE(ColliderOn(0));
  EXPECT_FALSE(game.Object(StarPath(0) + "/Glow1").IsActiveSelf());
  EXPECT_FALSE(StarAt(1).isHit);
  EXPECT_EQ(game.ComponentAt<SpriteRenderer>(StarPath(0)).GetColor(), spriteBefore)
      << "the star's own sprite";
}

}  // namespace
}  // namespace ink::scenario
