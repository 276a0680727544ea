// A UI text grown a piece at a time, as a typed reveal does: the pieces join in order, and within the
// room reserved for the whole text nothing is allocated.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/text.hpp"
#include "support/allocation_counter.hpp"
#include "support/test_engine.hpp"

namespace ink {
namespace {

TEST(UiTextRevealTest, AppendedPiecesJoinAndAllocateNothingWithinTheReservedRoom) {
  TestEngine engine;
  Text& text = engine.CreateObject("Line").Add<Text>();
  const std::string line =
      "What are you waiting for? The house is right down there. When you press it, it takes you back.";
  ASSERT_GT(line.size(), 64u) << "longer than a text's own room";
  text.SetText("old");
  text.Reserve(line.size());
  support::StartCountingAllocations();
  text.SetText("");
  for (const char c : line) {
    text.Append(std::string_view(&c, 1));
  }
  EXPECT_EQ(support::StopCountingAllocations(), 0);
  EXPECT_EQ(text.GetText(), line);
  text.Append("\xC3\xA9");  // past the room: it grows
  EXPECT_EQ(text.GetText(), line + "\xC3\xA9");
}

}  // namespace
}  // namespace ink
