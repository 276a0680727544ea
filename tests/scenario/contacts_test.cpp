// The ball's contacts in level 0: splats, the shot's end on a wall, masks on moving obstacles,
// vibration, recolouring, and the physics' determinism and frame-rate independence. The level has
// walls only; obstacles are built in code with the game's obstacle layout (root with the body,
// child 0 with sprite, collider and body mask, child 1 a companion).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

#include "core/game_values.hpp"
#include "platform/anim/animator.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/sprite_mask.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/services/vibrator.hpp"
#include "play/player_collision_handler.hpp"
#include "scenario.hpp"
#include "support/ball_flight.hpp"
#include "support/code_obstacle.hpp"
#include "support/shot_script.hpp"

namespace ink::scenario {
namespace {

using support::AddObstacle;
using support::kBallSpeed;
using support::kSpawn;
using support::ShotAt;

// The trailing newline lets ShotAt and further commands be appended directly to this string as the
// next script lines.
const std::string kReady = "wait 1.1\n";  // presses place the ball from then on

// A new fixture object is built for each test, so `game` starts with no splats, prefs or trace
// events from an earlier test. Tests that need several runs or other session options build a
// Scenario of their own and leave `game` idle.
class ContactsTest : public ::testing::Test {
 protected:
  Engine& GetEngine() { return game.GetEngine(); }
  SceneObject& Ball() { return game.Object("/Player"); }
  Vec2 Velocity() { return game.ComponentAt<Rigidbody2D>("/Player").Velocity(); }
  PlayerCollisionHandler& Contacts() { return game.ComponentAt<PlayerCollisionHandler>("/Player"); }
  // The pointers are a snapshot of the scene: they don't follow later removals, so a test that
  // outlives a splat must hold an ObjectRef instead. Several tests rely on the order, taking the
  // last entry as the newest splat.
  std::vector<SceneObject*> Tagged(std::string_view tag) { return GetEngine().FindAllWithTag(tag); }
  static const SpriteRenderer& SpriteOf(const SceneObject* object) { return *object->Get<SpriteRenderer>(); }
  // Counts from the start of the scenario, so a test interested in one step must take the count
  // before it and compare.
  int Count(std::string_view event) { return static_cast<int>(game.Events(event).size()); }
  // The pitch of every "Bounce" played, in order.
  static std::vector<float> BouncePitches(const Scenario& scenario) {
    std::vector<float> pitches;
    for (const TraceRecord& record : scenario.Events("sound")) {
      // Sound records are filtered by both name and operation, so other sounds and other
      // operations on Bounce don't count as bounces.
      if (record["name"] == "Bounce" && record["op"] == "play") {
        pitches.push_back(record["pitch"].get<float>());
      }
    }
    return pitches;
  }
  // Counts the bounce animation on the ball in the trace, which serves as the sign of a contact
  // because colliders without a tag set it off too, while leaving neither splat nor sound. The
  // state is read with a default because a record may lack it.
  int BounceAnims() {
    int n = 0;
    for (const TraceRecord& record : game.Events("anim")) {
      n += record["path"] == "/Player" && record.value("state", "") == "BallBounceAnim";
    }
    return n;
  }
  // Runs frames until the ball has touched something (or `seconds` of game time have passed).
  void RunUntilBounce(float seconds = 4) {
    // Taken first, so that contacts from earlier in the same test don't end the wait at once.
    const int before = BounceAnims();
    // Time is counted in steps of 1/60 s, so the default limit of 4 s is about 240 frames.
    // Stopping on the very frame of the contact lets the caller check the state before a later
    // contact changes it.
    for (float t = 0; t < seconds && BounceAnims() == before; t += 1 / 60.0f) {
      ASSERT_TRUE(game.Run("frames 1"));
    }
    // A fatal assertion returns from this helper and not from the test that called it, so the
    // caller's own checks still run after a timeout.
    ASSERT_GT(BounceAnims(), before) << "no contact within " << seconds << " s";
  }

