#pragma once

#include "platform/base/vec.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

// A rectangle of a drawable surface in its pixels, origin top-left (as window events report them).
struct PixelRect {
  int x = 0, y = 0;
  int width = 0, height = 0;

  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The largest rectangle of the virtual screen's aspect that fits a drawable of `drawableWidth` x
// `drawableHeight` pixels, centred; the bars left over on two sides stay black. Never wider or higher
// than the drawable; empty when the drawable is.
PixelRect FitLetterbox(ScreenSize screen, int drawableWidth, int drawableHeight);

// A point of the drawable (pixels, top-left origin) in virtual-screen pixels through the letterbox;
// points on the bars map outside 0..screen size, as the pointer really is there.
Vec2 DrawableToScreen(const PixelRect& letterbox, ScreenSize screen, Vec2 drawablePoint);

}  // namespace ink
