/*
 * Fits the virtual screen into a drawable by shrinking one side and centring the result, and maps
 * drawable points back through that rectangle.
 */
#include "platform/render/letterbox.hpp"

#include <algorithm>
#include <cstdint>

namespace ink {

PixelRect FitLetterbox(ScreenSize screen, int drawableWidth, int drawableHeight) {
  if (drawableWidth <= 0 || drawableHeight <= 0 || screen.width <= 0 || screen.height <= 0) {
    return {};
  }
  // Integer cross-multiplication: the side that limits is the one whose ratio is tighter.
  const std::int64_t w = drawableWidth, h = drawableHeight;
  int width = drawableWidth, height = drawableHeight;
  // A 1920x1080 screen on a 1920x1200 drawable compares 2073600 with 2304000, so the width stays,
  // the height becomes 1080 and y is 60. The 64-bit products cannot overflow, and the minimum of 1
  // keeps a very thin fit from vanishing.
  if (w * screen.height > h * screen.width) {
    width = static_cast<int>(std::max<std::int64_t>(1, h * screen.width / screen.height));
  } else {
    height = static_cast<int>(std::max<std::int64_t>(1, w * screen.height / screen.width));
  }
  return {(drawableWidth - width) / 2, (drawableHeight - height) / 2, width, height};
}

Vec2 DrawableToScreen(const PixelRect& letterbox, ScreenSize screen, Vec2 drawablePoint) {
  if (letterbox.width <= 0 || letterbox.height <= 0) {
    return {};
  }
  return {(drawablePoint.x - static_cast<float>(letterbox.x)) * static_cast<float>(screen.width) /
              static_cast<float>(letterbox.width),
          (drawablePoint.y - static_cast<float>(letterbox.y)) * static_cast<float>(screen.height) /
              static_cast<float>(letterbox.height)};
}

}  // namespace ink