  Scenario game;
};

TEST_F(ContactsTest, AWallShotStopsAndHidesTheBallAndLeavesAWallAndAFloorSplat) {
  ASSERT_TRUE(game.Run(kReady + ShotAt(80)));
  RunUntilBounce();
  EXPECT_EQ(Velocity(), (Vec2{0, 0}));
  EXPECT_FALSE(game.ComponentAt<SpriteRenderer>("/Player/PlayerSprite").IsEnabled());
  EXPECT_FALSE(game.ComponentAt<SpriteRenderer>("/Player/CircleEdge").IsEnabled());
  // Read on the frame of the contact; both splats are later expected at this same place, the
  // ball's centre and not the point where it touched the wall.
  const Vec3 stop = Ball().Position();
  ASSERT_TRUE(game.Run("wait 0.5"));
  EXPECT_TRUE(Vec3::Approx(Ball().Position(), stop)) << "the ball stays where it stopped";

  const std::vector<SceneObject*> wallSplats = Tagged("WallColorSplat");
  const std::vector<SceneObject*> floorSplats = Tagged("FloorColorSplat");
  ASSERT_EQ(wallSplats.size(), 1u);
  ASSERT_EQ(floorSplats.size(), 1u);
  SceneObject* colorSplats = GetEngine().Find("ColorSplats");
  for (SceneObject* splat : {wallSplats[0], floorSplats[0]}) {
    EXPECT_EQ(splat->Parent(), colorSplats);
    EXPECT_TRUE(Vec3::Approx(splat->Position(), stop));
    EXPECT_EQ(splat->Rotation(), 0.0f);
  }
  // The wall splat sorts into the front of the wall's own mask, at splatSize whatever the wall's scale.
  SceneObject* wall = GetEngine().Find("TopWall");
  ASSERT_NE(wall, nullptr);
  // Compared with the wall's own mask rather than a fixed number. The front order is the one
  // inside the mask's range, since the back end is excluded, so the splat shows only where the
  // wall is.
  EXPECT_EQ(SpriteOf(wallSplats[0]).SortingOrder(), wall->Get<SpriteMask>()->frontSortingOrder);
  EXPECT_TRUE(Vec3::Approx(wallSplats[0]->LocalScale(), Vec3{0.4f, 0.4f, 0.4f}));
  EXPECT_EQ(SpriteOf(wallSplats[0]).Sprite(), "Splat0") << "a wall splat keeps the template's picture";
  EXPECT_EQ(SpriteOf(floorSplats[0]).SortingOrder(), 11);
  // The two splats share the colour but not the opacity: 0.7 on the wall, full on the floor.
  EXPECT_EQ(SpriteOf(wallSplats[0]).GetColor(), (Color{0, 1, 1, 0.7f}));
  EXPECT_EQ(SpriteOf(floorSplats[0]).GetColor(), (Color{0, 1, 1, 1}));
  EXPECT_EQ(BouncePitches(game), std::vector<float>{1}) << "a wall plays Bounce at its own pitch";

  // The next press brings the ball back; the floor splat goes, the wall splat stays.
  ASSERT_TRUE(game.Run("press 0 -3.2\nframes 1\nrelease\nframes 1"));
  EXPECT_TRUE(game.ComponentAt<SpriteRenderer>("/Player/PlayerSprite").IsEnabled());
  EXPECT_TRUE(game.ComponentAt<SpriteRenderer>("/Player/CircleEdge").IsEnabled());
  EXPECT_TRUE(Tagged("FloorColorSplat").empty());
  EXPECT_EQ(Tagged("WallColorSplat").size(), 1u);
}

TEST_F(ContactsTest, ABallShotIntoACornerIsHandledAsOneWallContact) {
  // Walls in place first, then a shot at the top-left corner: both walls are touched at once.
  ASSERT_TRUE(game.Run("wait 3.5"));
  const Vec3 left = game.Object("/Walls/LeftWall").Position();
  const Vec3 top = game.Object("/Walls/TopWall").Position();
  // On each axis, 0.2 is half the wall's thickness, which leads from its centre line to the inner
  // face, and 0.2 is the ball's radius.
  const Vec2 corner{left.x + 0.2f + 0.2f, top.y - 0.2f - 0.2f};  // the ball's centre touching both
  const Vec2 d = corner - kSpawn;
  // The corner lies to the left of the spawn, so d.x is negative and the angle is above 90
  // degrees; atan2 keeps that quadrant, where a plain arctangent of the quotient would point the
  // shot the opposite way.
  const float degrees = std::atan2(d.y, d.x) * 180 / 3.14159265f;
  ASSERT_TRUE(game.Run(ShotAt(degrees) + "wait 3"));
  EXPECT_EQ(Velocity(), (Vec2{0, 0}));
  // Two walls touched together must still give one pair of splats, not two.
  EXPECT_EQ(Tagged("WallColorSplat").size(), 1u);
  EXPECT_EQ(Tagged("FloorColorSplat").size(), 1u);
}

TEST_F(ContactsTest, AWallContactWithinATenthOfASecondOfTheLastCountsAsAnythingElse) {
  ASSERT_TRUE(game.Run(kReady + ShotAt(80)));
  RunUntilBounce();
  ASSERT_TRUE(Contacts().hasHit);
  // Sent flying at another wall at once: within 0.1 s it only turns the ball and bounces it.
  SceneObject& right = game.Object("/Walls/RightWall");
  // The wall's inner face: its centre less half its thickness of 0.2.
  const float innerX = right.Position().x - 0.2f;
  // The centre starts 0.25 from the face and the radius is 0.2, so a gap of 0.05 is left. The
  // three frames that follow take about 0.05 s, which keeps this contact inside the tenth of a
  // second.
  support::Launch(Ball(), {innerX - 0.25f, 0}, {kBallSpeed, 0});
  ASSERT_TRUE(game.Run("frames 3"));
  EXPECT_LT(Velocity().x, 0.0f) << "bounced back";
  // The counts are those of the first contact, so the second one left no splats.
  EXPECT_EQ(Tagged("WallColorSplat").size(), 1u);
  EXPECT_EQ(Tagged("FloorColorSplat").size(), 1u);
  // Carries the clock past the tenth of a second since the first wall contact, after which the
  // flag must have cleared by itself.
  ASSERT_TRUE(game.Run("wait 0.1"));
  EXPECT_FALSE(Contacts().hasHit);
  // After it, a wall is a wall again.
  support::Launch(Ball(), {innerX - 0.25f, 0}, {kBallSpeed, 0});
  ASSERT_TRUE(game.Run("frames 3"));
  EXPECT_EQ(Velocity(), (Vec2{0, 0}));
  EXPECT_EQ(Tagged("WallColorSplat").size(), 2u);
}

TEST_F(ContactsTest, AContactAtSpeedZeroLeavesNoTrace) {
  // The ball is placed but not shot; a collider appears over it.
  ASSERT_TRUE(game.Run("pref set Vibrate 1\n" + kReady + "press 0 -3.2\nframes 1\nrelease\nframes 1"));
  // Placing the ball may already have left animation records, so the check is for no new ones
  // rather than none. Vibrate is switched on above so that silence from the vibrator comes from
  // the zero speed and not from the option.
  const int anims = Count("anim");
  // Both tags are tried because walls and obstacles are handled differently when the ball is
  // moving.
  for (const char* tag : {"Wall", "Obstacle"}) {
    SceneObject& block = GetEngine().CreateObject(tag);
    block.SetTag(tag);
    // The box is 1 wide, so with its centre 0.3 to the right its left face lies 0.2 to the left of
    // the ball's centre: the two overlap from the first step.
    block.SetPosition({kSpawn.x + 0.3f, kSpawn.y, 0});
    block.Add<BoxCollider2D>();
    ASSERT_TRUE(game.Run("frames 3"));
    // Removed before the next round so that the ball meets one block at a time.
    GetEngine().Destroy(block);
  }
  EXPECT_EQ(Velocity(), (Vec2{0, 0}));
  EXPECT_EQ(Count("anim"), anims);
  EXPECT_EQ(Count("vibrate"), 0);
  EXPECT_EQ(Count("sound"), 0);
  EXPECT_TRUE(Tagged("FloorColorSplat").empty());
  EXPECT_TRUE(Tagged("WallColorSplat").empty());
  EXPECT_EQ(Ball().Rotation(), 0.0f);
}

TEST_F(ContactsTest, AStaticObstacleSplatRidesOnTheObstacleAtSplatSizeWhateverItsScale) {
  // The uneven scales matter: a splat that corrected for one axis only, or for none, would come
  // out stretched.
  const Vec3 scales[] = {{1, 1, 1}, {2, 0.5f, 1}, {0.5f, 3, 2}};
  for (const Vec3& scale : scales) {
    Scenario fresh;
    ASSERT_TRUE(fresh.Run("frames 1"));
    // The body's height is divided by the root's so the world height stays 0.4: for a root scale
    // of 0.5 it is 0.8, and 0.8 * 0.5 = 0.4. The width is left to vary, 1.5, 3 and 0.75, and the
    // shot up the middle meets the bar in all three cases.
    SceneObject& obstacle = AddObstacle(
        fresh.GetEngine(), {.position = {0, 0}, .rootScale = scale, .bodyScale = {1.5f, 0.4f / scale.y}});
    ASSERT_TRUE(fresh.Run(kReady + ShotAt(90) + "wait 2.5"));
    const std::vector<SceneObject*> splats = fresh.GetEngine().FindAllWithTag("ColorSplat");
    ASSERT_EQ(splats.size(), 1u) << scale.x;
    SceneObject& splat = *splats[0];
    EXPECT_EQ(splat.Parent(), &obstacle);
    // As a child of the root, the splat has to undo the root's scale in its own: under {2, 0.5} a
    // local scale of {0.2, 0.8} gives 0.4 on both axes.
    EXPECT_NEAR(splat.LossyScale().x, 0.4f, 1e-5f) << scale.x;
    EXPECT_NEAR(splat.LossyScale().y, 0.4f, 1e-5f) << scale.x;
    EXPECT_EQ(splat.LocalPosition().z, 0.0f);
    // The body mask's front order is 1001 plus maskIndex, which is 0 here.
    EXPECT_EQ(SpriteOf(&splat).SortingOrder(), 1001) << "the front of the obstacle's body mask";
    EXPECT_EQ(SpriteOf(&splat).GetColor(), (Color{0, 1, 1, 0.7f}));
    // It rides along when the obstacle moves.
    const Vec3 before = splat.Position();
    // Moves the root directly, with no frame run, so the splat can follow only through being its
    // child.
    obstacle.SetPosition(obstacle.Position() + Vec3{1, 0.5f, 0});
    EXPECT_TRUE(Vec3::Approx(splat.Position(), before + Vec3{1, 0.5f, 0}));
    // The ball bounced down and ended on the bottom wall: one more floor splat, one wall splat.
    EXPECT_EQ(fresh.GetEngine().FindAllWithTag("FloorColorSplat").size(), 2u);
    EXPECT_EQ(fresh.GetEngine().FindAllWithTag("WallColorSplat").size(), 1u);
    // An obstacle plays Bounce at a random pitch from 1 to 1.4, the wall after it at 1.
    const std::vector<float> pitches = BouncePitches(fresh);
    ASSERT_EQ(pitches.size(), 2u);
    EXPECT_GE(pitches[0], 1.0f);
    EXPECT_LE(pitches[0], 1.4f);
    EXPECT_EQ(pitches[1], 1.0f);
  }
}

TEST_F(ContactsTest, ObstacleSplatsFadeFromTheNextSpawnAndGoThreeSecondsLater) {
  ASSERT_TRUE(game.Run("frames 1"));
  AddObstacle(GetEngine(), {.position = {0, 0}, .bodyScale = {2, 0.5f}});
  ASSERT_TRUE(game.Run(kReady + ShotAt(90) + "wait 2.5"));
  const std::vector<SceneObject*> splats = Tagged("ColorSplat");
  ASSERT_EQ(splats.size(), 1u);
  // The splat is destroyed during this test. The reference then tests false, where the raw pointer
  // from Tagged would dangle.
  const ObjectRef splat = splats[0]->Ref();
  EXPECT_FALSE(splat->Get<Animator>()->IsEnabled());
  EXPECT_FLOAT_EQ(SpriteOf(splat.Get()).GetColor().a, 0.7f) << "it stays while the shot lasts";
  ASSERT_TRUE(game.Run("press 0 -3.2\nframes 1\nrelease\nwait 1.5"));
  ASSERT_TRUE(splat);
  EXPECT_TRUE(splat->Get<Animator>()->IsEnabled());
  // Halfway through the 3 s the opacity is half of 0.7. The tolerance leaves room for the frames
  // spent on the press and release.
  EXPECT_NEAR(SpriteOf(splat.Get()).GetColor().a, 0.35f, 0.02f);
  // Brings the time since the spawn to about 2.9 s, just short of the removal; the next wait of
  // 0.2 s crosses it.
  ASSERT_TRUE(game.Run("wait 1.4"));
  EXPECT_TRUE(splat);
  ASSERT_TRUE(game.Run("wait 0.2"));
  EXPECT_FALSE(splat) << "removed 3 s after the spawn";
  EXPECT_EQ(Tagged("WallColorSplat").size(), 1u) << "wall splats stay";
}

TEST_F(ContactsTest, BothSplatsOfAContactShareOnePicture) {
  // A bar across the field: the ball bounces between it and... the bottom wall ends each shot, so
  // shoot again and again from the spawn area and compare each contact's pair.
  ASSERT_TRUE(game.Run("frames 1"));
  AddObstacle(GetEngine(), {.position = {0, 0}, .bodyScale = {4, 0.3f}});
  std::set<std::string> pictures;
  ASSERT_TRUE(game.Run(kReady));
  for (int shot = 0; shot < 12; ++shot) {
    // Start points run from -0.8 to 0.85, well within the bar's reach of -2 to 2, so each vertical
    // shot strikes its underside.
    const float x = -0.8f + 0.15f * static_cast<float>(shot);
    // The wait of 0.9 s ends after the ball has met the bar but before it reaches the bottom wall,
    // whose floor splat would otherwise be the latest one and spoil the comparison.
    ASSERT_TRUE(game.Run(ShotAt(90, {x, -3.2f}) + "wait 0.9"));
    // A round takes about 2.4 s and an obstacle splat lasts 3 s from the next spawn, so splats of
    // earlier shots can still be in the list.
    const std::vector<SceneObject*> obstacleSplats = Tagged("ColorSplat");
    const std::vector<SceneObject*> floorSplats = Tagged("FloorColorSplat");
    ASSERT_FALSE(obstacleSplats.empty());
    ASSERT_FALSE(floorSplats.empty());
    // The latest of each: the obstacle contact's pair (the wall contact comes later).
    const std::string& onObstacle = SpriteOf(obstacleSplats.back()).Sprite();
    EXPECT_EQ(SpriteOf(floorSplats.back()).Sprite(), onObstacle) << "shot " << shot;
    pictures.insert(onObstacle);
    ASSERT_TRUE(game.Run("wait 1.5"));  // down to the bottom wall
  }
  // More than two different pictures in twelve shots rules out a fixed picture or a plain pair,
  // while leaving room for repeats.
  EXPECT_GT(pictures.size(), 2u) << "the picture is drawn at random";
  for (const std::string& picture : pictures) {
    EXPECT_TRUE(picture.starts_with("Splat")) << picture;
  }
}

TEST_F(ContactsTest, AMovingObstacleContactLeavesAMaskOfItsShapeForThatFloorSplatOnly) {
  ASSERT_TRUE(game.Run("frames 1"));
  SceneObject& obstacle = AddObstacle(
      GetEngine(), {.rootTag = "MovingObstacle", .position = {0, 0}, .rotation = 10, .bodyScale = {2, 0.5f}});
  ASSERT_TRUE(game.Run(kReady + ShotAt(90)));
  RunUntilBounce();
  // Place and rotation are noted on the frame of the contact, since the obstacle is moved later
  // and the mask must match where it was when struck. The tilt of 10 degrees makes a mask that
  // ignored rotation fail.
  const Vec3 contactPlace = obstacle.Child(0)->Position();
  const float contactRotation = obstacle.Child(0)->Rotation();

  const std::vector<SceneObject*> splats = Tagged("ColorSplat");
  ASSERT_EQ(splats.size(), 1u);
  EXPECT_EQ(splats[0]->Parent(), &obstacle);
  SceneObject& masks = game.Object("/Field/SpriteMasksMoving");
  ASSERT_EQ(masks.ChildCount(), 1u);
  SceneObject& mask = *masks.Child(0);
  const SpriteMask& shape = *mask.Get<SpriteMask>();
  EXPECT_EQ(shape.sprite, "Box");
  EXPECT_TRUE(Vec3::Approx(mask.LocalScale(), Vec3{2, 0.5f, 1}));
  EXPECT_TRUE(Vec3::Approx(mask.Position(), contactPlace));
  EXPECT_NEAR(mask.Rotation(), contactRotation, 1e-4f);
  // The back order is excluded and the front included, so a range of 21 to 22 covers order 22
  // alone. That is the order given to this contact's floor splat, which is how the mask clips that
  // splat and no other.
  EXPECT_EQ(shape.backSortingOrder, 21);
  EXPECT_EQ(shape.frontSortingOrder, 22);
  EXPECT_EQ(Contacts().movingObstacleSortingOrder, 21);
  const std::vector<SceneObject*> floorSplats = Tagged("FloorColorSplat");
  ASSERT_EQ(floorSplats.size(), 1u);
  EXPECT_EQ(SpriteOf(floorSplats[0]).SortingOrder(), 22);
  // Order 11 belongs to ordinary floor splats and 23 to the next moving contact; the mask must
  // leave both alone.
  EXPECT_TRUE(shape.AffectsOrder(22) && !shape.AffectsOrder(11) && !shape.AffectsOrder(23));

  // The obstacle moves on with its splat; the mask stays where the obstacle was.
  const Vec3 splatBefore = splats[0]->Position();
  for (int frame = 1; frame <= 30; ++frame) {
    // Steps of 0.03 over 30 frames add up to 0.9, the shift expected of the splat and the x from
    // which the next shot is fired.
    obstacle.SetPosition({0.03f * static_cast<float>(frame), 0, 0});
    ASSERT_TRUE(game.Run("frames 1"));
  }
  EXPECT_TRUE(Vec3::Approx(splats[0]->Position(), splatBefore + Vec3{0.9f, 0, 0}));
  EXPECT_TRUE(Vec3::Approx(mask.Position(), contactPlace));

  // The next contact with it gets the next range; the floor splat after a wall goes back to 11.
  ASSERT_TRUE(game.Run("wait 1.5\n" + ShotAt(90, {0.9f, -3.2f})));
  RunUntilBounce();
  ASSERT_EQ(masks.ChildCount(), 1u) << "the spawn removed the first mask";
  EXPECT_EQ(masks.Child(0)->Get<SpriteMask>()->frontSortingOrder, 23);
  // The counter is the back order of the latest range, so it went from 21 to 22 although the first
  // mask was gone. Ranges therefore don't repeat within these shots.
  EXPECT_EQ(Contacts().movingObstacleSortingOrder, 22) << "never lowered by a spawn";
  ASSERT_TRUE(game.Run("wait 2"));
  const std::vector<SceneObject*> afterWall = Tagged("FloorColorSplat");
  // One floor splat from the obstacle and one from the wall that ended the shot; the one from the
  // first shot went with the spawn. The later entry is the wall's.
  ASSERT_EQ(afterWall.size(), 2u);
  EXPECT_EQ(SpriteOf(afterWall[1]).SortingOrder(), 11);
}

TEST_F(ContactsTest, ADisappearingObstacleStopsCollidingAtTheFirstStrike) {
  ASSERT_TRUE(game.Run("frames 1"));
  SceneObject& obstacle =
      AddObstacle(GetEngine(), {.rootTag = "DisappearObstacle", .position = {0, 0}, .bodyScale = {2, 0.5f}});
  ASSERT_TRUE(game.Run(kReady + ShotAt(90)));
  RunUntilBounce();
  // Checked on the frame of the first contact: the collider is already off, yet the strike still
  // leaves its splat and its mask.
  EXPECT_FALSE(obstacle.Child(0)->Get<Collider2D>()->IsEnabled());
  EXPECT_EQ(Tagged("ColorSplat").size(), 1u);
  EXPECT_EQ(game.Object("/Field/SpriteMasksMoving").ChildCount(), 1u);
}

TEST_F(ContactsTest, ContactsWithUntaggedCollidersOnlyTurnAndAnimateTheBall) {
  ASSERT_TRUE(game.Run("pref set Vibrate 1\nframes 1"));
  AddObstacle(GetEngine(), {.bodyTag = "Untagged", .position = {0, 0}, .bodyScale = {2, 0.5f}});
  ASSERT_TRUE(game.Run(kReady + ShotAt(90)));
  RunUntilBounce();
  EXPECT_EQ(Count("vibrate"), 1);
  // Angles are measured from the x axis, so straight up is 90. The ball faces the thing it struck,
  // not the way it now flies.
  EXPECT_NEAR(Ball().Rotation(), 90, 1e-3f) << "turned toward the contact, straight above";
  EXPECT_NEAR(Velocity().y, -kBallSpeed, 1e-4f) << "bounced";
  EXPECT_TRUE(Tagged("ColorSplat").empty());
  EXPECT_TRUE(Tagged("FloorColorSplat").empty());
  EXPECT_TRUE(BouncePitches(game).empty());
}

TEST_F(ContactsTest, TheBallKeepsTheHeldSpeedAfterEveryBounceShallowOnesIncluded) {
  // A long thin bar that the shot meets 2.5 units out, grazing it at `graze` degrees (its sign: from
  // which side), or head-on at 90.
  struct Case {
    float shotDegrees;
    float graze;
  };
  // The bar's angle is the shot's less the graze: 60, 100, 31 and -20 degrees. The negative graze
  // has the ball come at the bar from its other side.
  for (const Case& c : {Case{65, 5}, Case{94, -6}, Case{34, 3}, Case{70, 90}}) {
    const float barDegrees = c.shotDegrees - c.graze;
    const float r = barDegrees * 3.14159265f / 180;
    const Vec2 along{std::cos(r), std::sin(r)};
    // The bar's direction turned a quarter anticlockwise. A shot with a positive graze drifts
    // toward this side, so the bar is placed there; a negative one puts it opposite.
    const Vec2 normal{-along.y, along.x};
    const float side = c.graze > 0 ? 1.0f : -1.0f;
    // The distance from the spawn to the bar's middle line. After 2.5 units at 5 degrees the ball
    // has closed 2.5 * sin 5 = 0.22 of it, and the 0.3 left is 0.2 of ball radius plus 0.1 of half
    // bar: they touch. Head-on it is 2.8.
    const float reach =
        0.3f + 2.5f * std::sin(std::fabs(c.graze) * 3.14159265f / 180);  // ball radius + half the bar
    // A grazing ball touches about 2.5 units along the bar, so the bar is slid 2 that way and
    // covers -1 to 5, keeping its ends clear of the contact. Head-on, the contact is at the bar's
    // middle and no slide is needed.
    const Vec2 centre = kSpawn + normal * (side * reach) + along * (c.graze == 90 ? 0.0f : 2.0f);

    Scenario fresh;
    ASSERT_TRUE(fresh.Run("frames 1"));
    AddObstacle(fresh.GetEngine(), {.position = centre, .rotation = barDegrees, .bodyScale = {6, 0.2f}});
    ASSERT_TRUE(fresh.Run(kReady + ShotAt(c.shotDegrees)));
    Rigidbody2D& body = fresh.ComponentAt<Rigidbody2D>("/Player");
    Vec2 before = body.Velocity();
    bool bounced = false;
    // The limit of 300 frames ends the loop if no wall stops the ball.
    for (int frame = 0; frame < 300 && body.Velocity() != Vec2{0, 0}; ++frame) {
      ASSERT_TRUE(fresh.Run("frames 1"));
      const Vec2 v = body.Velocity();
      if (v == Vec2{0, 0}) {
        break;  // a wall ended the shot
      }
      EXPECT_NEAR(v.Length(), kBallSpeed, 1e-4f) << c.shotDegrees << " frame " << frame;
      // The first obstacle splat marks the frame of the bounce, and the mirror check runs for that
      // bounce alone.
      if (!bounced && !fresh.GetEngine().FindAllWithTag("ColorSplat").empty()) {
        bounced = true;
        // Mirrored in the bar: the normal part is reversed in full, nothing slides along the bar.
        const Vec2 mirrored = before - normal * (2 * (before.x * normal.x + before.y * normal.y));
        EXPECT_NEAR(v.x, mirrored.x, 1e-3f) << c.shotDegrees;
        EXPECT_NEAR(v.y, mirrored.y, 1e-3f) << c.shotDegrees;
      }
      // Kept from frame to frame, so at the bounce it still holds the velocity the ball came in
      // with.
      before = v;
    }
    // Without this, a shot that missed the bar would pass with the mirror check skipped.
    EXPECT_TRUE(bounced) << c.shotDegrees;
  }
}

TEST_F(ContactsTest, OnlyAnOnVibrationOptionVibratesForFiveMilliseconds) {
  struct Recording : Vibrator {
    std::vector<int> calls;
    void Vibrate(int milliseconds) override { calls.push_back(milliseconds); }
  };
  struct Case {
    const char* prefs;
    bool vibrates;
  };
  for (const Case& c : {Case{"", false}, Case{"pref set Vibrate 0\n", false},
                        Case{"pref set Vibrate 1\n", true}, Case{"pref set Vibrate 2\n", true}}) {
    // Declared before the scenario that holds its address, so it is destroyed after it.
    Recording device;
    Scenario fresh(SessionOptions{.firstScene = "0", .vibrator = &device});
    ASSERT_TRUE(fresh.Run(std::string(c.prefs) + kReady + ShotAt(80) + "wait 3"));
    const std::vector<TraceRecord> records = fresh.Events("vibrate");
    // The shot ends on the first wall it meets, so one contact means exactly one vibration, seen
    // both in the trace and at the device.
    ASSERT_EQ(records.size(), c.vibrates ? 1u : 0u) << c.prefs;
    if (c.vibrates) {
      EXPECT_EQ(records[0]["ms"], 5);
      EXPECT_EQ(device.calls, std::vector<int>{5});
    } else {
      EXPECT_TRUE(device.calls.empty());
    }
  }
}

// In these cases the new value is 1 less the stored one, with a missing option read as 0: 0
// becomes 1, 1 becomes 0 and 2 becomes -1. The option counts as on for values other than 0, which
// is why -1 is on.
TEST_F(ContactsTest, ShiftVibrateFlipsTheStoredOption) {
  struct Case {
    const char* prefs;
    int written;
    bool isOn;
  };
  for (const Case& c : {Case{"", 1, true}, Case{"pref set Vibrate 0\n", 1, true},
                        Case{"pref set Vibrate 1\n", 0, false}, Case{"pref set Vibrate 2\n", -1, true}}) {
    Scenario fresh;
    ASSERT_TRUE(fresh.Run(std::string(c.prefs) + "frames 1"));
    PlayerCollisionHandler& contacts = fresh.ComponentAt<PlayerCollisionHandler>("/Player");
    contacts.ShiftVibrate();
    EXPECT_EQ(contacts.vibrateIsOn, c.isOn) << c.prefs;
    ASSERT_TRUE(fresh.Run("expect pref Vibrate " + std::to_string(c.written)));
    // With it on, the next contact vibrates.
    ASSERT_TRUE(fresh.Run(kReady + ShotAt(80) + "wait 3"));
    EXPECT_EQ(fresh.Events("vibrate").size(), c.isOn ? 1u : 0u) << c.prefs;
  }
}

TEST_F(ContactsTest, RecolouringChangesNewSplatsAndTheParticlesGradients) {
  ASSERT_TRUE(game.Run(kReady + ShotAt(80) + "wait 3"));
  // The pointer stays usable through the next shot because a spawn leaves wall splats in place.
  SceneObject* oldSplat = Tagged("WallColorSplat").at(0);
  Contacts().SetParticlesColor(GameValues::GetColorFromNumber(1));  // red
  ASSERT_TRUE(game.Run(ShotAt(100) + "wait 3"));
  const std::vector<SceneObject*> wallSplats = Tagged("WallColorSplat");
  ASSERT_EQ(wallSplats.size(), 2u);
  EXPECT_EQ(SpriteOf(oldSplat).GetColor(), (Color{0, 1, 1, 0.7f})) << "splats already made keep their colour";
  EXPECT_EQ(SpriteOf(wallSplats[1]).GetColor(), (Color{1, 0, 0, 0.7f}));
  // The spawn removed the first shot's floor splat, so entry 0 is already the red one.
  EXPECT_EQ(SpriteOf(Tagged("FloorColorSplat").at(0)).GetColor(), (Color{1, 0, 0, 1}));

  struct Case {
    Color color;
    Color light;
  };
  // The expected light colour adds 0.1 to each channel and stops at 1: 0.95 becomes 1 rather than
  // 1.05, while 0.5 becomes 0.6 and 0 becomes 0.1.
  for (const Case& c :
       {Case{{1, 0, 0, 1}, {1, 0.1f, 0.1f, 1}}, Case{{0.95f, 0.5f, 0, 0.8f}, {1, 0.6f, 0.1f, 0.8f}}}) {
    Contacts().SetParticlesColor(c.color);
    SceneObject& effects = game.Object("/Player/ParticleEffects");
    for (std::size_t child = 0; child < 4; ++child) {
      const Gradient& gradient = effects.Child(child)->Get<ParticleEmitter>()->colorOverLifetime;
      ASSERT_EQ(gradient.ColorKeys().size(), 2u);
      for (const GradientColorKey& key : gradient.ColorKeys()) {
        EXPECT_NEAR(key.color.r, c.light.r, 1e-6f);
        EXPECT_NEAR(key.color.g, c.light.g, 1e-6f);
        EXPECT_NEAR(key.color.b, c.light.b, 1e-6f);
      }
      EXPECT_EQ(gradient.ColorKeys().front().time, 0.0f);
      EXPECT_EQ(gradient.ColorKeys().back().time, 1.0f);
      // Keys are opacity first, then time. The trail fades from 1 to 0.5 over its life; the bursts
      // rise from 0 to 1 by a fifth of it and fall back to 0. Recolouring must leave both curves
      // as they are.
      const std::vector<GradientAlphaKey> trail = {{1, 0}, {0.5f, 1}};
      const std::vector<GradientAlphaKey> burst = {{0, 0}, {1, 0.2f}, {0, 1}};
      EXPECT_EQ(gradient.AlphaKeys(), child == 3 ? trail : burst) << "child " << child;
    }
  }
}

// Where a shot ended and what it touched on the way, in order.
struct ShotOutcome {
  Vec3 stop;
  std::vector<std::pair<std::string, Vec3>> splats;  // parent name, world position
};

// Plays one fixed layout and shot, so that outcomes differ only by the scenario's options. It
// checks with EXPECT because gtest's fatal assertions can't be used in a function that returns a
// value.
ShotOutcome PlayOutcome(Scenario& game) {
  EXPECT_TRUE(game.Run("frames 1"));
  Engine& engine = game.GetEngine();
  // Diamonds across the field, and a switchable one whose collider object has no tag.
  const Vec2 places[] = {{1, -1}, {-1.2f, 0.2f}, {1.1f, 1.5f}, {-0.6f, 2.8f}, {0.2f, 0.6f}};
  // The rotations run from 45 to 85 degrees. Each obstacle has its own mask index, so the ranges
  // (1000, 1001], (1001, 1002] and on don't overlap and a splat shows through one obstacle's mask
  // alone.
  for (int i = 0; i < 5; ++i) {
    AddObstacle(engine, {.position = places[i],
                         .rotation = 45 + 10.0f * static_cast<float>(i),
                         .bodyScale = {0.5f, 0.5f},
                         .maskIndex = i});
  }
  AddObstacle(engine, {.rootTag = "SwitchableObstacle",
                       .bodyTag = "Untagged",
                       .position = {-1.5f, -1.6f},
                       .rotation = 20,
                       .bodyScale = {0.8f, 0.3f},
                       .maskIndex = 5});
  EXPECT_TRUE(game.Run("wait 3.5\n" + ShotAt(80) + "wait 8"));
  ShotOutcome outcome{engine.FindPath("/Player")->Position(), {}};
  engine.Visit([&](SceneObject& object) {
    // A substring match, so it takes in the floor and wall tags as well as the plain one. Splats
    // are listed as Visit reaches them, and comparing two runs entry by entry needs that order to
    // be the same in both.
    if (object.Tag().find("ColorSplat") != std::string::npos) {
      outcome.splats.emplace_back(object.Parent()->Name(), object.Position());
    }
    return true;
  });
  return outcome;
}

TEST_F(ContactsTest, AShotEndsTheSameWayAtEveryFrameRate) {
  Scenario reference(SessionOptions{.fps = 60, .firstScene = "0"});
  const ShotOutcome expected = PlayOutcome(reference);
  // A contact with a tagged obstacle leaves two splats and so does the final wall, so twelve mean
  // at least five bounces. With fewer, small differences between frame rates would have little
  // chance to grow and show.
  ASSERT_GE(expected.splats.size(), 12u) << "the shot bounces off obstacles before a wall stops it";
  EXPECT_EQ(reference.ComponentAt<Rigidbody2D>("/Player").Velocity(), (Vec2{0, 0}));
  for (const int fps : {30, 120, 144}) {
    Scenario other(SessionOptions{.fps = fps, .firstScene = "0"});
    const ShotOutcome outcome = PlayOutcome(other);
    EXPECT_NEAR(outcome.stop.x, expected.stop.x, 1e-3f) << fps;
    EXPECT_NEAR(outcome.stop.y, expected.stop.y, 1e-3f) << fps;
    // Fatal, because the loop below indexes both lists by the same counter.
    ASSERT_EQ(outcome.splats.size(), expected.splats.size()) << fps;
    for (std::size_t i = 0; i < outcome.splats.size(); ++i) {
      EXPECT_EQ(outcome.splats[i].first, expected.splats[i].first) << fps << " splat " << i;
      EXPECT_NEAR(outcome.splats[i].second.x, expected.splats[i].second.x, 1e-3f) << fps << " splat " << i;
      EXPECT_NEAR(outcome.splats[i].second.y, expected.splats[i].second.y, 1e-3f) << fps << " splat " << i;
    }
  }
}

TEST_F(ContactsTest, ALevelPlayedByScriptGivesTheSameTraceTwice) {
  const std::string script = kReady + ShotAt(63) + "wait 4\ndump tag:ColorSplat " +
                             "tag:FloorColorSplat tag:WallColorSplat /Field/SpriteMasksMoving/*\n" +
                             ShotAt(117) + "wait 4\ndump /Player tag:FloorColorSplat\n";
  std::string traces[2];
  for (std::string& trace : traces) {
    std::ostringstream out;
    {
      // The inner block destroys the driver before the stream is read, so the trace includes
      // whatever was written up to its end; the stream, declared outside, outlives it.
      HeadlessDriver driver(SessionOptions{.firstScene = "0"}, &out);
      // A separate short run comes first so the level is running when the obstacles are attached
      // from code; the script proper then continues in the same session.
      ASSERT_TRUE(driver.Run("pref set Vibrate 1\nframes 1", "setup.script").ok);
      AddObstacle(driver.GetEngine(), {.position = {-1, 0.5f}, .rotation = 25, .bodyScale = {1.2f, 0.4f}});
      AddObstacle(
          driver.GetEngine(),
          {.rootTag = "MovingObstacle", .position = {1, 1.5f}, .bodyScale = {1, 0.5f}, .maskIndex = 1});
      const RunResult result = driver.Run(script, "twice.script");
      ASSERT_TRUE(result.ok) << result.message;
    }
    trace = out.str();
  }
  // These two make sure the traces hold the contacts at all, since two empty ones would be equal
  // as well.
  EXPECT_NE(traces[0].find("\"vibrate\""), std::string::npos);
  EXPECT_NE(traces[0].find("ColorSplat"), std::string::npos);
  EXPECT_EQ(traces[0], traces[1]);
}

TEST_F(ContactsTest, ATwoSecondFrameNeitherTunnelsThroughAWallNorBurstsThePhysics) {
  ASSERT_TRUE(game.Run("wait 3.5\n" + ShotAt(0)));
  SceneObject& right = game.Object("/Walls/RightWall");
  const float innerX = right.Position().x - 0.2f;
  // Brings the ball close while still in flight. The loop also ends if the wall has already
  // stopped it, as it then rests about 0.2 from the face; the velocity check below catches that
  // case.
  while (Ball().Position().x < innerX - 0.5f) {
    ASSERT_TRUE(game.Run("frames 1"));
  }
  ASSERT_NE(Velocity(), (Vec2{0, 0}));
  const std::int64_t steps = GetEngine().Get<PhysicsWorld>().StepCount();
  GetEngine().RunFrame(2.0);
  // One frame of 2 s must run exactly the capped number of steps, not the full 2 s worth, and
  // those steps are still enough to reach the wall half a unit away.
  EXPECT_EQ(GetEngine().Get<PhysicsWorld>().StepCount() - steps, GetEngine().Def().maxStepsPerFrame);
  EXPECT_EQ(Velocity(), (Vec2{0, 0})) << "stopped by the wall";
  // The ball's centre is still on the inner side of the face, so the long frame did not carry it
  // through.
  EXPECT_LT(Ball().Position().x, innerX);
  EXPECT_EQ(Tagged("WallColorSplat").size(), 1u);
}

}  // namespace
}  // namespace ink::scenario
