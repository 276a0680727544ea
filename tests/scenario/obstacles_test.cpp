// Obstacles of every kind, struck by the real ball in a level made of the real prefabs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "level/obstacle_manager.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "scenario.hpp"
#include "support/ball_flight.hpp"
#include "support/scratch_levels.hpp"
#include "support/shot_script.hpp"

namespace ink::scenario {
namespace {

// Every obstacle of these levels is an instance of an obstacle prefab: a horizontal bar of 1.2 x 0.3.
using support::ObstacleEntry;
using support::ScratchLevels;

// A switch obstacle that starts off: passable, and showing its off look.
const std::string kStartsOff =
    R"("components": [{"type": "ObstacleManager", "turnedOn": false}],
       "overrides": {"Body": {"components": [{"type": "BoxCollider2D", "isTrigger": true}]},
                     "OffLook": {"active": true}})";

class ObstaclesTest : public ::testing::Test {
 protected:
  // Builds level 1 with the given obstacles in place of its own, its spawn area moved around
  // (0, -3.2) and its goal out of the way in the bottom left corner, and runs its first frame (every
  // obstacle's set-up). Everything else is the real level's, so the ball finds whatever the level
  // gives it.
  void Load(const std::vector<std::string>& obstacles, const std::string& firstScript = "") {
    levels_ = std::make_unique<ScratchLevels>();
    levels_->Write(1, {.obstacles = obstacles, .goal = Vec2{-2.2f, -4.4f}, .spawnArea = Vec3{0, -3.2f, 1}});
    game_ = std::make_unique<Scenario>(SessionOptions{.dataDir = levels_->Path(), .firstScene = "1"});
    ASSERT_TRUE(game_->Run(firstScript + "frames 1"));
  }
  Scenario& Game() { return *game_; }

  ObstacleManager& Obstacle(const std::string& name) {
    return game_->ComponentAt<ObstacleManager>("/Obstacles/" + name);
  }
  Collider2D& BodyCollider(const std::string& name) {
    return *game_->Object("/Obstacles/" + name).Child(0)->Get<Collider2D>();
  }
  SceneObject& Ball() { return game_->Object("/Player"); }
  // Puts the ball at `at`, flying at `velocity` (or resting), as if it had been shot from there.
  void Launch(Vec2 at, Vec2 velocity) { support::Launch(Ball(), at, velocity); }
  // The animation states played on an obstacle so far, in order.
  std::vector<std::string> Played(const std::string& name) const {
    return game_->StatesPlayed("/Obstacles/" + name);
  }
  // A press in the spawn area: the ball is placed there and the attempt restarts.
  ::testing::AssertionResult Respawn() { return game_->Run(support::PlaceAt({0, -3.2f})); }

