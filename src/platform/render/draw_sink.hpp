#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "platform/base/color.hpp"
#include "platform/base/rect.hpp"
#include "platform/base/vec.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/text_layout.hpp"
#include "platform/render/texture_atlas.hpp"
#include "platform/scene/scene_object.hpp"

namespace ink {

class Log;

// How long a transform's local x and y axes are in the world.
Vec2 AxisScale(const Affine2& m);
// A colour channel (0..1, clamped) as a vertex byte.
std::uint8_t ColorByte(float channel);

// Puts pictures and texts into the draw list being built, as triangles of its current command: the
// drawing the DrawListBuilder does for its own components and lends to ComponentDrawers. Everything
// comes from the one atlas, so nothing here starts a command (the builder does, where the stencil
// changes). Positions are local units of `toWorld`, the drawn object's transform.
class DrawSink {
 public:
  DrawSink(TextureAtlas& atlas, GlyphCache& glyphs) : atlas_(atlas), text_(glyphs) {}

  // The named art's place in the atlas. Art the atlas lacks draws white, with one warning per name
  // in the log.
  const AtlasRegion& Region(const std::string& name);
  const AtlasRegion& White() const { return atlas_.White(); }

  // The atlas box (u0, v0) - (u1, v1) stretched over `local`, tinted by `color`.
  void AddQuad(const Affine2& toWorld, const Rect& local, float u0, float v0, float u1, float v1,
               Color color);
  // A sliced picture stretched over `local` keeping corners of `border` local units (left, bottom,
  // right, top) at their size; borders wider than `local` shrink in proportion.
  void AddSliced(const Affine2& toWorld, const Rect& local, std::array<float, 4> border,
                 const AtlasRegion& region, Color color);
  // The block's glyphs in `color`, rasterised at the size the block's local units cover on the target.
  void AddText(const Affine2& toWorld, const TextBlock& block, Color color);

  // The builder's bracket around one list: what to write into, where to warn, and how many target
  // pixels a world unit covers. The sink draws only between the two.
  void StartList(DrawList& out, Log& log, float pixelsPerWorldUnit);
  void EndList();

 private:
  TextureAtlas& atlas_;
  TextLayout text_;
  DrawList* out_ = nullptr;       // between StartList and EndList
  Log* log_ = nullptr;            // between StartList and EndList
  float pixelsPerWorldUnit_ = 1;  // between StartList and EndList
  std::unordered_set<std::string> reportedMissing_;
};

}  // namespace ink
