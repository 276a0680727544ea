// The walls of a real level: fitted to the screen when the level is created, then sliding in.
#include <gtest/gtest.h>

#include "level/set_up_background_and_wall.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "scenario.hpp"

namespace ink::scenario {
namespace {

constexpr float kCornerZ = -0.1f;

class WallsTest : public ::testing::Test {
 protected:
};

// The scene's wall objects and their component, in one place.
struct Walls {
  explicit Walls(Scenario& game)
      : setUp(game.ComponentAt<SetUpBackgroundAndWall>("/Walls")),
        right(game.Object("/Walls/RightWall")),
        left(game.Object("/Walls/LeftWall")),
        top(game.Object("/Walls/TopWall")),
        bottom(game.Object("/Walls/BottomWall")),
        topRight(game.Object("/Walls/TopRightCorner")),
        topLeft(game.Object("/Walls/TopLeftCorner")),
        botRight(game.Object("/Walls/BotRightCorner")),
        botLeft(game.Object("/Walls/BotLeftCorner")) {}

  SetUpBackgroundAndWall& setUp;
  SceneObject &right, &left, &top, &bottom;
  SceneObject &topRight, &topLeft, &botRight, &botLeft;
};

void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

TEST_F(WallsTest, WallsAndCornersStartJustOutsideTheVisibleAreaOfEachScreen) {
  // The level's wall art is 10 units long: on a visible height of 10 the thickness scale is 1.
  struct Case {
    ScreenSize screen;
    float halfWidth;  // W / 2 for an orthographic size of 5
  };
  for (const Case& c : {Case{{1080, 1920}, 2.8125f}, Case{{1080, 2400}, 2.25f}}) {
    SCOPED_TRACE(c.screen.height);
    Scenario game(SessionOptions{.screen = c.screen, .firstScene = "0"});
    ASSERT_TRUE(game.Driver().Start().ok);
    const Walls walls(game);
    const float w = c.halfWidth;

    ExpectNear(walls.setUp.rightPos, {w, 0, 0}, "right target");
    ExpectNear(walls.setUp.leftPos, {-w, 0, 0}, "left target");
    ExpectNear(walls.setUp.topPos, {0, 5, 0}, "top target");
    ExpectNear(walls.setUp.bottomPos, {0, -5, 0}, "bottom target");

    ExpectNear(walls.right.Position(), {w + 0.3f, 0, 0}, "right start");
    ExpectNear(walls.left.Position(), {-w - 0.3f, 0, 0}, "left start");
    ExpectNear(walls.top.Position(), {0, 5.3f, 0}, "top start");
    ExpectNear(walls.bottom.Position(), {0, -5.3f, 0}, "bottom start");
    ExpectNear(walls.topRight.Position(), {w + 0.3f, 5.3f, kCornerZ}, "top right corner");
    ExpectNear(walls.topLeft.Position(), {-w - 0.3f, 5.3f, kCornerZ}, "top left corner");
    ExpectNear(walls.botRight.Position(), {w + 0.3f, -5.3f, kCornerZ}, "bottom right corner");
    ExpectNear(walls.botLeft.Position(), {-w - 0.3f, -5.3f, kCornerZ}, "bottom left corner");

    // Side walls span the height, top and bottom the width; only W changes with the screen.
    ExpectNear(walls.right.LocalScale(), {1, 1, 0}, "right scale");
    ExpectNear(walls.left.LocalScale(), {1, 1, 0}, "left scale");
    ExpectNear(walls.top.LocalScale(), {2 * w / 10, 1, 0}, "top scale");
    ExpectNear(walls.bottom.LocalScale(), {2 * w / 10, 1, 0}, "bottom scale");
    EXPECT_FLOAT_EQ(walls.setUp.scaleY, 1);
  }
}

TEST_F(WallsTest, ScalesFollowTheArtLengthOfTheRightWall) {
  Scenario game;
  ASSERT_TRUE(game.Driver().Start().ok);
  const Walls walls(game);
  // Art 2 units long on 1080 x 1920 with orthographic size 5 (H = 10, W = 5.625).
  for (SceneObject* wall : {&walls.right, &walls.left, &walls.top, &walls.bottom}) {
    wall->Get<SpriteRenderer>()->SetSize({2, 0.2f});
  }
  walls.setUp.SetUpWalls();
  ExpectNear(walls.right.LocalScale(), {5, 5, 0}, "right");
  ExpectNear(walls.left.LocalScale(), {5, 5, 0}, "left");
  ExpectNear(walls.top.LocalScale(), {2.8125f, 5, 0}, "top");
  ExpectNear(walls.bottom.LocalScale(), {2.8125f, 5, 0}, "bottom");
  ExpectNear(walls.right.Position(), {3.1125f, 0, 0}, "right start");
  ExpectNear(walls.setUp.rightPos, {2.8125f, 0, 0}, "right target");
}

TEST_F(WallsTest, SlideLandsExactlyAfterThreeSecondsAndCornersNeverOvershoot) {
  Scenario game;
  ASSERT_TRUE(game.Driver().Start().ok);
  const Walls walls(game);
  walls.left.SetPosition({walls.left.Position().xy(), 2});  // the slide ends at z = 0 anyway
  const Vec3 rightTarget = walls.setUp.rightPos;
  const Vec3 topRightTarget{walls.setUp.rightPos.x, walls.setUp.topPos.y, kCornerZ};
  const Vec3 botLeftTarget{walls.setUp.leftPos.x, walls.setUp.bottomPos.y, kCornerZ};

  float lastRightX = walls.right.Position().x;
  int framesToSettle = 0;
  while (!walls.setUp.doneAnimated && framesToSettle < 400) {
    ASSERT_TRUE(game.Run("frames 1"));
    ++framesToSettle;
    const float x = walls.right.Position().x;
    EXPECT_LE(x, lastRightX);
    EXPECT_GE(x, rightTarget.x);
    lastRightX = x;
    EXPECT_GE(walls.topRight.Position().x, topRightTarget.x);
    EXPECT_GE(walls.topRight.Position().y, topRightTarget.y);
    EXPECT_LE(walls.botLeft.Position().x, botLeftTarget.x);
    EXPECT_LE(walls.botLeft.Position().y, botLeftTarget.y);
    EXPECT_FLOAT_EQ(walls.topRight.Position().z, kCornerZ);
  }
  // 0.3 units at 0.1 per second, 60 frames a second: 180 frames, give or take one for float sums.
  EXPECT_GE(framesToSettle, 179);
  EXPECT_LE(framesToSettle, 181);

  EXPECT_EQ(walls.right.Position(), walls.setUp.rightPos);
  EXPECT_EQ(walls.left.Position(), walls.setUp.leftPos);
  EXPECT_EQ(walls.top.Position(), walls.setUp.topPos);
  EXPECT_EQ(walls.bottom.Position(), walls.setUp.bottomPos);
  // Corners travel 1.415 times as fast over sqrt 2 times the distance: in place before the walls.
  EXPECT_EQ(walls.topRight.Position(), topRightTarget);
  EXPECT_EQ(walls.botLeft.Position(), botLeftTarget);
  EXPECT_EQ(walls.topLeft.Position(), (Vec3{walls.setUp.leftPos.x, walls.setUp.topPos.y, kCornerZ}));
  EXPECT_EQ(walls.botRight.Position(), (Vec3{walls.setUp.rightPos.x, walls.setUp.bottomPos.y, kCornerZ}));

  // Settled: nothing moves any more, even a wall pushed aside.
  walls.top.SetPosition({0, 7, 0});
  ASSERT_TRUE(game.Run("frames 10"));
  EXPECT_EQ(walls.top.Position(), (Vec3{0, 7, 0}));
}

TEST_F(WallsTest, ZeroSlideSpeedLeavesEverythingOutside) {
  Scenario game;
  ASSERT_TRUE(game.Driver().Start().ok);
  const Walls walls(game);
  walls.setUp.slideSpeed = 0;
  ASSERT_TRUE(game.Run("wait 4"));
  EXPECT_FALSE(walls.setUp.doneAnimated);
  ExpectNear(walls.right.Position(), {3.1125f, 0, 0}, "right");
  ExpectNear(walls.bottom.Position(), {0, -5.3f, 0}, "bottom");
  ExpectNear(walls.topLeft.Position(), {-3.1125f, 5.3f, kCornerZ}, "top left corner");
}

TEST_F(WallsTest, WallsAreFoundByTheNamesAndTagOtherPartsUse) {
  Scenario game;
  ASSERT_TRUE(game.Driver().Start().ok);
  Engine& engine = game.GetEngine();
  EXPECT_EQ(engine.Find("LeftWall"), &game.Object("/Walls/LeftWall"));
  EXPECT_EQ(engine.Find("TopWall"), &game.Object("/Walls/TopWall"));
  EXPECT_EQ(engine.FindAllWithTag("Wall").size(), 4u);
}

}  // namespace
}  // namespace ink::scenario
