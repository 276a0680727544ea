// Script selectors against level 0 as it ships, plus one root object named like two of the goal's
// (inactive) children: what dump, expect count, click and the expects of one object select.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario/scenario.hpp"

namespace ink::scenario {
namespace {

class SelectorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Run("frames 1"));
    // Scene order is depth first: this root comes after the goal's coins, though it lies shallower.
    game.GetEngine().CreateObject("Coin");
  }

  // The message a one-line script stops with; empty when it succeeds.
  std::string Failure(const std::string& line) {
    const RunResult result = game.Driver().Run(line, "s.script");
    return result.ok ? "" : result.message;
  }

  Scenario game;
};

TEST_F(SelectorsTest, SelectTheirObjectsInSceneOrder) {
  const std::string kCoins = "/Goal/GoalCoins/Coin, /Goal/GoalCoinsBig/Coin, /Coin";
  const struct {
    std::string selector;
    // The dump's objects: a path each, or "PATH?" for a record saying no object was found.
    std::vector<std::string> dumped;
    // Why click and expect exists stop, after "s.script:1: COMMAND: ", when the selector does not
    // select exactly one object.
    std::string notOne;
  } cases[] = {
      // An inactive object, selected by name, by path and by its parent's children.
      {"name:AngleText", {"/AngleCanvas/AngleText"}, ""},
      {"/AngleCanvas/AngleText", {"/AngleCanvas/AngleText"}, ""},
      {"/AngleCanvas/*", {"/AngleCanvas/AngleText"}, ""},
      {"\"name:Main Camera\"", {"/Field/Main Camera"}, ""},
      {"tag:MainCamera", {"/Field/Main Camera"}, ""},
      // Several: active or not, depth first.
      {"name:Coin",
       {"/Goal/GoalCoins/Coin", "/Goal/GoalCoinsBig/Coin", "/Coin"},
       "name:Coin selects 3 objects, not one: " + kCoins},
      {"tag:Wall",
       {"/Walls/RightWall", "/Walls/LeftWall", "/Walls/TopWall", "/Walls/BottomWall"},
       "tag:Wall selects 4 objects, not one: /Walls/RightWall, /Walls/LeftWall, /Walls/TopWall, "
       "/Walls/BottomWall"},
      {"/Goal/GoalCoins/*",
       {"/Goal/GoalCoins/Coin", "/Goal/GoalCoins/Amount"},
       "/Goal/GoalCoins/* selects 2 objects, not one: /Goal/GoalCoins/Coin, /Goal/GoalCoins/Amount"},
      // None.
      {"name:Nothing", {"name:Nothing?"}, "name:Nothing selects no object"},
      {"name:Goal/GoalCoins", {"name:Goal/GoalCoins?"}, "name:Goal/GoalCoins selects no object"},
      {"/Nothing", {"/Nothing?"}, "no object at /Nothing"},
      {"tag:Nothing", {}, "tag:Nothing selects no object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    const std::size_t before = game.Events("dump").size();
    ASSERT_EQ(Failure("dump " + c.selector), "");
    const std::vector<TraceRecord> dumps = game.Events("dump");
    ASSERT_EQ(dumps.size(), before + 1);
    std::vector<std::string> dumped;
    for (const TraceRecord& object : dumps.back()["objects"]) {
      dumped.push_back(object["path"].get<std::string>() + (object["found"] ? "" : "?"));
    }
    EXPECT_EQ(dumped, c.dumped);

    int found = 0;
    for (const std::string& path : dumped) {
      found += path.ends_with("?") ? 0 : 1;
    }
    EXPECT_EQ(Failure("expect count " + c.selector + " " + std::to_string(found)), "");
    const std::string exists = Failure("expect exists " + c.selector);
    const std::string missing = Failure("expect missing " + c.selector);
    EXPECT_EQ(exists.empty(), found == 1) << exists;
    EXPECT_EQ(missing.empty(), found == 0) << missing;
    if (found != 1) {
      EXPECT_EQ(Failure("click " + c.selector), "s.script:1: click: " + c.notOne);
    }
    if (found > 1) {
      EXPECT_EQ(exists, "s.script:1: expect exists: " + c.notOne);
    }
  }
}

TEST_F(SelectorsTest, ExpectsOfOneObjectNameWhatTheyFound) {
  // Inactive objects are found by name, and a message names the object the selector found.
  EXPECT_EQ(Failure("expect active name:AngleText false"), "");
  EXPECT_EQ(Failure("expect text name:AngleText \"0°\""), "");
  EXPECT_EQ(
      Failure("expect text name:AngleText \"45°\""),
      "s.script:1: expect text: name:AngleText (/AngleCanvas/AngleText): expected \"45°\", found \"0°\"");
  EXPECT_EQ(Failure("expect speed name:AngleText 0"),
            "s.script:1: expect speed: name:AngleText (/AngleCanvas/AngleText) has no Rigidbody2D");
  EXPECT_EQ(Failure("expect position \"name:Main Camera\" 0 0"), "");
  EXPECT_EQ(Failure("expect active name:Coin false"),
            "s.script:1: expect active: name:Coin selects 3 objects, not one: /Goal/GoalCoins/Coin, "
            "/Goal/GoalCoinsBig/Coin, /Coin");
  EXPECT_EQ(Failure("expect position name:Nothing 0 0"),
            "s.script:1: expect position: name:Nothing selects no object");
  EXPECT_EQ(Failure("expect exists name:Nothing"),
            "s.script:1: expect exists: expected name:Nothing to select an object, found none");
  EXPECT_EQ(Failure("expect missing name:Coin"),
            "s.script:1: expect missing: expected name:Coin to select no object, found /Goal/GoalCoins/Coin, "
            "/Goal/GoalCoinsBig/Coin, /Coin");
}

TEST_F(SelectorsTest, ClickNamesTheObjectItFound) {
  EXPECT_EQ(Failure("click name:Player"),
            "s.script:1: click: name:Player (/Player) has no RectTransform to click");
}

}  // namespace
}  // namespace ink::scenario
