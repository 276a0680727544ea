// The goal and the win: opening with the stars, its colours, the progress and coins stored at the
// ball's entry, the pull, the shockwave and the explosions, and the fade to the next level or the
// finale. Most cases play scratch levels made from level 1 with no stars and no obstacles unless a
// case gives some, with the goal where the case puts it.
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/scene_fader.hpp"
#include "level/obstacle_manager.hpp"
#include "platform/anim/animator.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/store/pref_store.hpp"
#include "play/goal.hpp"
#include "play/player_handler.hpp"
#include "play/shockwave_script.hpp"
#include "play/star.hpp"
#include "scenario.hpp"
#include "support/ball_flight.hpp"
#include "support/scratch_levels.hpp"
#include "support/shot_script.hpp"

namespace ink::scenario {
namespace {

using support::kBallSpeed;
using support::Launch;
using support::LevelEdit;
using support::ObstacleEntry;
using support::ScratchLevels;
using support::StarEntry;

constexpr double kFrame = 1.0 / 60;       // the scenario's frame time
constexpr double kSlack = kFrame + 1e-4;  // a timed step lands in the first frame after its moment
const Color kRed{1, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};

const std::vector<GradientAlphaKey> kGoalAlphas{{0, 0}, {0.8f, 0.2f}, {0, 1}};

class GoalTest : public ::testing::Test {
 protected:
  // Plays scratch level `number`: level 1 with no stars and no obstacles unless `edit` gives them.
  // `prefs` runs before the first frame. With `last`, the same level is also written as each level
  // after `number` up to `last`, which becomes the build's last level.
  void Load(int number, LevelEdit edit = {}, const std::string& prefs = "", int last = 0) {
    if (!edit.stars) {
      edit.stars = std::vector<std::string>{};
    }
    if (!edit.obstacles) {
      edit.obstacles = std::vector<std::string>{};
    }
    if (!edit.goal) {
      edit.goal = Vec2{0.5f, 1};
    }
    levels_ = std::make_unique<ScratchLevels>();
    for (int level = number; level <= std::max(number, last); ++level) {
      levels_->Write(level, edit);
    }
    if (last > 0) {
      levels_->RemoveLevelsAfter(last);
    }
    Start(SessionOptions{.dataDir = levels_->Path(), .firstScene = std::to_string(number)}, prefs);
  }
  void Start(SessionOptions options, const std::string& prefs = "") {
    game_ = std::make_unique<Scenario>(std::move(options));
    ASSERT_TRUE(game_->Run(prefs + "frames 1"));
  }

  Scenario& Game() { return *game_; }
  Engine& GetEngine() { return game_->GetEngine(); }
  Goal& TheGoal() { return game_->ComponentAt<Goal>("/Goal"); }
  SceneObject& Ball() { return game_->Object("/Player"); }
  bool IsActive(const std::string& path) { return game_->Object(path).IsActiveInHierarchy(); }
  int Pref(std::string_view key, int absent = -1) { return GetEngine().Get<PrefStore>().GetInt(key, absent); }

  // Sends the ball up into the goal and runs frames until the win starts; the game time of the
  // entry's frame.
  double EnterGoal() {
    const Vec2 goal = game_->Object("/Goal").Position().xy();
    Launch(Ball(), {goal.x, goal.y - 0.8f}, {0, kBallSpeed});
    for (int frame = 0; frame < 60 && TheGoal().winPhase != Goal::WinPhase::DrawingIn; ++frame) {
      EXPECT_TRUE(game_->Run("frames 1"));
    }
    EXPECT_EQ(TheGoal().winPhase, Goal::WinPhase::DrawingIn) << "the ball did not win";
    return GetEngine().Time();
  }
  // Runs frames until `done` holds (at most `seconds`); the game time of that frame, or -1.
  template <class Done>
  double RunUntil(Done done, double seconds) {
    for (double t = 0; t < seconds; t += kFrame) {
      if (done()) {
        return GetEngine().Time();
      }
      EXPECT_TRUE(game_->Run("frames 1"));
    }
    return done() ? GetEngine().Time() : -1;
  }