 private:
  std::unique_ptr<ScratchLevels> levels_;
  std::unique_ptr<Scenario> game_;
};

using States = std::vector<std::string>;

TEST_F(ObstaclesTest, StrikingASwitchTurnsItOffAndTheOtherOnAndARespawnFlipsThemBack) {
  Load({ObstacleEntry("SwitchObstacle", "A", {0, 0}),
        ObstacleEntry("SwitchObstacle", "B", {0, 2.5f}, kStartsOff)});
  ASSERT_TRUE(Game().Run("wait 1.1"));  // presses place the ball from now on
  Launch({0, -1}, {0, 4});
  ASSERT_TRUE(Game().Run("wait 0.3"));
  EXPECT_LT(Ball().Get<Rigidbody2D>()->Velocity().y, 0) << "the ball bounced off A";
  EXPECT_FALSE(Obstacle("A").turnedOn);
  EXPECT_TRUE(BodyCollider("A").IsTrigger());
  EXPECT_TRUE(Obstacle("B").turnedOn);
  EXPECT_FALSE(BodyCollider("B").IsTrigger());
  EXPECT_EQ(Played("A"), (States{"SwitchSelfOff"}));
  EXPECT_EQ(Played("B"), (States{"SwitchBlockOnAnim"}));

  ASSERT_TRUE(Respawn());
  EXPECT_TRUE(Obstacle("A").turnedOn);
  EXPECT_FALSE(BodyCollider("A").IsTrigger());
  EXPECT_FALSE(Obstacle("B").turnedOn);
  EXPECT_TRUE(BodyCollider("B").IsTrigger());
  EXPECT_EQ(Played("A"), (States{"SwitchSelfOff", "SwitchBlockOnAnim"}));
  EXPECT_EQ(Played("B"), (States{"SwitchBlockOnAnim", "SwitchBlockOffAnim"}));
}

TEST_F(ObstaclesTest, AfterASwitchStrikeTheBallPassesTheStruckOneAndBouncesOffTheOther) {
  Load({ObstacleEntry("SwitchObstacle", "A", {0, 0}),
        ObstacleEntry("SwitchObstacle", "B", {0, 2.5f}, kStartsOff)});
  Launch({0, -1}, {0, 4});
  ASSERT_TRUE(Game().Run("wait 0.3"));
  ASSERT_FALSE(Obstacle("A").turnedOn);
  Launch({0, -1}, {0, 4});
  ASSERT_TRUE(Game().Run("wait 1"));
  EXPECT_GT(Ball().Position().y, 0.5f) << "through A";
  EXPECT_LT(Ball().Get<Rigidbody2D>()->Velocity().y, 0) << "off B";
  EXPECT_EQ(Played("B"), (States{"SwitchBlockOnAnim", "SwitchSelfOff"}));
  EXPECT_TRUE(Obstacle("A").turnedOn) << "B's strike flipped A back on";
}

TEST_F(ObstaclesTest, StrikingOneOfThreeSwitchesThatAreOnTurnsAllThreeOff) {
  Load({ObstacleEntry("SwitchObstacle", "S1", {0, 0}), ObstacleEntry("SwitchObstacle", "S2", {-1.8f, 2.5f}),
        ObstacleEntry("SwitchObstacle", "S3", {1.8f, 2.5f})});
  Launch({0, -1}, {0, 4});
  ASSERT_TRUE(Game().Run("wait 0.3"));
  for (const char* name : {"S1", "S2", "S3"}) {
    EXPECT_FALSE(Obstacle(name).turnedOn) << name;
    EXPECT_TRUE(BodyCollider(name).IsTrigger()) << name;
  }
  EXPECT_EQ(Played("S1"), (States{"SwitchSelfOff"}));
  EXPECT_EQ(Played("S2"), (States{"SwitchBlockOffAnim"}));
  EXPECT_EQ(Played("S3"), (States{"SwitchBlockOffAnim"}));
}

TEST_F(ObstaclesTest, WeakObstacleTurnsSolidWhenCrossedOnlyWithTheFingerUp) {
  struct Case {
    bool isFingerDown;
    bool turnsSolid;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.isFingerDown ? "finger down" : "finger up");
    // A press during the first second neither places the ball nor shows a cross: it only holds.
    Load({ObstacleEntry("WeakObstacle", "W", {0, 0})}, c.isFingerDown ? "press 2 2\n" : "");
    EXPECT_TRUE(Obstacle("W").GetIsWeak());
    Launch({0, -1}, {0, 4});
    ASSERT_TRUE(Game().Run("wait 0.6"));
    EXPECT_GT(Ball().Position().y, 0.4f) << "the ball crossed the weak obstacle";
    EXPECT_EQ(BodyCollider("W").IsTrigger(), !c.turnsSolid);
    EXPECT_EQ(Obstacle("W").hasAppeared, c.turnsSolid);
    EXPECT_EQ(Obstacle("W").GetIsWeak(), !c.turnsSolid);
    EXPECT_EQ(Played("W"), c.turnsSolid ? States{"GoStrongAnim"} : States{});
    EXPECT_EQ(Game().Object("/Obstacles/W/Body/SolidLook").IsActiveSelf(), c.turnsSolid)
        << "a solid weak obstacle looks solid";

    ASSERT_TRUE(Game().Run("release\nwait 0.5"));
    ASSERT_TRUE(Respawn());
    ASSERT_TRUE(Game().Run("wait 0.3"));
    EXPECT_FALSE(Game().Object("/Obstacles/W/Body/SolidLook").IsActiveSelf());
    EXPECT_TRUE(BodyCollider("W").IsTrigger()) << "passable again after the reset";
    EXPECT_TRUE(Obstacle("W").GetIsWeak());
    EXPECT_TRUE(Obstacle("W").currentInvisObject);
    EXPECT_EQ(Played("W"), c.turnsSolid ? (States{"GoStrongAnim", "GoWeakAnim"}) : States{});
  }
}

