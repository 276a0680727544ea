#pragma once

#include <cstddef>

#include "platform/render/draw_list.hpp"
#include "platform/render/letterbox.hpp"

namespace ink {

class TextureAtlas;

// What the last Submit cost.
struct RenderStats {
  int drawCalls = 0;
  int textureUploads = 0;  // blocks of texels sent to the atlas texture
  std::size_t vertices = 0;
};

// The GPU side of drawing: the shader, the atlas texture and the streamed vertex and index buffers,
// all owned here and released with it. Made and used with one GL context current (GL 3.3 core or
// OpenGL ES 3.0: one shader source, compiled with the version line of the context's kind).
class GlRenderer {
 public:
  // Throws GlError when the shader does not build or the atlas is larger than the driver allows.
  GlRenderer(bool isGles, int atlasSize);
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;
  ~GlRenderer();

  // Sends the atlas's pending texel blocks (and clears them), then draws the list into the bound
  // framebuffer of `drawableWidth` x `drawableHeight` pixels: black outside `viewport` (top-left
  // origin), the list's clear colour and drawing inside it.
  void Submit(TextureAtlas& atlas, const DrawList& list, const PixelRect& viewport, int drawableWidth,
              int drawableHeight);
  const RenderStats& LastFrame() const { return stats_; }

 private:
  void Upload(TextureAtlas& atlas);
  void SetStencilMode(StencilMode mode, std::uint8_t value);

  unsigned program_ = 0;
  unsigned vertexArray_ = 0;
  unsigned vertexBuffer_ = 0;
  unsigned indexBuffer_ = 0;
  unsigned texture_ = 0;
  int viewLocation_ = -1;
  int cutoffLocation_ = -1;
  std::size_t vertexCapacity_ = 0;  // bytes
  std::size_t indexCapacity_ = 0;   // bytes
  RenderStats stats_;
};

}  // namespace ink
