// Placing, aiming and shooting the ball in level 0, as a player does it.
#include <gtest/gtest.h>

#include "core/game_values.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/text.hpp"
#include "play/player_handler.hpp"
#include "scenario.hpp"
#include "support/shot_script.hpp"

namespace ink::scenario {
namespace {

using support::kSpawn;
using support::MoveAt;

// Waits past the first second, in which presses are ignored, then presses the spawn point and runs
// a frame so that the press is handled. The closing newline lets a test append further steps
// directly.
const std::string kPlace = "wait 1.1\npress 0 -3.2\nframes 1\n";

// Each test gets its own fixture and so a newly started game. Within a test, successive Run calls
// continue the same session: pointer, clock and recorded events carry over from one to the next.
class BallAimTest : public ::testing::Test {
 protected:
  std::string Readout() { return game.ComponentAt<Text>("/AngleCanvas/AngleText").GetText(); }
  Vec2 Velocity() { return game.ComponentAt<Rigidbody2D>("/Player").Velocity(); }
  // Gives the live component, so tests can read the aim's state between frames and call its
  // methods directly, past the scripted input.
  PlayerHandler& Player() { return game.ComponentAt<PlayerHandler>("/Player"); }

  Scenario game;
};

// The comparisons of x with y are exact on purpose. A direction rebuilt from the cosine and sine
// of 45 degrees may differ in the last bit, and the ball would then drift off the diagonal.
TEST_F(BallAimTest, DragNearADiagonalSnapsAndShootsExactlyAlongIt) {
  ASSERT_TRUE(game.Run(kPlace + MoveAt(kSpawn, 44)));
  EXPECT_EQ(Readout(), "45°");
  EXPECT_EQ(Player().dir.x, Player().dir.y);
  ASSERT_TRUE(game.Run("release\nframes 2"));
  const Vec2 v = Velocity();
  EXPECT_EQ(v.x, v.y);
  EXPECT_NEAR(v.Length(), 4.0f, 1e-5f);
}

// Walks through the whole cycle of the snapping state: on at first, off after a long hold, and on
// again once the aim has turned far enough from the angle it was snapped to.
TEST_F(BallAimTest, SnappingSwitchesOffAfterAHeldSecondAndAHalfAndReturnsThirtyDegreesAway) {
  ASSERT_TRUE(game.Run(kPlace + MoveAt(kSpawn, 44)));
  EXPECT_EQ(Readout(), "45°");
  // 1.4 s stays below the limit of 1.5 s, and the further 0.2 s below passes it.
  ASSERT_TRUE(game.Run("wait 1.4"));
  EXPECT_TRUE(Player().lockAngles) << "still snapped before 1.5 s";
  ASSERT_TRUE(game.Run("wait 0.2"));
  EXPECT_FALSE(Player().lockAngles);
  // Same angle but a longer drag, so the pointer really moves. The hold alone clears lockAngles;
  // it takes a movement to bring the readout from 45 to 44.
  ASSERT_TRUE(game.Run(MoveAt(kSpawn, 44, 1.1f)));
  EXPECT_EQ(Readout(), "44°") << "the next movement follows the pointer freely";
  ASSERT_TRUE(game.Run(MoveAt(kSpawn, 46)));
  EXPECT_EQ(Readout(), "46°");
  ASSERT_TRUE(game.Run(MoveAt(kSpawn, 76)));  // 31 degrees from 45: snapping is back for the next move
  EXPECT_EQ(Readout(), "76°");
  // One degree from 90 is pulled onto it, which shows that snapping works again after the move to
  // 76.
  ASSERT_TRUE(game.Run(MoveAt(kSpawn, 89)));
  EXPECT_EQ(Readout(), "90°");
}

// The first aim is held for 1.6 s, which switches snapping off. The second aim is at the same 44
// degrees, so a readout of 45 would mean that the new press had reset the state.
TEST_F(BallAimTest, SnappingStateCarriesOverToTheNextAim) {
  // The ball flies off the spawn point before the second press, which would otherwise land on it.
  ASSERT_TRUE(game.Run(kPlace + MoveAt(kSpawn, 44) + "wait 1.6\nrelease\nframes 30\n" +
                       "press 0 -3.2\nframes 1\n" + MoveAt(kSpawn, 44)));
  EXPECT_EQ(Readout(), "44°");
}

// Both sides of the jump from 180 to -180 must give one readout and one direction. The vertical
// speed is compared exactly, because the sine of pi in float is not quite zero and would tilt the
// flight.
TEST_F(BallAimTest, AimsNextToLeftShowOneHundredEightyAndFlyStraightLeft) {
  for (const float degrees : {179.0f, -179.0f}) {
    // A new game for each angle, since the shot moves the ball away from where the next aim would
    // have to start.
    Scenario fresh;
    ASSERT_TRUE(fresh.Run(kPlace + MoveAt(kSpawn, degrees)));
    EXPECT_EQ(fresh.ComponentAt<Text>("/AngleCanvas/AngleText").GetText(), "180°") << degrees;
    ASSERT_TRUE(fresh.Run("release\nframes 2"));
    const Vec2 v = fresh.ComponentAt<Rigidbody2D>("/Player").Velocity();
    EXPECT_EQ(v.y, 0.0f) << degrees;
    EXPECT_NEAR(v.x, -4.0f, 1e-5f) << degrees;
  }
}

TEST_F(BallAimTest, ReverseAimShowsAndShootsTheOppositeWay) {
  struct Case {
    float dragDegrees;
    const char* readout;
    Vec2 velocity;
  };
  // The share of speed 4 on each axis of a diagonal, about 2.83. A drag at 45 degrees is turned to
  // -135, so both parts are negative.
  const float d = 4 / std::sqrt(2.0f);
  for (const Case& c : {Case{0, "180°", {-4, 0}}, Case{45, "-135°", {-d, -d}}, Case{-90, "90°", {0, 4}}}) {
    Scenario fresh;
    // The option is written ahead of the press, so it is in place before the aim starts.
    ASSERT_TRUE(fresh.Run("pref set ReverseAim 1\n" + kPlace + MoveAt(kSpawn, c.dragDegrees)));
    EXPECT_EQ(fresh.ComponentAt<Text>("/AngleCanvas/AngleText").GetText(), c.readout) << c.dragDegrees;
    ASSERT_TRUE(fresh.Run("release\nframes 2"));
    const Vec2 v = fresh.ComponentAt<Rigidbody2D>("/Player").Velocity();
    EXPECT_NEAR(v.x, c.velocity.x, 1e-5f) << c.dragDegrees;
    EXPECT_NEAR(v.y, c.velocity.y, 1e-5f) << c.dragDegrees;
  }
}

// The option lives in two places, the stored preference and the handler's field. Each switch has
// to change both, so both are checked after going off and after going on again.
TEST_F(BallAimTest, SwitchingReverseAimWritesTheOptionAndTurnsTheAim) {
  ASSERT_TRUE(game.Run("pref set ReverseAim 1\nframes 1"));
  EXPECT_TRUE(Player().reverseAimIsOn);
  Player().SwitchReverseAim();
  ASSERT_TRUE(game.Run("expect pref ReverseAim 0"));
  EXPECT_FALSE(Player().reverseAimIsOn);
  Player().SwitchReverseAim();
  ASSERT_TRUE(game.Run("expect pref ReverseAim 1"));
  EXPECT_TRUE(Player().reverseAimIsOn);
}

// Exact halves go to the even side for either sign, so 2.5 gives 2 but 3.5 gives 4. The values
// just beside 44.5 show that anything but a half goes to the nearest whole number.
TEST(RoundHalfToEvenTest, HalvesGoToTheEvenNeighbour) {
  const std::pair<float, int> cases[] = {{2.5f, 2},  {3.5f, 4},    {-2.5f, -2},  {-3.5f, -4},     {0.5f, 0},
                                         {-0.5f, 0}, {44.49f, 44}, {44.51f, 45}, {-179.6f, -180}, {180, 180}};
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(PlayerHandler::RoundHalfToEven(value), expected) << value;
  }
}

// Snapping is still on, yet neither angle is near enough to a multiple of 45 to be pulled there.
// The negative one shows rounding to the nearest degree: rounding down would give -101.
TEST_F(BallAimTest, FreeAngleIsShownRoundedToAWholeDegree) {
  ASSERT_TRUE(game.Run(kPlace + MoveAt(kSpawn, 12.6f)));
  EXPECT_EQ(Readout(), "13°");
  ASSERT_TRUE(game.Run(MoveAt(kSpawn, -100.4f)));
  EXPECT_EQ(Readout(), "-100°");
}

// After 0.9 s the remaining steps take only some frames, so both presses come too early: the one
// on the spawn point must not place the ball, and the one away from it must not show a cross.
TEST_F(BallAimTest, NoPressActsDuringTheFirstSecond) {
  ASSERT_TRUE(game.Run("wait 0.9\npress 0 -3.2\nframes 1\n" + MoveAt(kSpawn, 30) +
                       "release\nframes 1\npress 2 2\nframes 1\nrelease\nframes 1"));
  EXPECT_TRUE(game.StatesPlayed("/Player").empty()) << "the ball was not placed";
  EXPECT_EQ(game.GetEngine().Find("NoSpawnCross"), nullptr);
  EXPECT_EQ(Velocity(), (Vec2{0, 0}));
}

TEST_F(BallAimTest, PressOutsideTheSpawnAreaShowsACrossInTheBallsColourForOneSecond) {
  ASSERT_TRUE(game.Run(kPlace + MoveAt(kSpawn, 80) + "release\nframes 2"));
  const Vec2 flying = Velocity();
  // Recoloured after the shot, so the cross has to take the ball's colour at the time of the
  // press.
  Player().SetPlayerColor(GameValues::GetColorFromNumber(1));
  ASSERT_TRUE(game.Run("press 1.5 2\nframes 1\nrelease"));
  SceneObject* cross = game.GetEngine().Find("NoSpawnCross");
  ASSERT_NE(cross, nullptr);
  EXPECT_NEAR(cross->Position().x, 1.5f, 1e-4f);
  EXPECT_NEAR(cross->Position().y, 2.0f, 1e-4f);
  EXPECT_EQ(cross->GetInChildren<SpriteRenderer>()->GetColor(), GameValues::GetColorFromNumber(1));
  // Only the speed is compared, so a change of direction between the two readings would not
  // matter.
  EXPECT_NEAR(Velocity().Length(), flying.Length(), 1e-5f) << "the flying ball keeps flying";
  ASSERT_TRUE(game.Run("wait 0.95"));
  // Looked up by name again instead of through the earlier pointer, which must not be used once
  // the object is gone. At 0.95 s the cross is still there; 0.1 s later its second is over.
  EXPECT_NE(game.GetEngine().Find("NoSpawnCross"), nullptr);
  ASSERT_TRUE(game.Run("wait 0.1"));
  EXPECT_EQ(game.GetEngine().Find("NoSpawnCross"), nullptr);
}

TEST_F(BallAimTest, PressOnTheBallItselfIsNotASpawnPress) {
  ASSERT_TRUE(game.Run(kPlace + "release\nframes 1"));  // placed, not shot: the ball rests on the spawn point
  // Recorded events add up from the start of the session, so the count before the press is what
  // shows that no new placing animation was played.
  const std::size_t placed = game.Events("anim").size();
  ASSERT_TRUE(game.Run("press 0 -3.2\nframes 1\nrelease\nframes 1"));
  EXPECT_EQ(game.Events("anim").size(), placed);
  EXPECT_NE(game.GetEngine().Find("NoSpawnCross"), nullptr) << "a press off the spawn area shows the cross";
}

// Covers two ways of not shooting: a release without any movement, where the dots never appear,
// and a drag of 0.19, which shows dots and readout but is too short to shoot. The second press
// goes beside the resting ball, because a press on the ball does not count as a spawn press.
TEST_F(BallAimTest, ShortOrMotionlessDragsPlaceTheBallWithoutShooting) {
  ASSERT_TRUE(game.Run(kPlace));
  EXPECT_FALSE(game.Object("/Player/AimOfBoxes").IsActiveInHierarchy()) << "no dots before the pointer moves";
  ASSERT_TRUE(game.Run("release\nframes 2"));
  EXPECT_EQ(Velocity(), (Vec2{0, 0}));
  ASSERT_TRUE(game.Run("press 0.5 -3.2\nframes 1\n" + MoveAt({0.5f, -3.2f}, 30, 0.19f)));
  EXPECT_TRUE(game.Object("/Player/AimOfBoxes").IsActiveInHierarchy());
  EXPECT_TRUE(game.Object("/AngleCanvas").IsActiveInHierarchy());
  ASSERT_TRUE(game.Run("release\nframes 2"));
  EXPECT_EQ(Velocity(), (Vec2{0, 0}));
  EXPECT_FALSE(game.Object("/Player/AimOfBoxes").IsActiveInHierarchy());
  EXPECT_FALSE(game.Object("/AngleCanvas").IsActiveInHierarchy());
}

TEST_F(BallAimTest, APressCancelledByTheSystemEndsTheAimWithoutAShot) {
  ASSERT_TRUE(game.Run(kPlace + MoveAt(kSpawn, 30)));
  ASSERT_TRUE(game.Object("/Player/AimOfBoxes").IsActiveInHierarchy());
  // Fed straight to the input, as the system would do it. The pointer is still down for the
  // script, which is why it can send a release afterwards.
  game.GetEngine().Get<Input>().Feed({PointerEvent::Kind::Cancel, {}});
  ASSERT_TRUE(game.Run("frames 2"));
  EXPECT_FALSE(Player().isCurrentlyAiming);
  EXPECT_FALSE(game.Object("/Player/AimOfBoxes").IsActiveInHierarchy());
  EXPECT_FALSE(game.Object("/AngleCanvas").IsActiveInHierarchy());
  // The finger that was taken away lifts later: that is no release either.
  ASSERT_TRUE(game.Run("release\nframes 30"));
  EXPECT_EQ(Velocity(), (Vec2{0, 0}));
  // The thirty frames above give a late shot time to show. The ball's speed alone could miss one
  // that had already ended, so the sounds of the whole session are searched too.
  for (const TraceRecord& record : game.Events("sound")) {
    EXPECT_NE(record["name"], "Shoot");
  }
  // The next aim plays as ever (pressed beside the ball, which still sits where it was placed).
  ASSERT_TRUE(game.Run("press 0.5 -3.2\nframes 1\n" + MoveAt({0.5f, -3.2f}, 30) + "release\nframes 2"));
  EXPECT_NEAR(Velocity().Length(), 4.0f, 1e-5f);
}

TEST_F(BallAimTest, AimDotsRunFromTheBallToTheTipAndTheReadoutSitsBehind) {
  ASSERT_TRUE(game.Run(kPlace + MoveAt(kSpawn, 30, 2)));
  SceneObject& dots = game.Object("/Player/AimOfBoxes");
  const Vec2 dir = Player().dir;
  const Vec2 ball = game.Object("/Player").Position().xy();
  const float n = static_cast<float>(dots.ChildCount());
  for (std::size_t i = 0; i < dots.ChildCount(); ++i) {
    // The dots split the aim into n equal steps. Counting from i + 1 leaves the ball's centre free
    // and puts the last dot, at n / n, exactly on the tip.
    const Vec2 expected = ball + dir * (static_cast<float>(i + 1) / n);
    EXPECT_NEAR(dots.Child(i)->Position().x, expected.x, 1e-4f) << i;
    EXPECT_NEAR(dots.Child(i)->Position().y, expected.y, 1e-4f) << i;
  }
  const Vec2 u = dir.Normalized();
  const Vec3 readout = game.Object("/AngleCanvas").Position();
  // The readout sits opposite to the aim, 0.3 away vertically but 1.35 times that horizontally. At
  // 30 degrees the direction is (0.866, 0.5), so the offset from the ball is about (-0.35, -0.15).
  EXPECT_NEAR(readout.x, ball.x - 0.3f * 1.35f * u.x, 1e-4f);
  EXPECT_NEAR(readout.y, ball.y - 0.3f * u.y, 1e-4f);
  // Back to a drag too short to shoot, so the ball stays where it is: hidden dots go to the origin.
  ASSERT_TRUE(game.Run(MoveAt(kSpawn, 30, 0.1f) + "release\nframes 1"));
  EXPECT_TRUE(Vec3::Approx(dots.Child(0)->Position(), Vec3{0, 0, 0}));
}

// From the frame after the shot until a wall stops it, the ball flies at exactly playerSpeed / 50.
TEST_F(BallAimTest, FlyingBallKeepsExactlyTheHeldSpeedUntilItStops) {
  ASSERT_TRUE(game.Run(kPlace + MoveAt(kSpawn, 63) + "release\nframes 1"));
  int flyingFrames = 0;
  // The limit ends the loop even if no wall stops the ball. Running one frame at a time lets the
  // speed be checked exactly after each step, so even a small loss at a contact shows up.
  for (int frame = 0; frame < 600; ++frame) {
    ASSERT_TRUE(game.Run("frames 1"));
    const float speed = Velocity().Length();
    if (speed == 0) {
      break;  // stopped by a wall
    }
    EXPECT_EQ(speed, 4.0f) << "frame " << frame;
    ++flyingFrames;
  }
  // Without this, a ball that stopped at once would pass, as the loop would end before checking
  // any speed.
  EXPECT_GT(flyingFrames, 60);
}

TEST_F(BallAimTest, ASpawningPressStopsTheBallsSpinAsWellAsItsFlight) {
  // Contacts round a little spin into a flying ball; a new attempt must start from none, or the same
  // shot could end differently from one attempt to the next.
  ASSERT_TRUE(game.Run(kPlace + MoveAt(kSpawn, 63) + "release\nframes 5"));
  auto& body = game.ComponentAt<Rigidbody2D>("/Player");
  // The spin is set by hand, so the test does not depend on the flight touching anything.
  body.SetAngularVelocity(0.01f);
  ASSERT_TRUE(game.Run("press 0 -3.2\nframes 1"));
  EXPECT_EQ(body.Velocity(), (Vec2{0, 0}));
  EXPECT_EQ(body.AngularVelocity(), 0.0f);
}

TEST_F(BallAimTest, WhileTheMenuIsUpPressesDoNothing) {
  ASSERT_TRUE(game.Run("wait 1.1"));
  // Set only after the first second has passed, so that it is the menu, and not the early wait,
  // that holds the presses back.
  GameValues::Of(game.GetEngine()).menuIsUp = true;
  ASSERT_TRUE(
      game.Run("press 0 -3.2\nframes 1\n" + MoveAt(kSpawn, 20) + "release\nframes 1\npress 2 2\nframes 1"));
  EXPECT_TRUE(game.StatesPlayed("/Player").empty());
  EXPECT_EQ(game.GetEngine().Find("NoSpawnCross"), nullptr);
}

TEST_F(BallAimTest, RecolouringToBlueGivesAWhiteOutline) {
  ASSERT_TRUE(game.Run("frames 1"));
  // Goes through every colour number, so the black outline is checked for all the others as well
  // as the white one for blue.
  for (int number = 0; number < kColorCount; ++number) {
    const Color color = GameValues::GetColorFromNumber(number);
    Player().SetPlayerColor(color);
    EXPECT_EQ(game.ComponentAt<SpriteRenderer>("/Player/PlayerSprite").GetColor(), color);
    const Color outline = number == kBlueColorNumber ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1};
    EXPECT_EQ(game.ComponentAt<SpriteRenderer>("/Player/CircleEdge").GetColor(), outline) << number;
  }
}

