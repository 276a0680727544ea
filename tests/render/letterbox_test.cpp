#include "platform/render/letterbox.hpp"

#include <gtest/gtest.h>

namespace ink {
namespace {

TEST(Letterbox, FitsThePhoneScreenCentredWithBarsOnTwoSides) {
  const ScreenSize phone{1080, 1920};
  const struct {
    int width, height;
    PixelRect fit;
  } cases[] = {
      {1080, 1920, {0, 0, 1080, 1920}},    // the same shape: no bars
      {540, 960, {0, 0, 540, 960}},        // scaled down
      {1920, 1080, {656, 0, 607, 1080}},   // landscape: bars left and right
      {1080, 2400, {0, 240, 1080, 1920}},  // taller: bars above and below
      {1, 1000, {0, 499, 1, 1}},           // a sliver still shows a pixel
      {0, 1920, {}},                       // nothing to draw on
      {800, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(FitLetterbox(phone, c.width, c.height), c.fit);
  }
}

TEST(Letterbox, MapsDrawablePointsToScreenPixels) {
  const ScreenSize phone{1080, 1920};
  const PixelRect box = FitLetterbox(phone, 1920, 1080);  // {656, 0, 607, 1080}
  const struct {
    Vec2 drawable, screen;
  } cases[] = {
      {{656, 0}, {0, 0}},                       // the letterbox's top-left corner
      {{656 + 607, 1080}, {1080, 1920}},        // its bottom-right corner
      {{656 + 303.5f, 540}, {540, 960}},        // the centre
      {{0, 540}, {-656 * 1080.0f / 607, 960}},  // on a bar: outside the screen, where the pointer is
  };
  for (const auto& c : cases) {
    const Vec2 got = DrawableToScreen(box, phone, c.drawable);
    EXPECT_NEAR(got.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(got.y, c.screen.y, 1e-3f);
  }
}

}  // namespace
}  // namespace ink
