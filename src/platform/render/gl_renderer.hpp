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
  int textureHeight = 0;  // rows of the atlas texture now
};

// The GPU side of drawing: the shader, the atlas texture and the streamed vertex and index buffers
// (rings written at rising offsets, orphaned when full),
// all owned here and released with it. The texture holds the atlas's rows in use (with room to spare)
// and grows, keeping its texels, when the atlas fills further. Made and used with one GL context current
// (GL 3.3 core or OpenGL ES 3.0: one shader source, compiled with the version line of the context's kind,
// into one program for sprites and one for masks).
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

  struct Program {
    unsigned id = 0;
    int viewLocation = -1;
    int vScaleLocation = -1;
  };
  // The texture starts this many rows high at the least, and doubles as the atlas fills.
  static constexpr int kMinTextureHeight = 256;

  // Replaces the texture by one `height` rows high, keeping what it held.
  void Grow(int height);
  // Compiles and links the shader source with `defines` after the version line. Throws GlError.
  static Program Link(const char* version, const char* defines);

  Program sprites_;  // draws colour
  Program masks_;    // writes mask shapes into the stencil, discarding their clear texels
  // A streamed buffer written frame after frame at rising offsets, orphaned only when it is full.
  struct StreamRing {
    static constexpr std::size_t kFramesPerRing = 8;  // frames of the largest size seen, at least
    unsigned buffer = 0;
    std::size_t capacity = 0;  // bytes
    std::size_t used = 0;      // bytes written since the last orphaning
    // Copies `bytes` of `data` into the buffer (bound to `target`, which stays bound) and returns
    // their offset.
    std::size_t Write(unsigned target, const void* data, std::size_t bytes);
  };
  // Points the vertex attributes at the vertices starting `offset` bytes into the vertex buffer.
  void PointAttributes(std::size_t offset);

  unsigned vertexArray_ = 0;
  StreamRing vertexRing_;
  StreamRing indexRing_;
  unsigned texture_ = 0;  // the atlas's used rows: atlasSize_ wide, textureHeight_ high
  int atlasSize_ = 0;
  int textureHeight_ = 0;
  RenderStats stats_;
};

}  // namespace ink