TEST_F(BallAimTest, TheTutorialShotResetsTheHandsTimer) {
  ASSERT_TRUE(game.Run(kPlace + MoveAt(kSpawn, 70) + "release\nframes 1"));
  bool reset = false;
  for (const TraceRecord& record : game.Events("anim")) {
    // Records without a trigger read as an empty string and do not match. Once found, the result
    // stays true whatever records follow.
    reset = reset || (record["path"] == "/TutorialHand" && record.value("trigger", "") == "ResetTimer");
  }
  EXPECT_TRUE(reset);
}

// The state is compared exactly, not within a tolerance: frames and seconds asked for in the
// background must not advance the clock, the frame count or the ball at all.
TEST_F(BallAimTest, AFlightStandsStillInTheBackgroundAndGoesOnFromTheSamePoint) {
  const std::string shot = kPlace + MoveAt(kSpawn, 70) + "release\nframes 10\n";
  ASSERT_TRUE(game.Run(shot));
  Engine& engine = game.GetEngine();
  const Vec2 position = game.Object("/Player").Position().xy();
  const Vec2 velocity = Velocity();
  const double time = engine.Time();
  const std::int64_t frame = engine.FrameCount();
  ASSERT_GT(velocity.Length(), 1.0f);
  ASSERT_TRUE(game.Run("background\nframes 120\nwait 2"));
  EXPECT_EQ(engine.Time(), time);
  EXPECT_EQ(engine.FrameCount(), frame);
  EXPECT_EQ(game.Object("/Player").Position().xy(), position);
  ASSERT_TRUE(game.Run("foreground"));
  EXPECT_EQ(game.Object("/Player").Position().xy(), position);
  EXPECT_EQ(Velocity(), velocity);

  // Then it flies on exactly as a game that never left.
  Scenario stayed;
  // Runs the same shot and the same 30 frames without the break. The background steps do not count
  // as frames, so both games must end at the same time and place.
  ASSERT_TRUE(stayed.Run(shot + "frames 30"));
  ASSERT_TRUE(game.Run("frames 30"));
  EXPECT_EQ(engine.Time(), stayed.GetEngine().Time());
  EXPECT_EQ(game.Object("/Player").Position().xy(), stayed.Object("/Player").Position().xy());
  // Guards the comparison above, which two balls standing still would also pass.
  EXPECT_NE(game.Object("/Player").Position().xy(), position);
}

