#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/color.hpp"
#include "platform/base/vec.hpp"

namespace ink {

// One corner of a drawn triangle: a world position, atlas coordinates and a straight (not
// premultiplied) colour that tints the atlas texel.
struct DrawVertex {
  float x = 0, y = 0;  // world units
  float u = 0, v = 0;
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// How a draw uses the stencil buffer. Each loaded set of sprite masks marks the pixels it covers
// with its own value (the command's stencilValue); pixels holding any other value are not covered.
enum class StencilMode : std::uint8_t {
  Off,        // no test: the sprite ignores masks
  WriteMask,  // no colour: writes the value where the drawn shapes are opaque
  Inside,     // only where the stencil holds the value
  Outside,    // only where it does not
};

struct DrawCommand {
  enum class Kind : std::uint8_t {
    Triangles,     // indices [firstIndex, firstIndex + indexCount) with the stencil mode
    ClearStencil,  // sets the whole stencil to 0 (no set's value), so the values can start again
  };
  Kind kind = Kind::Triangles;
  StencilMode stencil = StencilMode::Off;
  std::uint8_t stencilValue = 0;  // the mask set's value, for every mode but Off
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
  std::uint32_t batch = 0;  // 0: the list's own buffers; k: the list's batches[k - 1]
};

// Triangles that stay from one frame to the next (a cached subtree's), which the list draws where
// they are instead of copying them: the GPU keeps a copy and takes a new one only when `revision`
// moves. Its indices count from its first vertex. The vectors belong to the builder and stay as
// they are until its next build.
struct DrawBatch {
  std::uint64_t id = 0;        // one batch's for as long as it lives; never 0
  std::uint64_t revision = 0;  // moves whenever the triangles change
  const std::vector<DrawVertex>* vertices = nullptr;
  const std::vector<std::uint32_t>* indices = nullptr;
};

// One frame's drawing, built on the CPU from the scene and handed to the GPU as it stands: a single
// vertex and index buffer, the batches kept from earlier frames, and the commands that draw ranges of
// them in order. Buffers keep their room from frame to frame, so a steady scene fills them without
// allocating.
struct DrawList {
  Vec2 viewCentre;    // world point at the centre of the target
  Vec2 viewHalfSize;  // world units from the centre to the target's right and top edges
  Color clearColor{0, 0, 0, 1};
  std::vector<DrawVertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<DrawCommand> commands;
  std::vector<DrawBatch> batches;

  void Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
    batches.clear();
  }
  // Draw calls the list costs: one per Triangles command that draws something.
  int DrawCallCount() const {
    int count = 0;
    for (const DrawCommand& c : commands) {
      count += c.kind == DrawCommand::Kind::Triangles && c.indexCount > 0 ? 1 : 0;
    }
    return count;
  }
};

}  // namespace ink
