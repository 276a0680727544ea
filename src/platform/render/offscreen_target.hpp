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
  // Ends a frame's drawing as a window's buffer swap would: the frame's commands go to the driver
  // now, and the call waits until the frame before it is finished, so that at most one frame is in
  // flight. Without it a driver that queues work (llvmpipe) keeps every frame's commands and buffers
  // until something reads the pixels back.
  void EndFrame();

 private:
  int width_ = 0, height_ = 0;
  unsigned framebuffer_ = 0;
  unsigned colour_ = 0;
  unsigned depthStencil_ = 0;
  void* lastFrame_ = nullptr;  // the fence (GLsync) after the frame drawn last; null before any
};

}  // namespace ink