TEST_F(ObstaclesTest, DisappearingObstacleStruckTwiceInOneFlightPlaysItsAnimationOnce) {
  // The ball rises into D, falls onto P, rises again through where D was, and stops on the top wall.
  Load({ObstacleEntry("DisappearObstacle", "D", {0, 1}), ObstacleEntry("PlainObstacle", "P", {0, -1.5f})});
  EXPECT_TRUE(Obstacle("D").GetIsDisappearAndNotGone());
  Launch({0, -0.5f}, {0, 4});
  ASSERT_TRUE(Game().Run("wait 2.5"));
  EXPECT_GT(Ball().Position().y, 1.5f) << "the ball went on past D";
  EXPECT_EQ(Played("D"), (States{"DisappearAnim"}));
  EXPECT_EQ(Played("P"), (States{"HitObstacleAnim"}));
  EXPECT_TRUE(Obstacle("D").hasDisappeared);
  EXPECT_FALSE(Obstacle("D").GetIsDisappearAndNotGone());

  ASSERT_TRUE(Game().Run("wait 0.1"));
  ASSERT_TRUE(Respawn());
  EXPECT_FALSE(Obstacle("D").hasDisappeared);
  EXPECT_TRUE(BodyCollider("D").IsEnabled());
  EXPECT_EQ(Played("D"), (States{"DisappearAnim", "AppearAnim"}));
  EXPECT_EQ(Played("P"), (States{"HitObstacleAnim"})) << "a plain obstacle has nothing to reset";
}

