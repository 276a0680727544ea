// The finale's ball: its colours from "PlayerColor", the trigger that turns solid once a collider
// has left it, and the explosion on the first contact after that, which leads back to the last level.
#include <gtest/gtest.h>

#include <string>

#include "core/game_values.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_renderer.hpp"
#include "scenario.hpp"

namespace ink::scenario {
namespace {

constexpr const char* kFinale = "GameOverScene";
constexpr const char* kBall = "/GameOverPlayer";
constexpr double kSecondScriptPush = 33.5;  // seconds from the scene's first frame

bool NearColor(Color a, Color b) {
  const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}

int SoundsPlayed(const Scenario& game, const std::string& name) {
  int count = 0;
  for (const TraceRecord& record : game.Events("sound")) {
    count += record["name"] == name ? 1 : 0;
  }
  return count;
}

// The ball, its trail and the three emitters wear the stored colour; the emitters' particles fade in
// over the first fifth of their life and out again. Any number outside 0..7 is cyan.
TEST(FinaleBallTest, TheBallItsTrailAndItsEmittersWearTheStoredColour) {
  for (const int stored : {3, 0, 7, 12, -1}) {
    SCOPED_TRACE(stored);
    Scenario game(SessionOptions{.firstScene = kFinale});
    ASSERT_TRUE(game.Run("pref set PlayerColor " + std::to_string(stored) + "\nframes 1"));
    const Color color = GameValues::GetColorFromNumber(stored);
    EXPECT_TRUE(NearColor(game.ComponentAt<SpriteRenderer>(kBall).GetColor(), color));
    const auto& trail = game.ComponentAt<TrailRenderer>(kBall);
    EXPECT_TRUE(NearColor(trail.startColor, color));
    EXPECT_TRUE(NearColor(trail.endColor, color));
    for (const char* effect : {"CircleEffect", "CrazyParticles", "TrailParticles"}) {
      SCOPED_TRACE(effect);
      const Gradient& gradient =
          game.ComponentAt<ParticleEmitter>(std::string(kBall) + "/" + effect).colorOverLifetime;
      const struct { float time, alpha; } points[] = {{0, 0}, {0.1f, 0.5f}, {0.2f, 1}, {0.6f, 0.5f}, {1, 0}};
      for (const auto& point : points) {
        EXPECT_TRUE(NearColor(gradient.Evaluate(point.time), Color{color.r, color.g, color.b, point.alpha}))
            << "at " << point.time;
      }
    }
  }
  Scenario blue(SessionOptions{.firstScene = kFinale});
  ASSERT_TRUE(blue.Run("pref set PlayerColor 3\nframes 1"));
  EXPECT_TRUE(NearColor(blue.ComponentAt<SpriteRenderer>(kBall).GetColor(), Color{0, 0, 1, 1}));
}

// While the ball is a trigger, a collider that enters it sets nothing off. Once that collider has
// left, the ball is solid, and its next contact (the start block it still lies in) explodes it.
TEST(FinaleBallTest, ACollidersLeaveTurnsTheTriggerSolidAndTheNextContactExplodes) {
  Scenario game(SessionOptions{.firstScene = kFinale});
  ASSERT_TRUE(game.Run("pref set CompletedGame 1\nframes 1\nwait 2"));
  auto& collider = game.ComponentAt<CircleCollider2D>(kBall);
  SceneObject& target = game.Object("/FinaleTargetBlock");
  const Vec3 targetPlace = target.Position();
  target.SetPosition(game.Object(kBall).Position());
  ASSERT_TRUE(game.Run("wait 1"));
  EXPECT_TRUE(collider.IsTrigger());
  EXPECT_EQ(SoundsPlayed(game, "EasterEggShockwave"), 0);
  target.SetPosition(targetPlace);
  ASSERT_TRUE(game.Run("frames 3"));
  EXPECT_FALSE(collider.IsTrigger());
  EXPECT_EQ(SoundsPlayed(game, "EasterEggShockwave"), 1);
  ASSERT_TRUE(game.Run("wait 0.7\nexpect scene 0"));
}

// The ball waits hidden inside the start block, a trigger that the block passes through. The push
// shows it; once it is out of the block it is solid, and its first contact (the block on the right)
// explodes it: it stops and vanishes, the sound plays, both effects fire, and the game fades back to
// the level named by "LevelReached". The same on the narrowest screen, where the blocks come closest.
TEST(FinaleBallTest, TheBallTurnsSolidOnceOutOfItsBlockAndExplodesOnItsFirstContact) {
  for (const ScreenSize screen : {ScreenSize{1080, 1920}, ScreenSize{1000, 2320}}) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    Scenario game(SessionOptions{.screen = screen, .firstScene = kFinale});
    ASSERT_TRUE(game.Run("pref set CompletedGame 1\npref set LevelReached 4\nframes 1"));
    const double start = game.GetEngine().Time();
    auto& collider = game.ComponentAt<CircleCollider2D>(kBall);
    auto& sprite = game.ComponentAt<SpriteRenderer>(kBall);
    auto& body = game.ComponentAt<Rigidbody2D>(kBall);
    auto& circleEffect = game.ComponentAt<ParticleEmitter>(std::string(kBall) + "/CircleEffect");
    auto& crazyParticles = game.ComponentAt<ParticleEmitter>(std::string(kBall) + "/CrazyParticles");
    EXPECT_TRUE(collider.IsTrigger());
    EXPECT_FALSE(sprite.IsEnabled());

    const auto at = [&](double seconds) {
      return "wait " + std::to_string(seconds - (game.GetEngine().Time() - start));
    };
    ASSERT_TRUE(game.Run(at(kSecondScriptPush - 0.05)));
    EXPECT_FALSE(sprite.IsEnabled());
    EXPECT_EQ(body.Velocity(), (Vec2{0, 0}));
    ASSERT_TRUE(game.Run(at(kSecondScriptPush + 0.05)));
    EXPECT_TRUE(sprite.IsEnabled());
    EXPECT_NEAR(body.Velocity().x, 2.4f, 1e-4f) << "120 units of force for one 0.02 s step on a mass of 1";
    EXPECT_TRUE(collider.IsTrigger()) << "still in the start block";
    EXPECT_EQ(SoundsPlayed(game, "EasterEggShockwave"), 0);

    // Out of the block (its right edge at -1.35, the ball's radius 0.2): solid, still flying.
    while (game.Object(kBall).Position().x < -1.1f) {
      ASSERT_TRUE(game.Run("frames 1"));
    }
    ASSERT_TRUE(game.Run("frames 2"));
    EXPECT_FALSE(collider.IsTrigger());
    EXPECT_NEAR(body.Velocity().x, 2.4f, 1e-4f);
    EXPECT_EQ(SoundsPlayed(game, "EasterEggShockwave"), 0);

    // Across the screen into the block on the right (its left face at 1.45).
    while (SoundsPlayed(game, "EasterEggShockwave") == 0 && game.GetEngine().Time() - start < 40) {
      ASSERT_TRUE(game.Run("frames 1"));
    }
    EXPECT_EQ(SoundsPlayed(game, "EasterEggShockwave"), 1);
    EXPECT_NEAR(game.Object(kBall).Position().x, 1.25f, 0.06f);
    EXPECT_EQ(body.Velocity(), (Vec2{0, 0}));
    EXPECT_FALSE(sprite.IsEnabled());
    EXPECT_TRUE(circleEffect.isEmitting);
    EXPECT_TRUE(crazyParticles.isEmitting);
    ASSERT_TRUE(game.Run("frames 1"));
    EXPECT_GT(circleEffect.ParticleCount(), 0u);
    EXPECT_GT(crazyParticles.ParticleCount(), 0u);
    ASSERT_TRUE(game.Run("wait 0.6\nexpect scene GameOverScene\nwait 0.1\nexpect scene 4"));
    EXPECT_EQ(SoundsPlayed(game, "EasterEggShockwave"), 1);
  }
}

}  // namespace
}  // namespace ink::scenario
