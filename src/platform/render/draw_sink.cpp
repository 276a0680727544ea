/*
 * Turns pictures, sliced pictures and texts into vertices and indices appended to the list given
 * to StartList. AddSliced and AddText cut their input into boxes and pass each to AddQuad, which
 * adds its indices to the list's last command, so the list must hold a command before anything is
 * drawn. The names already warned about are kept from one list to the next.
 */
#include "platform/render/draw_sink.hpp"

#include <algorithm>
#include <cmath>

#include "platform/base/log.hpp"

namespace ink {

namespace {

// Scales a pair of opposite borders down (keeping their ratio) so that they fit in `span`.
void FitBorders(float& low, float& high, float span) {
  // Borders 3 and 1 in a span of 2 sum to 4, so both are halved to 1.5 and 0.5 and meet exactly.
  // Testing the sum against zero keeps a negative span with no borders from dividing by zero.
  const float sum = low + high;
  if (sum > span && sum > 0) {
    low *= span / sum;
    high *= span / sum;
  }
}

}  // namespace

Vec2 AxisScale(const Affine2& m) {
  return {std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d)};
}

std::uint8_t ColorByte(float channel) {
  // Adding 0.5 before the cast rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
  return static_cast<std::uint8_t>(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void DrawSink::StartList(DrawList& out, Log& log, float pixelsPerWorldUnit) {
  out_ = &out;
  log_ = &log;
  pixelsPerWorldUnit_ = pixelsPerWorldUnit;
}

void DrawSink::EndList() {
  out_ = nullptr;
  log_ = nullptr;
}

const AtlasRegion& DrawSink::Region(const std::string& name) {
  if (const AtlasRegion* region = atlas_.Find(name)) {
    return *region;
  }
  if (!reportedMissing_.contains(name)) {
    reportedMissing_.insert(name);
    log_->Warning("Sprite \"" + name + "\" is not in the art; drawn as a white rectangle");
  }
  return atlas_.White();
}

void DrawSink::AddQuad(const Affine2& toWorld, const Rect& local, float u0, float v0, float u1, float v1,
                       Color color) {
  const auto base = static_cast<std::uint32_t>(out_->vertices.size());
  const std::uint8_t r = ColorByte(color.r), g = ColorByte(color.g), b = ColorByte(color.b),
                     a = ColorByte(color.a);
  const auto corner = [&](Vec2 p, float u, float v) {
    const Vec2 w = toWorld.Apply(p);
    out_->vertices.push_back({w.x, w.y, u, v, r, g, b, a});
  };
  // Corners run from the top left clockwise in local space, so v0 belongs to the top edge, and the
  // two triangles share the diagonal from corner 0 to corner 2.
  corner({local.min.x, local.max.y}, u0, v0);
  corner(local.max, u1, v0);
  corner({local.max.x, local.min.y}, u1, v1);
  corner(local.min, u0, v1);
  for (const std::uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) {
    out_->indices.push_back(base + i);
  }
  out_->commands.back().indexCount += 6;
}

void DrawSink::AddSliced(const Affine2& toWorld, const Rect& local, std::array<float, 4> border,
                         const AtlasRegion& region, Color color) {
  FitBorders(border[0], border[2], local.Size().x);
  FitBorders(border[1], border[3], local.Size().y);
  const float texel = 1.0f / static_cast<float>(atlas_.Size());
  const std::array<int, 4>& px = region.sliceBorder;  // left, bottom, right, top
  // Grid lines from left to right and from top to bottom, with their texture coordinates.
  const float xs[4] = {local.min.x, local.min.x + border[0], local.max.x - border[2], local.max.x};
  const float ys[4] = {local.max.y, local.max.y - border[3], local.min.y + border[1], local.min.y};
  const float us[4] = {region.u0, region.u0 + static_cast<float>(px[0]) * texel,
                       region.u1 - static_cast<float>(px[2]) * texel, region.u1};
  const float vs[4] = {region.v0, region.v0 + static_cast<float>(px[3]) * texel,
                       region.v1 - static_cast<float>(px[1]) * texel, region.v1};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Borders that fill the whole span leave a middle column or row of no size; its cells are
      // left out rather than added as flat quads.
      if (xs[col + 1] - xs[col] <= 0 || ys[row] - ys[row + 1] <= 0) {
        continue;
      }
      AddQuad(toWorld, {{xs[col], ys[row + 1]}, {xs[col + 1], ys[row]}}, us[col], vs[row], us[col + 1],
              vs[row + 1], color);
    }
  }
}

void DrawSink::AddText(const Affine2& toWorld, const TextBlock& block, Color color) {
  // The length of the y axis alone sets the glyph size: an object scaled by 2 at 50 pixels per
  // world unit rasterises at 100 pixels per local unit.
  const float pixelsPerUnit = AxisScale(toWorld).y * pixelsPerWorldUnit_;
  for (const PlacedGlyph& glyph : text_.Layout(block, pixelsPerUnit)) {
    AddQuad(toWorld, glyph.box, glyph.u0, glyph.v0, glyph.u1, glyph.v1, color);
  }
}

}  // namespace ink
