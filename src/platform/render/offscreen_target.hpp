#pragma once

#include <cstdint>
#include <vector>

namespace ink {

// A framebuffer of its own, width x height pixels with 8-bit colour and a 24-bit depth / 8-bit
// stencil buffer (sprite masks need the stencil), for drawing with no window. Owns its GL objects;
// made, used and destroyed with its GL context current.
class OffscreenTarget {
 public:
  // Throws GlError when the driver cannot make the framebuffer complete.
  OffscreenTarget(int width, int height);
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;
  ~OffscreenTarget();

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Makes it the framebuffer that drawing goes to.
  void Bind() const;
  // Reads back what was drawn: RGBA, 8 bits a channel, the top row first, into `rgba` (resized).
  void ReadPixels(std::vector<std::uint8_t>& rgba) const;

 private:
  int width_ = 0, height_ = 0;
  unsigned framebuffer_ = 0;
  unsigned colour_ = 0;
  unsigned depthStencil_ = 0;
};

}  // namespace ink