// Going to the background ends the aim, so the release that arrives after the return has nothing
// left to shoot.
TEST_F(BallAimTest, AnAimHeldWhenTheAppLeavesIsCancelledAndNeverShot) {
  ASSERT_TRUE(game.Run(kPlace + MoveAt(kSpawn, 44) + "background\nframes 5\nforeground\nframes 1"));
  EXPECT_FALSE(Player().isCurrentlyAiming);
  ASSERT_TRUE(game.Run("release\nframes 2"));
  for (const TraceRecord& record : game.Events("sound")) {
    EXPECT_NE(record["name"], "Shoot");
  }
  EXPECT_EQ(Velocity(), (Vec2{0, 0}));
}

TEST(BallAimOrderTest, AReleaseAndANewPressBetweenTwoFramesStillShootTheEarlierAim) {
  // As the desktop feeds them: the aim's release and the next press arrive before one frame.
  Scenario game(SessionOptions{.firstScene = "5"});
  // The drag covers (0.105, 1.496), about 1.5 units at 86 degrees, which is long enough to shoot.
  ASSERT_TRUE(game.Run("wait 1.2\npress -1.5 -3.8\nframes 1\nmove -1.395 -2.304\nframes 2"));
  // Copied before the next press, so the shot can be compared with the earlier aim even if the
  // handler's own direction changes.
  const Vec2 aim = game.ComponentAt<PlayerHandler>("/Player").dir;
  ASSERT_GT(aim.Length(), 0.5f);
  Input& input = game.GetEngine().Get<Input>();
  input.FeedPointerUp();
  // No frame runs between the release and this press, so one frame has to handle both in order.
  // Input takes screen pixels, hence the conversion from the world point.
  input.FeedPointerDown(game.GetEngine().MainCamera()->WorldToScreen({0, 0}));
  ASSERT_TRUE(game.Run("frames 1"));
  ASSERT_TRUE(game.Run("release\nframes 2"));
  int shots = 0;
  for (const TraceRecord& record : game.Events("sound")) {
    shots += record["name"] == "Shoot" ? 1 : 0;
  }
  // Exactly one: none would mean that the new press swallowed the release, and two that the second
  // press, released without a drag, had also shot.
  EXPECT_EQ(shots, 1);
  const Vec2 v = game.ComponentAt<Rigidbody2D>("/Player").Velocity();
  EXPECT_NEAR(v.Length(), 4.0f, 1e-4f);
  EXPECT_NEAR(v.Normalized().x, aim.Normalized().x, 1e-5f) << "along the earlier aim";
  EXPECT_NEAR(v.Normalized().y, aim.Normalized().y, 1e-5f);
}

}  // namespace
}  // namespace ink::scenario
