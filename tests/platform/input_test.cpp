/*
 * Checks that pointer and key events fed between frames turn into a steady picture that changes
 * only when BeginFrame is called. The tests feed events, begin a frame, then query the state. A
 * press that follows a release or a cancel within one gap is held back for a later frame, together
 * with what comes after it, so the game cannot miss it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.hpp"

namespace ink {
namespace {

// What the game reads in one frame.
struct Seen {
  // The case table fills these by position: down, held, up, cancelled. Trailing values left out
  // are false, so {} is a frame in which nothing happened.
  bool wentDown = false;
  bool held = false;
  bool wentUp = false;
  bool wasCancelled = false;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// Held means held at some point in the frame: a press and release that fall into one frame give
// down, held and up all true.
Seen Read(const Input& input) {
  return {input.PointerWentDown(), input.PointerHeld(), input.PointerWentUp(), input.PointerWasCancelled()};
}

TEST(InputTest, PointerEventsAreLatchedPerFrame) {
  // Each case: the events fed before each frame ('d' down, 'm' move, 'u' up, 'c' cancel), and what
  // each frame sees.
  struct Case {
    const char* name;
    std::vector<std::string> eventsPerFrame;
    std::vector<Seen> seen;
  };
  // In the "udud" case the first frame has already taken a press. The next takes only the release,
  // the third takes the waiting press and its release together, and the fourth takes the last
  // press. The empty strings are frames that live on held-back events alone.
  const Case cases[] = {
      {"press, hold, release",
       {"d", "", "u", ""},
       {{true, true, false}, {false, true, false}, {false, false, true}, {}}},
      {"press and release between two frames", {"du", ""}, {{true, true, true}, {}}},
      {"a press after a release between two frames begins on the next frame",
       {"d", "ud", ""},
       {{true, true, false}, {false, false, true}, {true, true, false}}},
      {"each press after a release waits for a frame of its own",
       {"d", "udud", "", "", "u"},
       {{true, true, false},
        {false, false, true},
        {true, true, true},
        {true, true, false},
        {false, false, true}}},
      {"a press after a cancel begins on the next frame",
       {"d", "cdu", ""},
       {{true, true, false}, {false, false, false, true}, {true, true, true}}},
      {"a press and its release still share a frame, and a later press waits",
       {"dud", "u"},
       {{true, true, true}, {true, true, true}}},
      {"a second press while held is no new press",
       {"d", "d", "u"},
       {{true, true, false}, {false, true, false}, {false, false, true}}},
      {"a release without a press is nothing", {"u", "m"}, {{}, {}}},
      {"a cancel ends the hold without a release",
       {"d", "c", ""},
       {{true, true, false}, {false, false, false, true}, {}}},
      {"press and cancel between two frames", {"dc", ""}, {{true, true, false, true}, {}}},
      {"a cancel while up, or a release after a cancel, is nothing",
       {"c", "d", "cu", "u"},
       {{}, {true, true, false}, {false, false, false, true}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input input;
    // One index walks both lists, so a case needs a Seen for each string of events.
    for (std::size_t frame = 0; frame < c.eventsPerFrame.size(); ++frame) {
      for (const char event : c.eventsPerFrame[frame]) {
        if (event == 'd') {
          input.FeedPointerDown({10, 20});
        } else if (event == 'm') {
          input.FeedPointerMove({30, 40});
        } else if (event == 'c') {
          input.FeedPointerCancel();
        } else {
          // Any letter other than 'd', 'm' and 'c' lands here, so a mistyped event in the table
          // would count as a release.
          input.FeedPointerUp();
        }
      }
      input.BeginFrame();
      SCOPED_TRACE("frame " + std::to_string(frame));
      EXPECT_EQ(Read(input), c.seen[frame]);
    }
  }
}

// A release fed without a position leaves the pointer at the last move, (5, 6), and a frame
// without events keeps it there.
TEST(InputTest, PositionIsTheLastFedBeforeTheFrame) {
  Input input;
  input.FeedPointerDown({100, 200});
  input.FeedPointerMove({110, 220});
  EXPECT_EQ(input.PointerPosition(), (Vec2{0, 0}));  // not before the frame begins
  input.BeginFrame();
  EXPECT_EQ(input.PointerPosition(), (Vec2{110, 220}));
  input.FeedPointerMove({5, 6});
  input.FeedPointerUp();
  input.BeginFrame();
  EXPECT_EQ(input.PointerPosition(), (Vec2{5, 6}));
  input.BeginFrame();
  EXPECT_EQ(input.PointerPosition(), (Vec2{5, 6}));
}

TEST(InputTest, APressHeldBackKeepsItsPositionAndTheMovesAfterIt) {
  Input input;
  input.FeedPointerDown({1, 1});
  input.BeginFrame();
  input.FeedPointerMove({2, 2});
  input.Feed({PointerEvent::Kind::Up, {3, 3}});
  input.FeedPointerDown({4, 4});
  input.FeedPointerMove({5, 5});
  // This frame stops at the release. Had the waiting press's events been applied too, the position
  // would already be (5, 5) and the game would see the release in the wrong place.
  input.BeginFrame();
  EXPECT_TRUE(input.PointerWentUp());
  EXPECT_EQ(input.PointerPosition(), (Vec2{3, 3})) << "where the earlier press was released";
  input.BeginFrame();
  EXPECT_TRUE(input.PointerWentDown());
  EXPECT_EQ(input.PointerPosition(), (Vec2{5, 5})) << "the later press and its drag";
}

TEST(InputTest, StreamEventsFeedThePointer) {
  Input input;
  input.Feed({PointerEvent::Kind::Down, {1, 2}});
  input.BeginFrame();
  EXPECT_TRUE(input.PointerWentDown());
  EXPECT_EQ(input.PointerPosition(), (Vec2{1, 2}));
  input.Feed({PointerEvent::Kind::Move, {3, 4}});
  input.BeginFrame();
  EXPECT_EQ(input.PointerPosition(), (Vec2{3, 4}));
  input.Feed({PointerEvent::Kind::Up, {5, 6}});
  input.BeginFrame();
  EXPECT_TRUE(input.PointerWentUp());
  EXPECT_EQ(input.PointerPosition(), (Vec2{5, 6})) << "the release's own position";
  input.Feed({PointerEvent::Kind::Down, {7, 8}});
  // The cancel carries a default position, which must be ignored: the pointer stays at (7, 8),
  // where the press put it.
  input.Feed({PointerEvent::Kind::Cancel, {}});
  input.BeginFrame();
  EXPECT_TRUE(input.PointerWasCancelled());
  EXPECT_FALSE(input.PointerWentUp());
  EXPECT_EQ(input.PointerPosition(), (Vec2{7, 8})) << "a cancel moves nothing";
}

// A key press lasts for the one frame that follows it. Space fed twice before a frame is simply
// pressed, as the query returns a flag and not a count.
TEST(InputTest, KeysCountForOneFrame) {
  Input input;
  input.FeedKey(Key::Escape);
  input.BeginFrame();
  EXPECT_TRUE(input.KeyPressed(Key::Escape));
  EXPECT_FALSE(input.KeyPressed(Key::Space));
  input.BeginFrame();
  EXPECT_FALSE(input.KeyPressed(Key::Escape));
  input.FeedKey(Key::Space);
  input.FeedKey(Key::Space);
  input.BeginFrame();
  EXPECT_TRUE(input.KeyPressed(Key::Space));
}

}  // namespace
}  // namespace ink
