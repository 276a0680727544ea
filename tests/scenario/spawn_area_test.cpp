// The spawn area of level 0 (its own area: 2.2 x 1.4 world units around (0, -3.2)): the whole field
// inside the walls, the shrink-and-grow run, the Space shortcut, and the collider that follows the
// drawn size, so that presses land where the area is drawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/set_up_spawn_area.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "scenario.hpp"
#include "support/shot_script.hpp"

namespace ink::scenario {
namespace {

constexpr Vec2 kOwnSize{2.2f, 1.4f};

class SpawnAreaTest : public ::testing::Test {
 protected:
  static SetUpSpawnArea& Area(Scenario& s) { return s.ComponentAt<SetUpSpawnArea>("/SpawnArea"); }
  static Vec2 DrawnSize(Scenario& s) { return s.ComponentAt<SpriteRenderer>("/SpawnArea").Size(); }
  static Vec2 ColliderSize(Scenario& s) { return s.ComponentAt<BoxCollider2D>("/SpawnArea").size; }

  // The walls of the worked example: sprites drawn 0.2 units thick at a y scale of 5, one world
  // unit across. The real walls' own colliders stay as they are.
  static void UseOneUnitWalls(Scenario& s) {
    for (const char* name : {"/Walls/LeftWall", "/Walls/TopWall"}) {
      SceneObject& wall = s.Object(name);
      auto* sprite = wall.Get<SpriteRenderer>();
      sprite->SetSize({sprite->Size().x, 0.2f});
      const Vec3 scale = wall.LocalScale();
      wall.SetLocalScale({scale.x, 5, scale.z});
    }
  }

  // The states played on the spawn area's animator since the session began, with their times.
  struct Played {
    std::string state;
    double time;
  };
  static std::vector<Played> StatesPlayed(Scenario& s) {
    std::vector<Played> played;
    for (const TraceRecord& record : s.Events("anim")) {
      if (record["path"] == "/SpawnArea" && record.contains("state")) {
        played.push_back({record["state"].get<std::string>(), record["t"].get<double>()});
      }
    }
    return played;
  }
  static std::vector<std::string> StateNames(Scenario& s) {
    std::vector<std::string> names;
    for (const Played& p : StatesPlayed(s)) {
      names.push_back(p.state);
    }
    return names;
  }

  // Presses and releases at `point`; true when that placed the ball (it plays its spawn state).
  static bool PressSpawns(Scenario& s, Vec2 point) {
    const auto spawns = [&s] {
      std::size_t n = 0;
      for (const TraceRecord& record : s.Events("anim")) {
        n += record["path"] == "/Player" && record.value("state", "") == "BallSpawnAnim" ? 1 : 0;
      }
      return n;
    };
    const std::size_t before = spawns();
    EXPECT_TRUE(s.Run(support::PlaceAt(point)));
    return spawns() == before + 1;
  }

  Scenario game;
};

TEST_F(SpawnAreaTest, WholeFieldIsTheScreenLessOneWallAcrossAndOneDown) {
  struct Case {
    ScreenSize screen;
    Vec2 size;
  };
  for (const Case& c : {Case{{1080, 1920}, {4.625f, 9}}, Case{{1080, 2400}, {3.5f, 9}}}) {
    Scenario s(SessionOptions{.screen = c.screen, .firstScene = "0"});
    ASSERT_TRUE(s.Run("frames 1"));
    UseOneUnitWalls(s);
    Area(s).ResizeSpawnArea();
    const std::string label = std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height);
    EXPECT_NEAR(DrawnSize(s).x, c.size.x, 1e-5f) << label;
    EXPECT_NEAR(DrawnSize(s).y, c.size.y, 1e-5f) << label;
    EXPECT_EQ(ColliderSize(s), DrawnSize(s)) << label;
    EXPECT_TRUE(Vec3::Approx(s.Object("/SpawnArea").Position(), Vec3{0, 0, 0.1f})) << label;
  }
}

TEST_F(SpawnAreaTest, WholeFieldMeetsTheInnerFacesOfTheLevelsOwnWalls) {
  ASSERT_TRUE(game.Run("wait 3.5"));  // the walls have slid into place
  Area(game).ResizeSpawnArea();
  const auto thickness = [&](const char* name) {
    const SceneObject& wall = game.Object(name);
    return wall.Get<SpriteRenderer>()->Size().y * wall.LocalScale().y;
  };
  const Vec2 half = DrawnSize(game) * 0.5f;
  EXPECT_NEAR(-half.x, game.Object("/Walls/LeftWall").Position().x + thickness("/Walls/LeftWall") / 2, 1e-4f);
  EXPECT_NEAR(half.x, game.Object("/Walls/RightWall").Position().x - thickness("/Walls/RightWall") / 2,
              1e-4f);
  EXPECT_NEAR(half.y, game.Object("/Walls/TopWall").Position().y - thickness("/Walls/TopWall") / 2, 1e-4f);
  EXPECT_NEAR(-half.y, game.Object("/Walls/BottomWall").Position().y + thickness("/Walls/BottomWall") / 2,
              1e-4f);
}

TEST_F(SpawnAreaTest, AnimateAreaShrinksThenResizesAndGrowsAQuarterSecondLater) {
  ASSERT_TRUE(game.Run("frames 1"));
  Area(game).SetFullScreen();
  EXPECT_EQ(StateNames(game), std::vector<std::string>{"SpawnAreaShrinkAnim"});
  ASSERT_TRUE(game.Run("frames 14"));  // 0.233 s
  EXPECT_EQ(DrawnSize(game), kOwnSize) << "not resized before 0.25 s";
  EXPECT_EQ(StateNames(game).size(), 1u);
  ASSERT_TRUE(game.Run("frames 1"));  // 0.25 s
  EXPECT_NE(DrawnSize(game), kOwnSize);
  EXPECT_EQ(ColliderSize(game), DrawnSize(game));
  const std::vector<Played> played = StatesPlayed(game);
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[1].state, "SpawnAreaGrowAnim");
  EXPECT_NEAR(played[1].time - played[0].time, 0.25, 1e-6);
}

