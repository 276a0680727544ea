#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/color.hpp"
#include "platform/data/json_reader.hpp"
#include "platform/render/art_sdf.hpp"

// The art description format (data/art/*.json):
//
//   file    {"shapes": [SHAPE, ...]}
//   SHAPE   {"name": "Star", "size": [128, 128], "sliceBorder": [l, b, r, t], "layers": [LAYER, ...]}
//   LAYER   {"parts": [PART, ...], "color": 1, "softness": 0, "fill": true, "erase": false,
//            "pattern": PATTERN, "outline": OUTLINE}
//   PART    {"type": "circle", "op": "union", "smooth": 0, ...the type's own fields...}
//
// `size` is the picture in pixels. Shapes are drawn in design units: the origin at the picture's
// centre, y up, and the shorter side of the picture running from -1 to 1 (a 256x128 picture spans x
// -2..2, y -1..1). `sliceBorder` (pixels, optional) marks the 9-slice borders.
//
// Layers paint over each other in order. A layer's parts combine in order into one outline: "op"
// "union" (the default; "smooth" > 0 melts it into what came before with a fillet of that many
// units), "subtract" (cuts it out) or "intersect" (keeps only the common inside). The layer then
// paints that shape in `color` (a gray level, [r, g, b] or [r, g, b, a], 0..1; default white),
// anti-aliased over about one pixel, or, with `softness` > 0, fading in over that many units inward
// from the edge. "erase": true clears the picture under the shape instead of painting. "fill":
// false paints only the outline.
//
//   OUTLINE  {"width": 0.08, "color": 0.2, "dash": {"period": 0.25, "duty": 0.5}}
//            a band `width` units wide inside the shape's edge; a dash cuts it into pieces that
//            repeat every `period` units along the x and y axes (made for boxes), `duty` of each on.
//   PATTERN  {"type": "stripes", "direction": "diagonal", "period": 0.25, "width": 0.1, "color": 0.8}
//            {"type": "dots", "period": 0.25, "radius": 0.05, "color": 0.8}
//            {"type": "checker", "period": 0.25, "color": 0.8}
//            marks painted over the fill, inside the shape. Stripes run "diagonal" (rising to the
//            right), "antidiagonal", "horizontal" or "vertical"; every pattern repeats every
//            `period` units along x and along y, so sliced art can tile its middle.
//
// Part types and their fields (points are [x, y]; angles in degrees, counter-clockwise from +x):
//   circle   center, radius
//   ring     center, radius (outer edge), width (inward)
//   box      center, size [w, h], corner (rounding radius), angle
//   segment  from, to, width                      a stroke with round caps
//   arc      center, radius, width, from, to      a stroke along a circle from angle `from` to `to`
//   polygon  points [[x, y], ...] (at least 3), rounding (grows it with round corners)
//   star     center, points (tips, at least 3), outer, inner (radii), angle (of the first tip,
//            default 90), rounding
//   cross    center, arm (half length of each bar), width, corner, angle (default 45: an X)
//   arrow    center, length, width (of the shaft), head (length of the head), headWidth,
//            direction ("right", "left", "up", "down"), rounding
//   splat    center, radius (of the body), lobes, streaks, droplets (counts), seed
//            a paint splash, different for every seed
// `center` defaults to [0, 0]; the other fields without a stated default are required.

namespace ink {

enum class ArtOp { Union, Subtract, Intersect };

struct ArtPart {
  ArtOp op = ArtOp::Union;
  float smooth = 0;  // design units; union only
  ArtPrimitive primitive;
};

struct ArtDash {
  float period = 0;  // design units; 0 draws a solid band
  float duty = 0.5f;
};

struct ArtOutline {
  float width = 0;  // design units; 0 draws no outline
  Color color{0.2f, 0.2f, 0.2f, 1};
  ArtDash dash;
};

enum class ArtPatternType { None, Stripes, Dots, Checker };
enum class ArtStripeDirection { Diagonal, Antidiagonal, Horizontal, Vertical };

struct ArtPattern {
  ArtPatternType type = ArtPatternType::None;
  ArtStripeDirection direction = ArtStripeDirection::Diagonal;
  float period = 0;  // design units along x and y
  float size = 0;    // design units: a stripe's width along its axis, or a dot's radius
  Color color;
};

struct ArtLayer {
  std::vector<ArtPart> parts;
  Color color;
  float softness = 0;  // design units
  bool isFilled = true;
  bool isErase = false;
  ArtPattern pattern;
  ArtOutline outline;
};

// One shape as read and checked: everything the rasteriser needs, nothing left to validate.
struct ArtShapeDef {
  std::string name;
  int width = 0, height = 0;
  std::array<int, 4> sliceBorder{};  // pixels: left, bottom, right, top
  std::vector<ArtLayer> layers;
};

// The size of one pixel in design units for a picture of that many pixels.
inline float ArtPixelSize(int width, int height) {
  return 2.0f / static_cast<float>(std::min(width, height));
}

// A part type as the data names it, with its own fields (besides "type", "op" and "smooth") and
// the reader that turns a part of that type into its primitive, checking those fields.
struct ArtPartType {
  std::string_view name;
  std::span<const std::string_view> fields;
  ArtPrimitive (*read)(const JsonNode& part);
};

// Every part type, in the order the format above lists them.
std::span<const ArtPartType> ArtPartTypes();

// Reads one art file's shapes. `file` names the file in messages. Throws DataError naming the file,
// the shape and the field (e.g. "layers[1].parts[0].radius") of the first problem.
std::vector<ArtShapeDef> ReadArtShapes(const Json& json, const std::string& file);

}  // namespace ink
