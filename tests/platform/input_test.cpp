#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input.hpp"

namespace ink {
namespace {

// What the game reads in one frame.
struct Seen {
  bool wentDown = false;
  bool held = false;
  bool wentUp = false;
  friend bool operator==(const Seen&, const Seen&) = default;
};

Seen Read(const Input& input) {
  return {input.PointerWentDown(), input.PointerHeld(), input.PointerWentUp()};
}

TEST(InputTest, PointerEventsAreLatchedPerFrame) {
  // Each case: the events fed before each frame ('d' down, 'm' move, 'u' up), and what each frame sees.
  struct Case {
    const char* name;
    std::vector<std::string> eventsPerFrame;
    std::vector<Seen> seen;
  };
  const Case cases[] = {
      {"press, hold, release",
       {"d", "", "u", ""},
       {{true, true, false}, {false, true, false}, {false, false, true}, {}}},
      {"press and release between two frames", {"du", ""}, {{true, true, true}, {}}},
      {"release and press again between two frames",
       {"d", "ud", ""},
       {{true, true, false}, {true, true, true}, {false, true, false}}},
      {"a second press while held is no new press",
       {"d", "d", "u"},
       {{true, true, false}, {false, true, false}, {false, false, true}}},
      {"a release without a press is nothing", {"u", "m"}, {{}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input input;
    for (std::size_t frame = 0; frame < c.eventsPerFrame.size(); ++frame) {
      for (const char event : c.eventsPerFrame[frame]) {
        if (event == 'd') {
          input.FeedPointerDown({10, 20});
        } else if (event == 'm') {
          input.FeedPointerMove({30, 40});
        } else {
          input.FeedPointerUp();
        }
      }
      input.BeginFrame();
      SCOPED_TRACE("frame " + std::to_string(frame));
      EXPECT_EQ(Read(input), c.seen[frame]);
    }
  }
}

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