  // Game times at which the sound was played.
  std::vector<double> SoundTimes(const std::string& name) const {
    std::vector<double> times;
    for (const TraceRecord& record : game_->Events("sound")) {
      if (record["name"] == name) {
        times.push_back(record["t"].get<double>());
      }
    }
    return times;
  }
  // The keys written to the store at or after `since`.
  // The keys written from `since` until the next scene loads (whose set-up writes keys of its own:
  // the shops store the chosen colour and trail).
  std::vector<std::string> KeysWritten(double since) const {
    double until = std::numeric_limits<double>::infinity();
    for (const TraceRecord& record : game_->Events("scene")) {
      if (const double t = record["t"].get<double>(); t > since) {
        until = std::min(until, t);
      }
    }
    std::vector<std::string> keys;
    for (const TraceRecord& record : game_->Events("pref")) {
      const double t = record["t"].get<double>();
      if (t >= since - 1e-9 && t < until && record.contains("key")) {
        keys.push_back(record["key"].get<std::string>());
      }
    }
    return keys;
  }

  const Gradient& GradientOf(const std::string& path) {
    return game_->ComponentAt<ParticleEmitter>(path).colorOverLifetime;
  }
  static void ExpectGradient(const Gradient& gradient, Color color,
                             const std::vector<GradientAlphaKey>& alphas, const std::string& label) {
    ASSERT_EQ(gradient.ColorKeys().size(), 1u) << label;
    const Color key = gradient.ColorKeys()[0].color;
    EXPECT_TRUE(Color::Approx({key.r, key.g, key.b, 1}, {color.r, color.g, color.b, 1})) << label;
    EXPECT_EQ(gradient.ColorKeys()[0].time, 0.0f) << label;
    EXPECT_EQ(gradient.AlphaKeys(), alphas) << label;
  }

