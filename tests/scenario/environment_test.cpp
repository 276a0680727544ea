// The level's set-up before its first frame: the obstacle list with its sprite masks, the
// companions, the hints re-applied on the furthest level reached, and the gray backdrop fitted to
// the screen. Scratch levels are made from level 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/set_up_environment.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_mask.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "scenario.hpp"
#include "support/ball_flight.hpp"
#include "support/scratch_levels.hpp"

namespace ink::scenario {
namespace {

using support::ObstacleEntry;
using support::ScratchLevels;

// Each test edits a scratch copy of level 1, starts a game on that copy and runs a single frame,
// after which set-up has done its work and its results can be read from the scene by object path.
// Preferences and the screen size therefore have to be given before that first frame. The scratch
// levels are declared ahead of the game that reads them, so the game is destroyed first. The
// obstacles' place in the child list is the thread through the mask tests, because it decides the
// sorting range each body mask must have.
class EnvironmentTest : public ::testing::Test {
 protected:
  // The body has to be the obstacle's first child and carry a SpriteMask, because the pointer from
  // Get is dereferenced directly.
  static SpriteMask& BodyMask(Scenario& game, const std::string& obstacle) {
    return *game.Object("/Obstacles/" + obstacle).Child(0)->Get<SpriteMask>();
  }
};

TEST_F(EnvironmentTest, ObstaclesAreListedInChildOrderWithBodyMasksAndCopiesForTheStaticOnes) {
  ScratchLevels levels;
  // One obstacle of each kind that matters: one that stays put, one that moves by tag and by flag,
  // and one that disappears. The 30 degree rotation gives the copy something to take over; at 0 a
  // copy that ignored rotation would pass too.
  levels.Write(
      1,
      {.obstacles = std::vector<std::string>{
           ObstacleEntry("PlainObstacle", "Plain", {-1, 1}, R"("rotation": 30)"),
           ObstacleEntry(
               "PlainObstacle", "Mover", {0, -1},
               R"("tag": "MovingObstacle", "components": [{"type": "ObstacleManager", "movingObject": true}])"),
           ObstacleEntry("DisappearObstacle", "Vanisher", {1, 2.5f})}});
  Scenario game(SessionOptions{.dataDir = levels.Path(), .firstScene = "1"});
  ASSERT_TRUE(game.Run("frames 1"));

  const std::vector<ObjectRef>& list = game.ComponentAt<SetUpEnvironment>("/Obstacles").GetObstacles();
  const std::vector<std::string> names{"Plain", "Mover", "Vanisher"};
  // This must stop the test on a mismatch, since the loop below indexes the list by the names'
  // count.
  ASSERT_EQ(list.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_TRUE(list[i]) << i;
    EXPECT_EQ(list[i]->Name(), names[i]) << "child order";
    const SpriteMask& mask = BodyMask(game, names[i]);
    const SpriteRenderer& body = *list[i]->Child(0)->Get<SpriteRenderer>();
    EXPECT_TRUE(mask.isCustomRange) << names[i];
    // The range follows the index: Plain gets 1000 to 1001, Mover 1001 to 1002, Vanisher 1002 to
    // 1003. Neighbours share an end, which works because the back order is exclusive and the front
    // one inclusive, so each mask covers a single order of its own.
    EXPECT_EQ(mask.backSortingOrder, 1000 + static_cast<int>(i)) << names[i];
    EXPECT_EQ(mask.frontSortingOrder, 1001 + static_cast<int>(i)) << names[i];
    EXPECT_EQ(mask.sprite, body.Sprite()) << names[i];
    EXPECT_EQ(mask.size, body.Size()) << names[i];
  }

  // Only the obstacle that neither moves nor disappears gets a copy, in its body's shape and place.
  SceneObject& copies = game.Object("/SpriteMasks");
  ASSERT_EQ(copies.ChildCount(), 1u);
  const SceneObject& copy = *copies.Child(0);
  const SceneObject& plain = game.Object("/Obstacles/Plain");
  const SceneObject& plainBody = *plain.Child(0);
  // The copy's place and rotation are compared with the obstacle's root, but its scale, sprite and
  // size with the body child, which holds the drawn shape.
  EXPECT_TRUE(Vec3::Approx(copy.Position(), plain.Position()));
  EXPECT_NEAR(copy.Rotation(), 30, 1e-4f);
  EXPECT_TRUE(Vec3::Approx(copy.LocalScale(), plainBody.LocalScale()));
  const SpriteMask& copyMask = *copy.Get<SpriteMask>();
  EXPECT_EQ(copyMask.sprite, plainBody.Get<SpriteRenderer>()->Sprite());
  EXPECT_EQ(copyMask.size, plainBody.Get<SpriteRenderer>()->Size());
  EXPECT_TRUE(copyMask.isCustomRange);
  // The copies use one low range, far below the body masks that start at 1000, so an order that
  // matches a copy cannot match a body mask.
  EXPECT_EQ(copyMask.backSortingOrder, 10);
  EXPECT_EQ(copyMask.frontSortingOrder, 11);
}

TEST_F(EnvironmentTest, TheBallsSplatOnAnObstacleSortsIntoThatObstaclesBodyMask) {
  ScratchLevels levels;
  // The goal is moved to the upper left, away from the ball's straight path up the middle.
  levels.Write(1, {.obstacles = std::vector<std::string>{ObstacleEntry("PlainObstacle", "Left", {-1.5f, 0}),
                                                         ObstacleEntry("PlainObstacle", "Middle", {0, 0}),
                                                         ObstacleEntry("PlainObstacle", "Right", {1.5f, 0})},
                   .goal = Vec2{-2, 3.5f}});
  Scenario game(SessionOptions{.dataDir = levels.Path(), .firstScene = "1"});
  ASSERT_TRUE(game.Run("frames 1"));
  // From y = -1 at 4 units per second, 0.3 s would carry the ball 1.2 units, past the centre of
  // the middle obstacle at y = 0, so it must strike it within the wait.
  support::Launch(game.Object("/Player"), {0, -1}, {0, 4});
  ASSERT_TRUE(game.Run("wait 0.3"));
  const std::vector<SceneObject*> splats = game.GetEngine().FindAllWithTag("ColorSplat");
  ASSERT_EQ(splats.size(), 1u);
  EXPECT_EQ(splats[0]->Parent(), &game.Object("/Obstacles/Middle"));
  // Middle has index 1, so its range is 1001 to 1002 and the splat takes the front value. Right's
  // range starts at 1002 and still must not match, which pins down the exclusive back end.
  EXPECT_EQ(splats[0]->Get<SpriteRenderer>()->SortingOrder(), 1002);
  EXPECT_TRUE(BodyMask(game, "Middle").AffectsOrder(1002));
  EXPECT_FALSE(BodyMask(game, "Left").AffectsOrder(1002));
  EXPECT_FALSE(BodyMask(game, "Right").AffectsOrder(1002));
  // Its floor splat is kept off the static obstacles by their copies' range.
  const std::vector<SceneObject*> floor = game.GetEngine().FindAllWithTag("FloorColorSplat");
  ASSERT_EQ(floor.size(), 1u);
  EXPECT_TRUE(game.Object("/SpriteMasks")
                  .Child(1)
                  ->Get<SpriteMask>()
                  ->AffectsOrder(floor[0]->Get<SpriteRenderer>()->SortingOrder()));
}

TEST_F(EnvironmentTest, TheCompanionOutgrowsTheBodyAndMovesOnlyBesideAPolygonBody) {
  // Builds the obstacle without a prefab so that its size, its companion's place and its collider
  // are exactly known. The collider's JSON is spliced in as the body's second component, the only
  // difference between the two cases.
  const auto obstacle = [](const std::string& collider) {
    return R"({"name": "Raw", "position": [0, 1],
      "components": [{"type": "ObstacleManager", "size": [1.5, 0.4]}, {"type": "Animator", "states": ["Idle"]},
                     {"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 0}],
      "children": [
        {"name": "Body", "tag": "Obstacle",
         "components": [{"type": "SpriteRenderer", "sprite": "Box"}, )" +
           collider + R"(]},
        {"name": "Companion", "position": [0.1, 0.2, 0.3], "components": [{"type": "SpriteRenderer", "sprite": "Box"}]},
        {"name": "Edge", "active": false}]})";
  };
  struct Case {
    const char* collider;
    Vec3 companionPosition;
  };
  // The companion's scale is the obstacle's size plus 0.005 on both axes in either case: 1.5
  // becomes 1.505 and 0.4 becomes 0.405. Only the polygon also shifts it, by 0.005 right and down:
  // (0.1, 0.2) becomes (0.105, 0.195), with z kept.
  for (const Case& c :
       {Case{R"({"type": "BoxCollider2D"})", {0.1f, 0.2f, 0.3f}},
        Case{R"({"type": "PolygonCollider2D", "points": [[-0.5, -0.5], [0.5, -0.5], [0, 0.5]]})",
             {0.105f, 0.195f, 0.3f}}}) {
    ScratchLevels levels;
    levels.Write(1, {.obstacles = std::vector<std::string>{obstacle(c.collider)}});
    Scenario game(SessionOptions{.dataDir = levels.Path(), .firstScene = "1"});
    ASSERT_TRUE(game.Run("frames 1"));
    const SceneObject& companion = game.Object("/Obstacles/Raw/Companion");
    EXPECT_TRUE(Vec3::Approx(companion.LocalScale(), Vec3{1.505f, 0.405f, 0})) << c.collider;
    EXPECT_TRUE(Vec3::Approx(companion.LocalPosition(), c.companionPosition)) << c.collider;
  }
}

TEST_F(EnvironmentTest, BoughtHintsAreReappliedOnlyOnTheFurthestLevelReached) {
  // Level 1 with a position marker and a spawn area of 2 x 1.6 at (-1.2, -3.4); the whole field
  // inside the walls (0.4 thick) is 5.225 x 9.6 at the origin.
  ScratchLevels levels;
  levels.Write(1,
               {.roots = {R"({"name": "HintMarker", "active": false})"}, .more = [](nlohmann::json& level) {
                  for (nlohmann::json& object : level["objects"]) {
                    if (object.value("name", "") == "Obstacles") {
                      // The key is written by index, so the first component of "Obstacles" has to
                      // be the one that reads it.
                      object["components"][0]["hintPos"] = "/HintMarker";
                    }
                    if (object.value("prefab", "") == "SpawnArea") {
                      object["position"] = {-1.2, -3.4, 1};
                      object["components"] = R"([{"type": "SpriteRenderer", "size": [2, 1.6]}])"_json;
                    }
                  }
                }});
  struct Case {
    const char* prefs;
    bool isMarkerShown;
    bool isAreaWhole;
  };
  // The third case plays level 1 with level 2 already reached, so neither hint returns. The fourth
  // shows that a stored 2 does not count as bought, and the fifth that the two hints are
  // independent.
  for (const Case& c : {
           Case{"pref set LevelReached 1\npref set PositionHint 1\npref set SpawnAreaHint 1\n", true, true},
           Case{"pref set PositionHint 1\npref set SpawnAreaHint 1\n", true, true},  // "LevelReached" reads 1
           Case{"pref set LevelReached 2\npref set PositionHint 1\npref set SpawnAreaHint 1\n", false, false},
           Case{"pref set LevelReached 1\npref set PositionHint 2\npref set SpawnAreaHint 1\n", false, true},
           Case{"pref set LevelReached 1\npref set PositionHint 1\n", true, false},
       }) {
    Scenario game(SessionOptions{.dataDir = levels.Path(), .firstScene = "1"});
    // Each preference text ends in a newline, so the frame command can follow it and set-up finds
    // the values already stored.
    ASSERT_TRUE(game.Run(std::string(c.prefs) + "frames 1"));
    EXPECT_EQ(game.Object("/HintMarker").IsActiveSelf(), c.isMarkerShown) << c.prefs;
    const SceneObject& area = game.Object("/SpawnArea");
    const Vec2 size = area.Get<SpriteRenderer>()->Size();
    if (c.isAreaWhole) {
      // The expected size is the 5.625 x 10 view less 0.4 on each axis: 5.225 x 9.6.
      EXPECT_TRUE(Vec3::Approx(area.Position(), Vec3{0, 0, 0.1f})) << c.prefs;
      EXPECT_NEAR(size.x, 5.225f, 1e-4f) << c.prefs;
      EXPECT_NEAR(size.y, 9.6f, 1e-4f) << c.prefs;
    } else {
      // The edited place and size differ from the whole field's, so finding them unchanged proves
      // that set-up left the area alone.
      EXPECT_TRUE(Vec3::Approx(area.Position(), Vec3{-1.2f, -3.4f, 1})) << c.prefs;
      EXPECT_EQ(size, (Vec2{2, 1.6f})) << c.prefs;
    }
  }
}

TEST_F(EnvironmentTest, TheGrayBackdropCoversTheVisibleArea) {
  struct Case {
    Vec2 spriteSize;  // the backdrop's drawn size in local units
    ScreenSize screen;
    Vec3 scale;
  };
  // The view is 10 units high and 10 x width / height wide: 5.625 at 1080 x 1920 and 4.5 at 1080 x
  // 2400. The scale is that divided by the sprite's size, so a sprite already 5.625 x 10 keeps a
  // scale of 1.
  for (const Case& c :
       {Case{{1, 1}, {1080, 1920}, {5.625f, 10, 1}}, Case{{1, 1}, {1080, 2400}, {4.5f, 10, 1}},
        Case{{5.625f, 10}, {1080, 1920}, {1, 1, 1}}}) {
    ScratchLevels levels;
    levels.Write(1, {.more = [&](nlohmann::json& level) {
                   for (nlohmann::json& object : level["objects"]) {
                     if (object.value("prefab", "") == "Field") {
                       // Indexing creates any missing key and push_back turns a null into an
                       // array, so this works whether or not the level already overrides the
                       // backdrop.
                       object["overrides"]["GrayBackground"]["components"].push_back(
                           {{"type", "SpriteRenderer"}, {"size", {c.spriteSize.x, c.spriteSize.y}}});
                     }
                   }
                 }});
    Scenario game(SessionOptions{.dataDir = levels.Path(), .screen = c.screen, .firstScene = "1"});
    ASSERT_TRUE(game.Run("frames 1"));
    const Vec3 scale = game.Object("/Field/GrayBackground").LocalScale();
    EXPECT_NEAR(scale.x, c.scale.x, 1e-4f) << c.screen.height;
    EXPECT_NEAR(scale.y, c.scale.y, 1e-4f) << c.screen.height;
    EXPECT_EQ(scale.z, 1.0f);
  }
}

}  // namespace
}  // namespace ink::scenario
