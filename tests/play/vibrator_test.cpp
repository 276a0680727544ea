// The desktop vibrator on a machine without a haptic device (CI): silent, with one warning.
#include "platform/services/vibrator_sdl.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include "support/trace_recorder.hpp"

namespace ink {
namespace {

TEST(SdlVibratorTest, WithoutAHapticDeviceItWarnsOnceAndDoesNothing) {
  support::RecordedLog log;
  SdlVibrator vibrator(log.log);
  if (vibrator.HasDevice()) {
    GTEST_SKIP() << "this machine has a haptic device that can rumble";
  }
  vibrator.Vibrate(5);
  vibrator.Vibrate(0);
  ASSERT_EQ(log.warnings.size(), 1u);
  EXPECT_TRUE(log.warnings[0].starts_with("Vibration is off")) << log.warnings[0];
}

}  // namespace
}  // namespace ink