TEST_F(SpawnAreaTest, SetFullScreenOnAWholeFieldAreaShrinksAndGrowsBackToTheSameSize) {
  ASSERT_TRUE(game.Run("frames 1"));
  Area(game).ResizeSpawnArea();
  const Vec2 whole = DrawnSize(game);
  Area(game).SetFullScreen();
  ASSERT_TRUE(game.Run("wait 0.3"));
  EXPECT_EQ(DrawnSize(game), whole);
  EXPECT_EQ(StateNames(game), (std::vector<std::string>{"SpawnAreaShrinkAnim", "SpawnAreaGrowAnim"}));
}

TEST_F(SpawnAreaTest, SpaceStartsARunAndTwoQuickPressesRunOverlapping) {
  ASSERT_TRUE(game.Run("frames 1\nkey space\nframes 1"));
  EXPECT_EQ(StateNames(game), std::vector<std::string>{"SpawnAreaShrinkAnim"});
  ASSERT_TRUE(game.Run("frames 5\nkey space\nframes 1\nwait 0.4"));
  const std::vector<Played> played = StatesPlayed(game);
  ASSERT_EQ(played.size(), 4u);
  EXPECT_EQ(StateNames(game), (std::vector<std::string>{"SpawnAreaShrinkAnim", "SpawnAreaShrinkAnim",
                                                        "SpawnAreaGrowAnim", "SpawnAreaGrowAnim"}));
  EXPECT_NEAR(played[1].time - played[0].time, 0.1, 1e-6);
  EXPECT_NEAR(played[2].time - played[0].time, 0.25, 1e-6);
  EXPECT_NEAR(played[3].time - played[1].time, 0.25, 1e-6);
  ASSERT_TRUE(game.Run("frames 1"));
  EXPECT_EQ(StatesPlayed(game).size(), 4u) << "one key press, one run";
}

TEST_F(SpawnAreaTest, TheColliderFollowsTheDrawnSize) {
  ASSERT_TRUE(game.Run("wait 3.2"));  // past the first second, and the walls are in place
  EXPECT_EQ(game.ComponentAt<SpriteRenderer>("/SpawnArea").SortingOrder(), 900);
  EXPECT_EQ(ColliderSize(game), kOwnSize) << "the level sets only the drawn size";
  // The level's own area: x from -1.1 to 1.1, y from -3.9 to -2.5.
  EXPECT_FALSE(PressSpawns(game, {1.12f, -3.2f}));
  EXPECT_NE(game.GetEngine().Find("NoSpawnCross"), nullptr);
  EXPECT_TRUE(PressSpawns(game, {1.08f, -3.2f}));
  EXPECT_FALSE(PressSpawns(game, {0, -2.48f}));
  EXPECT_TRUE(PressSpawns(game, {0.5f, -2.52f}));

  // The whole field reaches the walls' inner faces, x +-2.6125 and y +-4.8 with these walls; a
  // press beyond lands on a wall.
  Area(game).ResizeSpawnArea();
  const Vec2 edge = DrawnSize(game) * 0.5f;
  struct Case {
    Vec2 inside, outside;
  };
  const Vec2 in{0.02f, 0.02f};
  for (const Case& c :
       {Case{{edge.x - in.x, 1}, {edge.x + in.x, 1.5f}}, Case{{-edge.x + in.x, -1}, {-edge.x - in.x, -1.5f}},
        Case{{-1, edge.y - in.y}, {-1.5f, edge.y + in.y}}}) {
    EXPECT_FALSE(PressSpawns(game, c.outside)) << c.outside.x << " " << c.outside.y;
    EXPECT_TRUE(PressSpawns(game, c.inside)) << c.inside.x << " " << c.inside.y;
  }
}

}  // namespace
}  // namespace ink::scenario
