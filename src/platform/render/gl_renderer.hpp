#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/draw_list.hpp"
#include "platform/render/letterbox.hpp"

namespace ink {

class TextureAtlas;

// What the last Submit cost.
struct RenderStats {
  int drawCalls = 0;
  int textureUploads = 0;    // blocks of texels sent to the atlas texture
  std::size_t vertices = 0;  // streamed from the list's own buffers
  int batchUploads = 0;      // batches sent to the GPU (new or changed)
  int coverageDraws = 0;     // commands drawn from their coverage texture
  int coverageRenders = 0;   // of those, the ones whose texture was drawn anew in this frame
  int coverageExtends = 0;   // of those, the ones whose texture got only the triangles added
  int textureHeight = 0;     // rows of the atlas texture now
};

// The GPU side of drawing: the shader, the atlas texture and the streamed vertex and index buffers
// (rings written at rising offsets, orphaned when full), the GPU's copies of the list's batches
// (uploaded when a batch is new or its revision moved) and their coverage textures (below), all owned
// here and released with it. The atlas texture holds the atlas's rows in use (with room to spare) and
// grows, keeping its texels, when the atlas fills further. Made and used with one GL context current
// (GL 3.3 core or OpenGL ES 3.0: one shader source, compiled with the version line of the context's
// kind, into one program for sprites and one for masks).
//
// Coverage textures. A command that draws many triangles of a batch under one stencil state (a cached
// run of wall splats) is drawn once into a texture of its own, the size of the triangles' bounds in
// target pixels and on the target's pixel grid, cleared to nothing; every frame then draws that
// texture as one quad with the command's stencil state. Premultiplied "over" is associative, so the
// picture is that of the triangles drawn one after the other (to within the texture's 8-bit
// rounding), while a frame's fill no longer grows with the splats piled up. The texture is deleted
// after a frame that does not use it, and drawn anew when the view or the viewport's size changes or
// the command draws other triangles. A new revision of the batch costs no drawing where the command's
// triangles are those the texture holds (another run of the batch changed: a floor splat painted
// beside the walls' splats), and only the new ones where they begin with those and the rest lie
// within the texture (a splat painted last in its run): checked by a hash of the triangles' vertices
// in drawing order.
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

  // The GPU's copy of a batch.
  struct BatchBuffers {
    std::uint64_t id = 0, revision = 0;
    unsigned vertices = 0, indices = 0;  // buffer objects
    std::uint64_t frame = 0;             // the last Submit that drew from it
  };
  // Viewport pixels, columns [first[0], last[0]) and rows [first[1], last[1]) from the bottom.
  struct PixelBox {
    int first[2] = {}, last[2] = {};
    bool IsEmpty() const { return last[0] <= first[0] || last[1] <= first[1]; }
    bool Holds(const PixelBox& box) const {
      return box.first[0] >= first[0] && box.first[1] >= first[1] && box.last[0] <= last[0] &&
             box.last[1] <= last[1];
    }
  };
  // A command's triangles drawn into a texture, and the quad that draws the texture.
  struct Coverage {
    std::uint64_t batchId = 0, revision = 0;
    std::uint32_t firstIndex = 0, indexCount = 0;
    std::uint64_t headHash = 0, hash = 0;  // of the first triangle's vertices, and of all of them
    float view[4] = {};                    // the list's view centre and half size it was drawn for
    int viewportWidth = 0, viewportHeight = 0;
    unsigned texture = 0;                       // 0 when the triangles lie outside the viewport
    PixelBox texels;                            // the viewport pixels the texture covers
    float worldLow[2] = {}, worldHigh[2] = {};  // and their world rectangle
    unsigned quad = 0, quadIndices = 0;         // buffer objects: four vertices, six indices
    std::uint64_t frame = 0;
  };
  // Commands of at least this many indices are drawn through a coverage texture.
  static constexpr std::uint32_t kMinCoverageIndices = 6 * 16;
  // Coverages kept room for, per batch the list has room for: a cache's runs of one order and mask
  // interaction (the walls' and the floor's splats).
  static constexpr std::size_t kCoveragesPerBatch = 8;

  // The batch's buffers, uploaded if new or changed.
  BatchBuffers& BatchFor(const DrawBatch& batch);
  // The coverage of `command` (a batch's) for `list` in a viewport of `width` x `height` pixels,
  // drawn into its texture if new or out of date. Leaves the coverage framebuffer bound when it
  // draws.
  Coverage& CoverageFor(const DrawList& list, const DrawCommand& command, int width, int height);
  // The viewport pixels (whole ones, within the viewport) that indices [firstIndex, firstIndex +
  // indexCount) of the batch cover, seen with the list's view in a viewport of `width` x `height`.
  static PixelBox PixelsOf(const DrawList& list, const DrawBatch& batch, std::uint32_t firstIndex,
                           std::uint32_t indexCount, int width, int height);
  // Draws indices [firstIndex, firstIndex + indexCount) of the batch into the coverage's texture
  // (cleared first when `isNew`), leaving the coverage framebuffer bound.
  void DrawCoverage(const Coverage& coverage, const BatchBuffers& buffers, std::uint32_t firstIndex,
                    std::uint32_t indexCount, bool isNew);
  // Releases the coverage's texture and buffers.
  static void Release(Coverage& coverage);
  // Releases the batches' buffers and the coverages the last Submit did not use.
  void DeleteUnused();
  // The atlas square's height over the atlas texture's.
  float AtlasVScale() const;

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
  std::vector<BatchBuffers> batches_;
  std::vector<Coverage> coverages_;
  unsigned coverageFramebuffer_ = 0;
  std::uint64_t frame_ = 0;
  unsigned texture_ = 0;  // the atlas's used rows: atlasSize_ wide, textureHeight_ high
  int atlasSize_ = 0;
  int textureHeight_ = 0;
  RenderStats stats_;
};

}  // namespace ink
