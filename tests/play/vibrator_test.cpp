// The desktop vibrator on a machine without a haptic device (CI): silent, with one warning.
#include "platform/services/vibrator_sdl.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ink {
namespace {

TEST(SdlVibratorTest, WithoutAHapticDeviceItWarnsOnceAndDoesNothing) {
  std::vector<std::string> warnings;
  Log log;
  log.SetEcho(false);
  log.SetListener([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Warning) {
      warnings.emplace_back(text);
    }
  });
  SdlVibrator vibrator(log);
  if (vibrator.HasDevice()) {
    GTEST_SKIP() << "this machine has a haptic device that can rumble";
  }
  vibrator.Vibrate(5);
  vibrator.Vibrate(0);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("Vibration is off")) << warnings[0];
}

}  // namespace
}  // namespace ink
