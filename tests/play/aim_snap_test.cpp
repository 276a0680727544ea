// The aim's eight snap directions, each window at both edges: an aim on the edge snaps and the drag
// is laid exactly along the snapped line; an aim a hair outside it is left as it is.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "play/player_handler.hpp"

namespace ink {
namespace {

// The windows as the game defines them, written out apart from the game's own table.
struct Window {
  float snapped;    // degrees
  float low, high;  // degrees, both inclusive
};
constexpr Window kWindows[] = {
    {0, -2.5f, 2.5f},      {180, 177.5f, 180},    {180, -180, -177.5f},
    {90, 87.5f, 92.5f},    {-90, -92.5f, -87.5f}, {45, 42.5f, 47.5f},
    {135, 132.5f, 137.5f}, {-45, -47.5f, -42.5f}, {-135, -137.5f, -132.5f},
};

constexpr Vec2 kStart{1, 2};
constexpr float kDragLength = 1.5f;
constexpr float kLockTime = 0.7f;  // seconds already spent snapped: a snap keeps it, a miss clears it

// Sets the ball's aim with snapping on, shown at `angle`; the drag points along it, or the opposite
// way under reverse aim (the shown angle is then the direction the ball will fly).
void AimAt(PlayerHandler& aim, float angle, bool isReversed) {
  aim.lockAngles = true;
  aim.angleLockTime = kLockTime;
  aim.reverseAimIsOn = isReversed;
  const float drag = (isReversed ? angle + 180 : angle) * kDegToRad;
  aim.pos1 = kStart;
  aim.pos2 = kStart + Vec2{std::cos(drag), std::sin(drag)} * kDragLength;
  aim.angle = angle;
}

// How far apart two directions are, in degrees (0 to 180).
float Apart(float a, float b) {
  return std::abs(std::remainder(a - b, 360.0f));
}

class AimSnapTest : public ::testing::TestWithParam<bool> {};

TEST_P(AimSnapTest, AnAimOnAWindowsEdgeSnapsAndLaysTheDragAlongTheSnappedLine) {
  const bool isReversed = GetParam();
  for (const Window& window : kWindows) {
    for (const float edge : {window.low, window.high}) {
      SCOPED_TRACE("window of " + std::to_string(window.snapped) + " at " + std::to_string(edge));
      PlayerHandler aim;
      AimAt(aim, edge, isReversed);
      const Vec2 drag = aim.pos2 - aim.pos1;
      aim.StickAngleTo45Degrees();

      EXPECT_EQ(aim.angle, window.snapped);
      EXPECT_TRUE(aim.angleIsLocked);
      EXPECT_EQ(aim.angleLockTime, kLockTime);
      EXPECT_EQ(aim.pos1, kStart);
      const Vec2 snappedDrag = aim.pos2 - aim.pos1;
      const float flight = isReversed ? window.snapped + 180 : window.snapped;
      EXPECT_LT(Apart(std::atan2(snappedDrag.y, snappedDrag.x) * kRadToDeg, flight), 1e-4f)
          << "the drag lies along the snapped direction, (" << snappedDrag.x << ", " << snappedDrag.y << ")";
      // Left and right keep the drag's horizontal part; every other direction its vertical part.
      const bool isLevel = window.snapped == 0 || window.snapped == 180;
      EXPECT_EQ(isLevel ? snappedDrag.x : snappedDrag.y, isLevel ? drag.x : drag.y);
    }
  }
}

TEST_P(AimSnapTest, AnAimJustOutsideAWindowIsLeftAsItIs) {
  const bool isReversed = GetParam();
  for (const Window& window : kWindows) {
    for (const float edge : {window.low, window.high}) {
      if (std::abs(edge) == 180) {
        continue;  // past -180 or 180 lies the window at the other end
      }
      const float outside = std::nextafter(edge, edge == window.low ? -1000.0f : 1000.0f);
      SCOPED_TRACE("window of " + std::to_string(window.snapped) + " just past " + std::to_string(edge));
      PlayerHandler aim;
      AimAt(aim, outside, isReversed);
      const Vec2 end = aim.pos2;
      aim.StickAngleTo45Degrees();

      EXPECT_EQ(aim.angle, outside);
      EXPECT_EQ(aim.pos2, end);
      EXPECT_FALSE(aim.angleIsLocked);
      EXPECT_EQ(aim.angleLockTime, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Aim, AimSnapTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "reverse_aim" : "plain_aim";
                         });

}  // namespace
}  // namespace ink