TEST_F(ObstaclesTest, MovingObstacleWaitsASecondThenTravelsToItsMarkerAndBack) {
  // Speed 1 toward a marker 3 units to the right: there 3 s after travel starts, back 3 s later.
  Load({ObstacleEntry(
      "PlainObstacle", "M", {-1.5f, 1},
      R"("tag": "MovingObstacle", "components": [{"type": "ObstacleManager", "movingObject": true}],
               "overrides": {"PathEnd": {"position": [3, 0]}})")});
  SceneObject& m = Game().Object("/Obstacles/M");
  ASSERT_EQ(Obstacle("M").movePos, (Vec3{1.5f, 1, 0}));
  // Each end counts as reached within the game's vector tolerance; the travel turns there.
  double started = -1, arrived = -1, returned = -1;
  while (returned < 0 && Game().GetEngine().Time() < 9) {
    ASSERT_TRUE(Game().Run("frames 1"));
    const double t = Game().GetEngine().Time();
    const Vec3 p = m.Position();
    EXPECT_FLOAT_EQ(p.y, 1);
    if (started < 0 && p.x > -1.5f) {
      started = t;
    } else if (arrived < 0 && !Obstacle("M").goTowards) {
      arrived = t;
      EXPECT_TRUE(Vec3::Approx(p, Obstacle("M").movePos));
    } else if (arrived > 0 && Obstacle("M").goTowards) {
      returned = t;
      EXPECT_TRUE(Vec3::Approx(p, Obstacle("M").startPos));
    }
  }
  const double frame = 1.0 / 60;
  EXPECT_NEAR(started, 1 + frame, frame + 1e-6);
  EXPECT_NEAR(arrived, 4, 2 * frame);
  EXPECT_NEAR(returned, 7, 2 * frame);
}

TEST_F(ObstaclesTest, RestingBallTouchedByAMovingObstacleTriggersNothing) {
  Load({ObstacleEntry(
      "PlainObstacle", "M", {-1.5f, 1},
      R"("tag": "MovingObstacle", "components": [{"type": "ObstacleManager", "movingObject": true}],
               "overrides": {"PathEnd": {"position": [3, 0]}})")});
  Launch({0.5f, 1}, {0, 0});
  // The obstacle's right end (x = -0.9 + travel) reaches the ball's left side (x = 0.3) at 2.2 s.
  ASSERT_TRUE(Game().Run("wait 2.5"));
  EXPECT_GT(Ball().Position().x, 0.6f) << "the obstacle pushed the ball";
  EXPECT_EQ(Ball().Get<Rigidbody2D>()->Velocity(), (Vec2{0, 0})) << "and did not launch it";
  EXPECT_EQ(Played("M"), States{});
}

TEST_F(ObstaclesTest, SpinningObstacleTurnsAtItsRateFromOneSecondOn) {
  struct Case {
    bool clockwise;
    float sign;  // a set `clockwise` makes the angle grow
  };
  for (const Case& c : {Case{true, 1}, Case{false, -1}}) {
    SCOPED_TRACE(c.clockwise);
    Load({ObstacleEntry(
        "PlainObstacle", "S", {0.5f, 1},
        std::string(R"("components": [{"type": "ObstacleManager", "spinningObject": true, "clockwise": )") +
            (c.clockwise ? "true" : "false") + "}]")});
    SceneObject& s = Game().Object("/Obstacles/S");
    ASSERT_TRUE(Game().Run("wait 0.95"));
    EXPECT_EQ(s.Rotation(), 0);
    ASSERT_TRUE(Game().Run("wait 1.05"));  // 2 s in: one second of spinning, less its first frame
    EXPECT_NEAR(s.Rotation(), c.sign * 20, 2 * 20.0f / 60);
    ASSERT_TRUE(Game().Run("wait 1"));
    EXPECT_NEAR(s.Rotation(), c.sign * 40, 2 * 20.0f / 60);
    EXPECT_NEAR(s.Position().x, 0.5f, 1e-5f) << "about its own position";
    EXPECT_NEAR(s.Position().y, 1, 1e-5f);
  }
}

TEST_F(ObstaclesTest, EdgesFollowTheOptionFromTheStartAndShiftEdgeAtOnce) {
  struct Case {
    const char* pref;
    bool isShown;
  };
  for (const Case& c :
       {Case{"", false}, Case{"pref set Edges 1\n", true}, Case{"pref set Edges 0\n", false}}) {
    SCOPED_TRACE(c.pref);
    Load({ObstacleEntry("PlainObstacle", "P", {0, 0}), ObstacleEntry("WeakObstacle", "W", {0, 2})}, c.pref);
    for (const char* name : {"P", "W"}) {
      SceneObject& edge = *Game().Object(std::string("/Obstacles/") + name).FindChild("Edge");
      EXPECT_EQ(edge.IsActiveSelf(), c.isShown) << name;
      Obstacle(name).ShiftEdge(0);
      EXPECT_FALSE(edge.IsActiveSelf()) << name;
      Obstacle(name).ShiftEdge(1);
      EXPECT_TRUE(edge.IsActiveSelf()) << name;
    }
  }
}

TEST_F(ObstaclesTest, WinOperationsStopMotionAndExplodeSwitchesByTheirState) {
  Load({ObstacleEntry("SwitchObstacle", "On", {-1.5f, 0},
                      R"("components": [{"type": "ObstacleManager", "spinningObject": true}])"),
        ObstacleEntry("SwitchObstacle", "Off", {1.5f, 0}, kStartsOff),
        ObstacleEntry(
            "PlainObstacle", "M", {-1.5f, 2},
            R"("tag": "MovingObstacle", "components": [{"type": "ObstacleManager", "movingObject": true}],
               "overrides": {"PathEnd": {"position": [3, 0]}})")});
  ASSERT_TRUE(Game().Run("wait 1.5"));
  Obstacle("M").SetIsMovingToFalse();
  Obstacle("On").SetIsSpinningToFalse();
  const Vec3 stoppedAt = Game().Object("/Obstacles/M").Position();
  const float turnedTo = Game().Object("/Obstacles/On").Rotation();
  ASSERT_TRUE(Game().Run("wait 0.5"));
  EXPECT_EQ(Game().Object("/Obstacles/M").Position(), stoppedAt);
  EXPECT_EQ(Game().Object("/Obstacles/On").Rotation(), turnedTo);

  Obstacle("On").SwitchObstacleExplode();
  Obstacle("Off").SwitchObstacleExplode();
  EXPECT_FALSE(BodyCollider("On").IsTrigger());
  EXPECT_FALSE(BodyCollider("Off").IsTrigger()) << "an off switch turns solid to be blown apart";
  EXPECT_EQ(Played("On"), (States{"ExplosionSwitchOnAnim"}));
  EXPECT_EQ(Played("Off"), (States{"ExplosionSwitchOffAnim"}));
}

// What the ball's contacts and the obstacles have left so far.
struct Traces {
  int ballBounces = 0;  // "BallBounceAnim" on the ball
  int bounceSounds = 0;
  int vibrations = 0;
  int obstacleStates = 0;  // animation states played on obstacles
  std::size_t splats = 0;  // of all three kinds
  std::size_t masks = 0;   // left on moving obstacles
};

Traces TracesOf(Scenario& game) {
  Traces traces;
  for (const TraceRecord& record : game.Events("anim")) {
    const std::string path = record["path"].get<std::string>();
    traces.ballBounces += path == "/Player" && record.value("state", "") == "BallBounceAnim";
    traces.obstacleStates += path.starts_with("/Obstacles/") && record.contains("state");
  }
  for (const TraceRecord& record : game.Events("sound")) {
    traces.bounceSounds += record["name"] == "Bounce" && record["op"] == "play";
  }
  traces.vibrations = static_cast<int>(game.Events("vibrate").size());
  for (const char* tag : {"ColorSplat", "FloorColorSplat", "WallColorSplat"}) {
    traces.splats += game.GetEngine().FindAllWithTag(tag).size();
  }
  traces.masks = game.GetEngine().Find("SpriteMasksMoving")->ChildCount();
  return traces;
}

// Shipped levels with the whole field open to placing the ball (the spawn-area hint), vibration on.
// A block moved along its path meets a ball at rest: it pushes the ball out of its way, and the ball
// stays at rest and leaves nothing, neither as a contact of its own nor as a strike on the block.
TEST(RestingBallTest, AMovingObstaclePushesABallAtRestAsideAndItLeavesNoTrace) {
  struct Case {
    const char* name;
    int level;
    ScreenSize screen;
    std::string script;  // from 1.1 s into the level: leaves the ball at rest
    bool isHidden;       // the ball was stopped on a wall
    Vec2 restsAt;        // where the script leaves the ball
    double sweptBy;      // seconds into the level: the block has come and gone
    Vec2 pushedTo;       // where the block has left the ball
  };
  const Case cases[] = {
      // Placed and not shot, where level 8's block comes down the middle (its bottom from 2.9 to
      // -0.1, from 1 s to 4 s).
      {.name = "placed",
       .level = 8,
       .screen = {1080, 1920},
       .script = "press 0 0.3\nframes 1\nrelease\nframes 1",
       .isHidden = false,
       .restsAt = {0, 0.3f},
       .sweptBy = 5,
       .pushedTo = {0, -0.29f}},
      // Shot into the right wall of the narrowest screen once the walls are in place. Level 19's block
      // (x from 1.5 to 1.8) travels by that wall, its top from -1 up to 0.84 (from 5.6 s to 7.9 s on
      // its second round), under the stopped ball.
      {.name = "stopped on a wall",
       .level = 19,
       .screen = {1000, 2320},
       .script = "wait 3\npress 1.3 0.7\nframes 1\n" + support::MoveAt({1.3f, 0.7f}, 0) + "release\nwait 0.5",
       .isHidden = true,
       .restsAt = {1.73f, 0.7f},
       .sweptBy = 8.5,
       .pushedTo = {1.73f, 1.04f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario game(SessionOptions{.screen = c.screen, .firstScene = std::to_string(c.level)});
    ASSERT_TRUE(game.Run("pref set LevelReached " + std::to_string(c.level) +
                         "\npref set SpawnAreaHint 1\npref set Vibrate 1\nframes 1\nwait 1.1\n" + c.script));
    SceneObject& ball = game.Object("/Player");
    const Rigidbody2D& body = *ball.Get<Rigidbody2D>();
    ASSERT_EQ(body.Velocity(), (Vec2{0, 0}));
    ASSERT_NEAR(ball.Position().x, c.restsAt.x, 0.01f);
    ASSERT_NEAR(ball.Position().y, c.restsAt.y, 0.01f);
    const bool isShown = ball.FindChild("PlayerSprite")->Get<SpriteRenderer>()->IsEnabled();
    ASSERT_EQ(isShown, !c.isHidden);
    const Traces before = TracesOf(game);

    ASSERT_TRUE(game.Run("wait " + std::to_string(c.sweptBy - game.GetEngine().Time())));
    EXPECT_EQ(body.Velocity(), (Vec2{0, 0}));
    EXPECT_NEAR(ball.Position().x, c.pushedTo.x, 0.02f);
    EXPECT_NEAR(ball.Position().y, c.pushedTo.y, 0.02f);
    EXPECT_EQ(ball.FindChild("PlayerSprite")->Get<SpriteRenderer>()->IsEnabled(), isShown);
    const Traces after = TracesOf(game);
    EXPECT_EQ(after.ballBounces, before.ballBounces);
    EXPECT_EQ(after.bounceSounds, before.bounceSounds);
    EXPECT_EQ(after.vibrations, before.vibrations);
    EXPECT_EQ(after.obstacleStates, before.obstacleStates);
    EXPECT_EQ(after.splats, before.splats);
    EXPECT_EQ(after.masks, before.masks);
  }
}

// At a low frame rate a frame runs at most eight physics steps and drops the rest of its time: the
// moving bars keep to the physics time, so a ball bouncing off them still flies at its held speed
// (bars moved by the whole frame time sped up to 6 times their speed, and the ball to 10 units/s).
TEST(ObstacleStallTest, TheFlightHoldsItsSpeedOffMovingBarsAtAnyFrameRate) {
  for (const int fps : {1, 2, 4, 5, 60}) {
    SCOPED_TRACE(std::to_string(fps) + " fps");
    Scenario game(SessionOptions{.fps = fps, .firstScene = "16"});
    ASSERT_TRUE(game.Run("frames 1"));
    const SceneObject& marker = game.Object("/HintPos");
    const Vec2 press = marker.Position().xy();
    ASSERT_TRUE(game.Run("wait 1.1\n" + support::ShotAt(support::LevelHintAngle(game.GetEngine()), press)));
    float fastest = 0;
    int bounces = 0;
    // Until the win fades to the next level, which takes the ball with its scene.
    for (int frame = 0; frame < 12 * fps && game.GetEngine().ActiveSceneName() == "16"; ++frame) {
      fastest = std::max(fastest, game.ComponentAt<Rigidbody2D>("/Player").Velocity().Length());
      ASSERT_TRUE(game.Run("frames 1"));
      bounces = static_cast<int>(game.Events("anim").size());
    }
    EXPECT_GT(bounces, 0) << "the shot meets the bars";
    EXPECT_LE(fastest, support::kBallSpeed + 1e-3f);
  }
}

}  // namespace
}  // namespace ink::scenario