 private:
  std::unique_ptr<ScratchLevels> levels_;
  std::unique_ptr<Scenario> game_;
};

TEST_F(GoalTest, TheFirstWinOfALevelPaysItsCoinsAndOpensTheNextLevel) {
  // Level 10 is the scratch build's last level: after it the finale opens and "LevelReached" stays 10.
  struct Case {
    int level;
    int reward;
    const char* sound;
    const char* shown;
    const char* hidden;
    const char* next;
  };
  for (const Case& c :
       {Case{9, 10, "WinCoins", "/Goal/GoalCoins", "/Goal/GoalCoinsBig", "10"},
        Case{10, 25, "WinCoinsBig", "/Goal/GoalCoinsBig", "/Goal/GoalCoins", "GameOverScene"}}) {
    SCOPED_TRACE(c.level);
    Load(c.level, {},
         "pref set LevelReached " + std::to_string(c.level) +
             "\npref set Coins 7\npref set PositionHint 1\npref set AngleHint 1\npref set SpawnAreaHint 1\n",
         10);
    EnterGoal();
    EXPECT_EQ(Pref("LevelReached"), c.level + 1);
    EXPECT_EQ(Pref("Coins"), 7 + c.reward);
    for (const char* hint : {"PositionHint", "AngleHint", "SpawnAreaHint"}) {
      EXPECT_EQ(Pref(hint), 0) << hint;
    }
    EXPECT_TRUE(TheGoal().wonLevelForFirstTime);
    EXPECT_EQ(TheGoal().wonBigCoins, c.reward == 25);
    // The reward is shown with the shockwave, two seconds after the entry.
    EXPECT_FALSE(IsActive(c.shown));
    EXPECT_TRUE(SoundTimes(c.sound).empty());
    ASSERT_TRUE(Game().Run("wait 2.05"));
    EXPECT_TRUE(IsActive(c.shown));
    EXPECT_FALSE(IsActive(c.hidden));
    EXPECT_EQ(SoundTimes(c.sound).size(), 1u);
    EXPECT_TRUE(SoundTimes(c.reward == 25 ? "WinCoins" : "WinCoinsBig").empty());
    ASSERT_TRUE(Game().Run("wait 2.8\nexpect scene " + std::string(c.next)));
    EXPECT_EQ(Pref("LevelReached"), 10);
  }
}

TEST_F(GoalTest, TheCoinsStopAtTheLargestStoredIntegerAndANegativeCountIsPaidAsUsual) {
  // Shipped level 1 won by its hint through the driver; its reward is 10 coins.
  struct Case {
    const char* before;
    const char* after;
  };
  for (const Case& c : {Case{"2147483647", "2147483647"}, Case{"2147483646", "2147483647"},
                        Case{"2147483637", "2147483647"}, Case{"-25", "-15"}}) {
    SCOPED_TRACE(c.before);
    Scenario game(SessionOptions{.firstScene = "1"});
    ASSERT_TRUE(game.Run("pref set Coins " + std::string(c.before) + "\nframes 1"));
    const SceneObject& marker = game.Object("/HintPos");
    const Vec2 press = marker.Position().xy();
    ASSERT_TRUE(game.Run("wait 1.1\n" + support::ShotAt(support::LevelHintAngle(game.GetEngine()), press)));
    for (int step = 0; step < 40 && game.GetEngine().ActiveSceneName() != "2"; ++step) {
      ASSERT_TRUE(game.Run("wait 0.5"));
    }
    ASSERT_TRUE(game.Run("expect scene 2\nexpect pref Coins " + std::string(c.after)));
  }
}

TEST_F(GoalTest, TheCoinsRiseOverALowGoalAndSinkUnderOneNearTheTopWall) {
  struct Case {
    float goalY;
    const char* state;
    float endY;  // the coins' height over the goal when they fade
  };
  for (const Case& c : {Case{1, "CoinsRise", 1.15f}, Case{4, "CoinsSink", -1.15f}}) {
    SCOPED_TRACE(c.goalY);
    Load(3, {.goal = Vec2{0.5f, c.goalY}}, "pref set LevelReached 3\n");
    EnterGoal();
    ASSERT_TRUE(Game().Run("wait 2.05"));
    ASSERT_TRUE(IsActive("/Goal/GoalCoins"));
    EXPECT_EQ(Game().ComponentAt<Animator>("/Goal/GoalCoins").CurrentState(), c.state);
    ASSERT_TRUE(Game().Run("wait 1.6"));
    EXPECT_NEAR(Game().Object("/Goal/GoalCoins").LocalPosition().y, c.endY, 1e-3f);
  }
}

TEST_F(GoalTest, AReplayOfAWonLevelStoresAndPaysNothingButRunsTheWholeWin) {
  Load(9, {}, "pref set LevelReached 12\npref set Coins 7\npref set PositionHint 1\n", 10);
  const double entry = EnterGoal();
  ASSERT_TRUE(Game().Run("wait 2.05"));
  EXPECT_FALSE(TheGoal().wonLevelForFirstTime);
  EXPECT_FALSE(IsActive("/Goal/GoalCoins"));
  EXPECT_FALSE(IsActive("/Goal/GoalCoinsBig"));
  EXPECT_TRUE(SoundTimes("WinCoins").empty());
  EXPECT_TRUE(SoundTimes("WinCoinsBig").empty());
  EXPECT_EQ(SoundTimes("Shockwave").size(), 1u);
  ASSERT_TRUE(Game().Run("wait 2.8\nexpect scene 10"));
  EXPECT_TRUE(KeysWritten(entry).empty());
  EXPECT_EQ(Pref("LevelReached"), 12);
  EXPECT_EQ(Pref("Coins"), 7);
  EXPECT_EQ(Pref("PositionHint"), 1);
}

TEST_F(GoalTest, TheTutorialPaysNothingButRaisesTheLevelAndClearsTheHints) {
  // The real level 0: the ball lights its star on the way up into the goal.
  const char* tutorialObjects[] = {"/TutorialAnimation", "/MenuTutorialText", "/TutorialHand"};
  struct Case {
    int levelReached;
    int levelReachedAfter;
    int hintsAfter;
  };
  for (const Case& c : {Case{0, 1, 0}, Case{4, 4, 1}}) {
    SCOPED_TRACE(c.levelReached);
    Start(SessionOptions{.firstScene = "0"}, "pref set LevelReached " + std::to_string(c.levelReached) +
                                                 "\npref set PositionHint 1\npref set SpawnAreaHint 1\n");
    for (const char* path : tutorialObjects) {
      EXPECT_TRUE(IsActive(path)) << path;
    }
    EXPECT_TRUE(Game().FlyUpThrough(Ball(), Game().Object("/Stars/Star0").Position().xy(), 0.6f));
    ASSERT_TRUE(Game().ComponentAt<Star>("/Stars/Star0").isHit);
    EnterGoal();
    EXPECT_EQ(Pref("LevelReached"), c.levelReachedAfter);
    EXPECT_EQ(Pref("PositionHint"), c.hintsAfter);
    EXPECT_EQ(Pref("SpawnAreaHint"), c.hintsAfter);
    EXPECT_EQ(Pref("Coins"), -1) << "no coins for the tutorial";
    for (const char* path : tutorialObjects) {
      EXPECT_FALSE(IsActive(path)) << path << " is switched off on every win";
    }
    ASSERT_TRUE(Game().Run("wait 2.05"));
    EXPECT_TRUE(SoundTimes("WinCoins").empty());
    EXPECT_TRUE(SoundTimes("WinCoinsBig").empty());
    EXPECT_FALSE(IsActive("/Goal/GoalCoins"));
    EXPECT_FALSE(IsActive("/Goal/GoalCoinsBig"));
  }
}

TEST_F(GoalTest, AGoalWithoutStarsIsOpenFromTheStartAndKeepsTheColourItIsGiven) {
  Load(1);
  ASSERT_TRUE(Game().Run("frames 5"));
  EXPECT_TRUE(TheGoal().goalIsActive);
  EXPECT_TRUE(Game().StatesPlayed("/Goal/ActivateEffect").empty()) << "it never opened: it was open";
  TheGoal().SetGoalColor(kRed);
  ExpectGradient(GradientOf("/Goal/GoalParticles"), kRed, kGoalAlphas, "goal particles at once");
  ExpectGradient(GradientOf("/Goal/SuckInParticles"), kRed, {{0, 0}, {0.8f, 0.6f}}, "suck-in particles");
  ExpectGradient(GradientOf("/Goal/ExpandingCircle"), kRed, {{0, 0}, {1, 0.8f}, {0, 1}}, "ring particles");
  for (const char* path : {"/Goal/Shockwave/Explosion1", "/Goal/Shockwave/Explosion2"}) {
    EXPECT_EQ(Game().ComponentAt<SpriteRenderer>(path).GetColor(), kRed) << path;
  }
  ASSERT_TRUE(Game().Run("wait 0.5"));
  ExpectGradient(GradientOf("/Goal/GoalParticles"), kRed, kGoalAlphas, "still the ball's colour");
}

TEST_F(GoalTest, AClosedGoalStaysWhiteAndTakesTheBallsColourJustAfterTheLastStarOpensIt) {
  Load(1, {.stars = std::vector<std::string>{StarEntry("Star0", {1.5f, -1})}, .goal = Vec2{-1, 1.5f}});
  EXPECT_FALSE(TheGoal().goalIsActive) << "unlit stars close the goal in its first frame";
  ExpectGradient(GradientOf("/Goal/GoalParticles"), kWhite, kGoalAlphas, "closed");
  TheGoal().SetGoalColor(kRed);
  ExpectGradient(GradientOf("/Goal/GoalParticles"), kWhite, kGoalAlphas, "recoloured while closed");
  EXPECT_EQ(Game().ComponentAt<SpriteRenderer>("/Goal/Shockwave/Explosion1").GetColor(), kRed);

  Launch(Ball(), {1.5f, -1.8f}, {0, kBallSpeed});
  const double opened = RunUntil([&] { return TheGoal().goalIsActive; }, 1);
  ASSERT_GT(opened, 0);
  EXPECT_EQ(Game().StatesPlayed("/Goal/ActivateEffect"), std::vector<std::string>{"ActivateGoalEffect"});
  RunUntil([&] { return GetEngine().Time() >= opened + 0.1666667 - kSlack; }, 1);
  ExpectGradient(GradientOf("/Goal/GoalParticles"), kWhite, kGoalAlphas, "not yet");
  ASSERT_TRUE(Game().Run("frames 2"));
  ExpectGradient(GradientOf("/Goal/GoalParticles"), kRed, kGoalAlphas, "0.1666667 s after opening");

  // A new spawn puts the star out: the goal closes and turns white at once.
  ASSERT_TRUE(Game().Run("wait 1\npress -1.2 -3.4\nframes 1\nrelease\nframes 1"));
  EXPECT_FALSE(TheGoal().goalIsActive);
  ExpectGradient(GradientOf("/Goal/GoalParticles"), kWhite, kGoalAlphas, "closed again");
}

TEST_F(GoalTest, TheGoalIgnoresTheBallWhileAStarIsUnlitAndAnythingButTheBall) {
  Load(1, {.stars = std::vector<std::string>{StarEntry("Star0", {-1.5f, 0})}, .goal = Vec2{1.5f, 0}});
  EXPECT_TRUE(Game().FlyUpThrough(Ball(), {1.5f, 0}));
  EXPECT_NE(TheGoal().winPhase, Goal::WinPhase::DrawingIn);
  EXPECT_TRUE(Ball().Get<CircleCollider2D>()->IsEnabled());
  EXPECT_EQ(Ball().Get<Rigidbody2D>()->Velocity(), (Vec2{0, kBallSpeed})) << "it flies on through";
  EXPECT_EQ(Pref("LevelReached"), -1);

  EXPECT_TRUE(Game().FlyUpThrough(Ball(), {-1.5f, 0}));
  ASSERT_TRUE(Game().ComponentAt<Star>("/Stars/Star0").isHit);
  // Another body in the open goal changes nothing.
  SceneObject& other = GetEngine().CreateObject("Other");
  other.Add<Rigidbody2D>().gravityScale = 0;
  other.Add<CircleCollider2D>().radius = 0.2f;
  EXPECT_TRUE(Game().FlyUpThrough(other, {1.5f, 0}));
  EXPECT_NE(TheGoal().winPhase, Goal::WinPhase::DrawingIn);
  // The ball comes back and wins.
  EnterGoal();
  EXPECT_EQ(Pref("LevelReached"), 2);
}

TEST_F(GoalTest, AtTheWinEachObstacleStopsAndExplodesByItsKind) {
  const std::string spinsAndMoves =
      R"("components": [{"type": "ObstacleManager", "movingObject": true, "spinningObject": true}])";
  Load(1, {.obstacles =
               std::vector<std::string>{ObstacleEntry("DisappearObstacle", "Gone", {-1.5f, -1}),
                                        ObstacleEntry("WeakObstacle", "Weak", {1.5f, -1}),
                                        ObstacleEntry("SwitchObstacle", "Switch", {-1.5f, 1.5f}),
                                        ObstacleEntry("DisappearObstacle", "Standing", {1.5f, 1.5f}),
                                        ObstacleEntry("PlainObstacle", "Plain", {0, -2.5f}, spinsAndMoves)},
           .goal = Vec2{0, 2.5f}});
  const auto manager = [&](const std::string& name) -> ObstacleManager& {
    return Game().ComponentAt<ObstacleManager>("/Obstacles/" + name);
  };
  // The ball strikes "Gone" first, which disappears.
  EXPECT_TRUE(Game().FlyUpThrough(Ball(), {-1.5f, -1}));
  ASSERT_TRUE(manager("Gone").hasDisappeared);
  ASSERT_TRUE(Game().Run("wait 1"));  // the plain one is moving and spinning by now
  ASSERT_TRUE(manager("Plain").isMoving);

  EnterGoal();
  for (const char* name : {"Gone", "Weak", "Switch", "Standing", "Plain"}) {
    EXPECT_EQ(Game().ComponentAt<Rigidbody2D>("/Obstacles/" + std::string(name)).bodyType, BodyType::Dynamic)
        << name;
  }
  EXPECT_FALSE(manager("Plain").isMoving);
  EXPECT_TRUE(manager("Plain").isSpinning) << "spinning stops with the shockwave";
  EXPECT_FALSE(Game().Object("/Obstacles/Weak").Child(0)->Get<Collider2D>()->IsTrigger())
      << "a weak obstacle the ball never crossed turns solid";

  ASSERT_TRUE(Game().Run("wait 2.05"));
  EXPECT_FALSE(manager("Plain").isSpinning);
  struct Case {
    const char* name;
    std::vector<std::string> explosion;
  };
  for (const Case& c :
       {Case{"Gone", {}}, Case{"Weak", {"ExplosionAppearAnim"}}, Case{"Switch", {"ExplosionSwitchOnAnim"}},
        Case{"Standing", {"ExplosionDisappearAnim"}}, Case{"Plain", {"ExplosionObstacleAnim"}}}) {
    std::vector<std::string> explosions;
    for (const std::string& state : Game().StatesPlayed("/Obstacles/" + std::string(c.name))) {
      if (state.starts_with("Explosion")) {
        explosions.push_back(state);
      }
    }
    EXPECT_EQ(explosions, c.explosion) << c.name;
  }
}

TEST_F(GoalTest, TheWinRunsOnItsTimeline) {
  // A plain obstacle to the left of the goal is pulled in, then pushed out.
  const Vec2 goal{1, 1};
  const Vec2 bar{-1.5f, 1};
  Load(1, {.obstacles = std::vector<std::string>{ObstacleEntry("PlainObstacle", "Bar", bar)}, .goal = goal},
       "pref set Vibrate 1\n");
  Goal& win = TheGoal();
  const double entry = EnterGoal();

  // At the entry: the ball is stopped, barred and drawn in; the charge begins.
  EXPECT_EQ(Ball().Get<Rigidbody2D>()->Velocity(), (Vec2{0, 0}));
  EXPECT_FALSE(Ball().Get<CircleCollider2D>()->IsEnabled());
  EXPECT_FALSE(Ball().Get<PlayerHandler>()->canShoot);
  bool hasHitGoalTrigger = false;
  for (const TraceRecord& record : Game().Events("anim")) {
    hasHitGoalTrigger |= record["path"] == "/Player" && record.value("trigger", "") == "HitGoal";
  }
  EXPECT_TRUE(hasHitGoalTrigger);
  EXPECT_TRUE(IsActive("/Goal/SuckInParticles"));
  EXPECT_TRUE(Vec3::Approx(Game().Object("/Goal/GoalParticles").LocalScale(), Vec3{0.5f, 0.5f, 1}));
  ASSERT_EQ(SoundTimes("LoadingShockwave").size(), 1u);
  EXPECT_NEAR(SoundTimes("LoadingShockwave")[0], entry, 1e-6);

  const auto distanceToGoal = [&] { return (Ball().Position().xy() - goal).Length(); };
  const float startDistance = distanceToGoal();
  ASSERT_TRUE(Game().Run("wait 0.1"));
  EXPECT_NEAR(startDistance - distanceToGoal(), 0.15f, 0.03f) << "drawn in at 1.5 world units per second";

  // The pull on the obstacle grows with the distance: each frame's force, gravityStrength x distance
  // x frame time, acts over the next physics step of 0.02 s (the obstacle's mass is 1).
  Rigidbody2D& body = Game().ComponentAt<Rigidbody2D>("/Obstacles/Bar");
  RunUntil([&] { return GetEngine().Time() >= entry + 1.9; }, 2);
  const Vec2 toGoal = goal - bar;
  const double pulled = GetEngine().Time() - entry;
  const float expectedPull = 0.2f * toGoal.Length() * static_cast<float>(pulled) * 0.02f;
  EXPECT_NEAR(body.Velocity().x, expectedPull, 0.05f * expectedPull);
  EXPECT_NEAR(body.Velocity().y, 0, 1e-4f);
  EXPECT_EQ(win.winPhase, Goal::WinPhase::DrawingIn);
  EXPECT_NE(win.winPhase, Goal::WinPhase::StrongPush);

  // The shockwave.
  const double shock = RunUntil([&] { return win.winPhase == Goal::WinPhase::StrongPush; }, 1);
  EXPECT_GE(shock - entry, 2 - 1e-6);
  EXPECT_LE(shock - entry, 2 + kSlack);
  EXPECT_NE(win.winPhase, Goal::WinPhase::DrawingIn);
  ASSERT_EQ(SoundTimes("Shockwave").size(), 1u);
  EXPECT_NEAR(SoundTimes("Shockwave")[0], shock, 1e-6);
  EXPECT_TRUE(IsActive("/Goal/Shockwave"));
  EXPECT_FALSE(IsActive("/Goal/SuckInParticles"));
  const std::vector<TraceRecord> vibrations = Game().Events("vibrate");
  ASSERT_EQ(vibrations.size(), 1u);
  EXPECT_EQ(vibrations[0]["ms"], 15);
  EXPECT_NEAR(vibrations[0]["t"].get<double>(), shock, 1e-6);

  const double shockEnd = RunUntil([&] { return win.winPhase != Goal::WinPhase::StrongPush; }, 1);
  EXPECT_NEAR(shockEnd - shock, 0.1, kSlack);
  // The strong push: u x gravityStrength x frame time x 350 for 0.1 s, from a standstill (the last
  // frame's force acts in the next step).
  ASSERT_TRUE(Game().Run("frames 1"));
  const float pushed = -body.Velocity().x;
  EXPECT_NEAR(pushed, 0.2f * 350 * 0.1f * 0.02f, 0.005f) << "pushed away from the goal";
  ASSERT_TRUE(Game().Run("wait 0.4"));
  EXPECT_NEAR(-body.Velocity().x, pushed, 1e-4f) << "no force between the pushes";
  EXPECT_NE(win.winPhase, Goal::WinPhase::WeakPush);

  const double weak = RunUntil([&] { return win.winPhase == Goal::WinPhase::WeakPush; }, 1);
  EXPECT_NEAR(weak - shockEnd, 0.8, kSlack);
  ASSERT_TRUE(Game().Run("wait 0.5"));
  EXPECT_GT(-body.Velocity().x, pushed + 0.2f * 30 * 0.4f * 0.02f) << "the weak push goes on";

  // The fade to the next level begins 4.1 s after the entry and loads it.
  SceneFader& fader = Game().ComponentAt<SceneFader>("/Canvas/SceneFader");
  const double fade = RunUntil([&] { return fader.color.a > 0; }, 2);
  EXPECT_GE(fade - entry, 4.1 - 1e-6);
  EXPECT_LE(fade - entry, 4.1 + kSlack);
  ASSERT_TRUE(Game().Run("wait 0.8\nexpect scene 2"));
}

TEST_F(GoalTest, OnlyAVibrationOptionOfExactlyOneVibratesAtTheShockwave) {
  struct Case {
    const char* prefs;
    std::size_t vibrations;
  };
  for (const Case& c : {Case{"", 0}, Case{"pref set Vibrate 1\n", 1}, Case{"pref set Vibrate 2\n", 0}}) {
    Load(1, {}, c.prefs);
    EnterGoal();
    ASSERT_TRUE(Game().Run("wait 2.05"));
    EXPECT_EQ(Game().Events("vibrate").size(), c.vibrations) << c.prefs;
  }
}

TEST_F(GoalTest, AGoalOnTheSpawnAreaIsTintedPaleGreen) {
  struct Case {
    Vec2 goal;
    Color color;
  };
  for (const Case& c :
       {Case{{-1.2f, -3.4f}, Color::FromBytes(195, 220, 198, 255)}, Case{{0.5f, 1}, kWhite}}) {
    Load(1, {.goal = c.goal});
    EXPECT_EQ(Game().ComponentAt<SpriteRenderer>("/Goal").GetColor(), c.color) << c.goal.x;
    EXPECT_TRUE(Game().ComponentAt<CircleCollider2D>("/Goal").IsEnabled());
  }
}

TEST_F(GoalTest, TheShockwaveRingGrowsEachFrameAndSwitchesItselfOffPastItsSize) {
  for (int fps : {30, 60}) {
    Start(SessionOptions{.fps = fps, .firstScene = "1"});
    SceneObject& ring = GetEngine().CreateObject("Ring");
    auto& wave = ring.Add<ShockwaveScript>();
    wave.speed = 0.5f;
    wave.size = 2;
    ASSERT_TRUE(Game().Run("frames 2"));
    EXPECT_TRUE(Vec3::Approx(ring.LocalScale(), Vec3{2, 2, 2})) << "per frame, whatever the frame rate";
    EXPECT_TRUE(ring.IsActiveSelf()) << "at its size, not past it";
    ASSERT_TRUE(Game().Run("frames 1"));
    EXPECT_FALSE(ring.IsActiveSelf());
    ring.SetActive(true);
    ASSERT_TRUE(Game().Run("frames 1"));
    EXPECT_FALSE(ring.IsActiveSelf()) << "nothing shrinks it back";
  }
}

}  // namespace
}  // namespace ink::scenario
