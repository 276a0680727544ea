/*
 * Turns parsed art JSON into checked ArtShapeDef values, stopping with an error at the first
 * broken rule. Control follows the nesting of the data: ReadArtShapes walks the shapes, ReadShape
 * takes the name and size before the layers, ReadLayer gathers parts, pattern and outline, and
 * ReadPrimitive picks a part's reader from kPartTypes. The readers fetch fields through small
 * helpers that apply the common limits and fallbacks, then return a distance primitive; stars and
 * arrows come out as polygons and splats as blobs. The only data shared between calls is constant
 * tables.
 */
#include "platform/render/art_shape.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/random.hpp"

namespace ink {
namespace {

constexpr int kMaxPixels = 2048;        // per side
// Bounds the work per distance evaluation as well as the data: a star has at most 128 corners, and
// a splat at most 1 + 3 * 64 = 193 discs and 64 streaks.
constexpr int kMaxCount = 64;           // points of a star, lobes, streaks, droplets
constexpr float kMaxMagnitude = 10000;  // of any number, in design units or degrees

// Field access with the art's limits. A field with a fallback may be left out; one without is required.

float Number(const JsonNode& object, std::string_view key, std::optional<float> fallback = std::nullopt) {
  // Without a fallback the key goes through Required, so the optional is engaged and the last line
  // is not reached; `*fallback` is therefore read only when a fallback was given. Integer and
  // Point rely on the same arrangement.
  if (const auto value = fallback ? object.Find(key) : object.Required(key)) {
    return value->Number(-kMaxMagnitude, kMaxMagnitude);
  }
  return *fallback;
}

float Positive(const JsonNode& object, std::string_view key, std::optional<float> fallback = std::nullopt) {
  const float v = Number(object, key, fallback);
  // Written as a negation so that a NaN would be refused too. The node is fetched again just to
  // report at its place, which works because a fallback must itself be positive: a failing value
  // can then only come from a key that is present.
  if (!(v > 0)) {
    object.Required(key).Rejected("must be greater than 0");
  }
  return v;
}

float NonNegative(const JsonNode& object, std::string_view key, float fallback) {
  const float v = Number(object, key, fallback);
  if (v < 0) {
    object.Required(key).Rejected("must not be negative");
  }
  return v;
}

int Integer(const JsonNode& object, std::string_view key, int min, int max,
            std::optional<int> fallback = std::nullopt) {
  if (const auto value = fallback ? object.Find(key) : object.Required(key)) {
    return value->Integer(min, max);
  }
  return *fallback;
}

Vec2 Point(const JsonNode& object, std::string_view key, std::optional<Vec2> fallback = std::nullopt) {
  if (const auto value = fallback ? object.Find(key) : object.Required(key)) {
    return value->Point(-kMaxMagnitude, kMaxMagnitude);
  }
  return *fallback;
}

Color ColorOf(const JsonNode& object, std::string_view key, Color fallback) {
  const auto value = object.Find(key);
  return value ? value->Colour() : fallback;
}

bool Flag(const JsonNode& object, std::string_view key, bool fallback) {
  const auto value = object.Find(key);
  return value ? value->Flag() : fallback;
}

// The value of a table entry named at `key`; `fallback` when absent.
template <class T, std::size_t N>
T Choice(const JsonNode& object, std::string_view key, const std::pair<const char*, T> (&table)[N],
         T fallback) {
  // T is deduced from the table and from the fallback, so both must have exactly the same type:
  // with kDirections the fallback has to be 0.0f, as a plain 0 would not compile.
  const auto value = object.Find(key);
  return value ? value->Enum(table) : fallback;
}

// Walks once round the centre in steps of 180 / tips degrees, alternating the outer and inner
// radius. Five tips give ten corners 36 degrees apart: with `angle` 90 the first tip is at 90, the
// first notch at 126 and the next tip at 162.
ArtPrimitive Star(Vec2 center, int tips, float outer, float inner, float angle, float rounding) {
  PolygonSdf polygon{{}, rounding};
  for (int k = 0; k < 2 * tips; ++k) {
    const float r = k % 2 == 0 ? outer : inner;
    polygon.points.push_back(center + Rotate({r, 0}, angle + 180.0f * static_cast<float>(k) / tips));
  }
  return polygon;
}

// Builds the outline pointing along +x with the middle of its length at the origin, then rotates
// and moves it. With length 1 and head 0.4 the tail is at -0.5, the neck at 0.1 and the tip at
// 0.5. Rounding grows the polygon, so the drawn arrow extends beyond these numbers.
ArtPrimitive Arrow(Vec2 center, float length, float width, float head, float headWidth, float angle,
                   float rounding) {
  const float tail = -length / 2, tip = length / 2, neck = length / 2 - head;
  const Vec2 outline[] = {{tail, -width / 2},    {neck, -width / 2}, {neck, -headWidth / 2}, {tip, 0},
                          {neck, headWidth / 2}, {neck, width / 2},  {tail, width / 2}};
  PolygonSdf polygon{{}, rounding};
  for (Vec2 v : outline) {
    polygon.points.push_back(center + Rotate(v, angle));
  }
  return polygon;
}

// A paint splash about `center`: a body of overlapping lobes, streaks thrown outward with a drop at
// their ends, and loose droplets, all placed by `seed`. Reaches at most about 1.8 * radius out.
ArtPrimitive Splat(Vec2 center, float radius, int lobes, int streaks, int droplets, int seed) {
  // The order of the draws is part of the format: adding, removing or swapping one changes how
  // existing seeds look. More lobes also shift the draws of the streaks and droplets after them,
  // while more droplets leave everything before them in place. Where one disc takes two draws, the
  // braces matter, since they fix left-to-right evaluation and function arguments would not.
  Random random(static_cast<std::uint64_t>(seed) + 1);
  BlobSdf blob;
  blob.smooth = radius * 0.22f;
  const auto direction = [&](float turns) { return Rotate({1, 0}, turns * 360.0f); };
  blob.discs.push_back({center, radius * 0.7f});
  for (int i = 0; i < lobes; ++i) {
    // Each lobe keeps to its own slot of the circle, moved by up to 0.4 of a slot. With 8 lobes a
    // slot is 45 degrees and the shift at most 18, so neighbouring directions stay at least 9
    // degrees apart.
    const Vec2 dir =
        direction((static_cast<float>(i) + random.Range(-0.4f, 0.4f)) / static_cast<float>(lobes));
    // Lobes stay attached to the body: even the farthest and smallest one starts at 0.85 - 0.16 =
    // 0.69 radii from the centre, inside the body's 0.7.
    blob.discs.push_back(
        {center + dir * (radius * random.Range(0.55f, 0.85f)), radius * random.Range(0.16f, 0.34f)});
  }
  for (int i = 0; i < streaks; ++i) {
    const Vec2 dir = direction(random.Range(0.0f, 1.0f));
    const float width = radius * random.Range(0.09f, 0.16f);
    const Vec2 end = center + dir * (radius * random.Range(1.2f, 1.62f));
    // The streak starts at 0.6 radii, inside the body, so no gap can show at its root. The drop's
    // radius is at least 0.7 of the width, more than the 0.5 of the round cap, so the end visibly
    // swells.
    blob.streaks.push_back({center + dir * (radius * 0.6f), end, width});
    blob.discs.push_back({end, width * random.Range(0.7f, 0.95f)});
  }
  for (int i = 0; i < droplets; ++i) {
    const Vec2 dir = direction(random.Range(0.0f, 1.0f));
    blob.discs.push_back(
        {center + dir * (radius * random.Range(1.25f, 1.7f)), radius * random.Range(0.04f, 0.11f)});
  }
  // Must come after every disc and streak has been added, because BlobSdf returns this stored box
  // instead of computing one. The body is pushed unconditionally, so discs[0] exists even when all
  // three counts are 0.
  Rect bounds = blob.discs[0].Bounds();
  const auto add = [&](const Rect& r) {
    bounds.min = {std::min(bounds.min.x, r.min.x), std::min(bounds.min.y, r.min.y)};
    bounds.max = {std::max(bounds.max.x, r.max.x), std::max(bounds.max.y, r.max.y)};
  };
  for (const CircleSdf& disc : blob.discs) {
    add(disc.Bounds());
  }
  for (const SegmentSdf& streak : blob.streaks) {
    add(streak.Bounds());
  }
  blob.bounds = Grown(bounds, blob.smooth / 4);  // the fillets reach at most smooth / 4 further out
  return blob;
}

constexpr std::pair<const char*, ArtOp> kOps[] = {
    {"union", ArtOp::Union}, {"subtract", ArtOp::Subtract}, {"intersect", ArtOp::Intersect}};
constexpr std::pair<const char*, float> kDirections[] = {
    {"right", 0}, {"up", 90}, {"left", 180}, {"down", 270}};
constexpr std::pair<const char*, ArtPatternType> kPatternTypes[] = {{"stripes", ArtPatternType::Stripes},
                                                                    {"dots", ArtPatternType::Dots},
                                                                    {"checker", ArtPatternType::Checker}};
constexpr std::pair<const char*, ArtStripeDirection> kStripeDirections[] = {
    {"diagonal", ArtStripeDirection::Diagonal},
    {"antidiagonal", ArtStripeDirection::Antidiagonal},
    {"horizontal", ArtStripeDirection::Horizontal},
    {"vertical", ArtStripeDirection::Vertical}};

Vec2 Center(const JsonNode& part) {
  return Point(part, "center", Vec2{});
}

ArtPrimitive ReadCircle(const JsonNode& part) {
  return CircleSdf{Center(part), Positive(part, "radius")};
}

ArtPrimitive ReadRing(const JsonNode& part) {
  const RingSdf ring{Center(part), Positive(part, "radius"), Positive(part, "width")};
  // The band's inner edge lies at radius - width, which must not fall below 0. Equal values are
  // allowed and close the hole.
  if (ring.width > ring.radius) {
    part.Required("width").Fail("must not exceed the radius");
  }
  return ring;
}

ArtPrimitive ReadBox(const JsonNode& part) {
  const Vec2 size = Point(part, "size");
  if (!(size.x > 0 && size.y > 0)) {
    part.Required("size").Rejected("must be greater than 0");
  }
  const float corner = NonNegative(part, "corner", 0);
  // BoxSdf insets the corner radius from both half sides, so it has to fit the smaller one: a box
  // of size [1, 0.5] takes corners up to 0.25, at which its short ends become half circles.
  if (corner > std::min(size.x, size.y) / 2) {
    part.Required("corner").Fail("must not exceed half the box's smaller side");
  }
  return BoxSdf{Center(part), size * 0.5f, corner, Turn::Degrees(Number(part, "angle", 0.0f))};
}

ArtPrimitive ReadSegment(const JsonNode& part) {
  return SegmentSdf{Point(part, "from"), Point(part, "to"), Positive(part, "width")};
}

ArtPrimitive ReadArc(const JsonNode& part) {
  const float from = Number(part, "from"), to = Number(part, "to");
  // Angles are not wrapped, so an arc across +x is written as 350 to 370, not 350 to 10. A sweep
  // of exactly 360 is allowed and gives the full circle.
  if (!(to > from && to - from <= 360)) {
    part.Required("to").Fail("must lie after \"from\" by at most 360 degrees");
  }
  // ArcSdf measures in a frame where the arc's middle points along +y, hence the 90 degrees taken
  // off. From 0 to 90 the middle is 45, the turn -45 and the half sweep 45.
  return ArcSdf{Center(part), Positive(part, "radius"), Positive(part, "width"),
                Turn::Degrees((from + to) / 2 - 90), Turn::Degrees((to - from) / 2)};
}

ArtPrimitive ReadPolygon(const JsonNode& part) {
  const JsonNode points = part.Required("points");
  points.List("at least 3 points", 3);
  PolygonSdf polygon{{}, NonNegative(part, "rounding", 0)};
  for (std::size_t i = 0; i < points.Size(); ++i) {
    const JsonNode point = points.Item(i);
    polygon.points.push_back(point.Point(-kMaxMagnitude, kMaxMagnitude));
    // Two equal neighbours would form an edge of zero length, and PolygonSdf::Distance divides by
    // an edge's squared length. The index matches the point just read because each pass pushes
    // exactly one.
    if (i > 0 && polygon.points[i] == polygon.points[i - 1]) {
      point.Fail("repeats the point before it");
    }
  }
  return polygon;
}

ArtPrimitive ReadStar(const JsonNode& part) {
  const float outer = Positive(part, "outer"), inner = Positive(part, "inner");
  if (inner >= outer) {
    part.Required("inner").Fail("must be less than \"outer\"");
  }
  return Star(Center(part), Integer(part, "points", 3, kMaxCount), outer, inner, Number(part, "angle", 90.0f),
              NonNegative(part, "rounding", 0));
}

ArtPrimitive ReadCross(const JsonNode& part) {
  const CrossSdf cross{Center(part), Positive(part, "arm"), Positive(part, "width"),
                       NonNegative(part, "corner", 0), Turn::Degrees(Number(part, "angle", 45.0f))};
  if (cross.corner > cross.width / 2) {
    part.Required("corner").Fail("must not exceed half the width");
  }
  return cross;
}

ArtPrimitive ReadArrow(const JsonNode& part) {
  const float length = Positive(part, "length"), width = Positive(part, "width");
  const float head = Positive(part, "head"), headWidth = Positive(part, "headWidth");
  // These two checks keep the outline in the order Arrow assumes: a head shorter than the arrow
  // puts the neck ahead of the tail, and a head wider than the shaft makes the barbs stick out at
  // the neck.
  if (head >= length) {
    part.Required("head").Fail("must be shorter than the arrow's length");
  }
  if (headWidth <= width) {
    part.Required("headWidth").Fail("must be wider than the shaft");
  }
  return Arrow(Center(part), length, width, head, headWidth, Choice(part, "direction", kDirections, 0.0f),
               NonNegative(part, "rounding", 0));
}

ArtPrimitive ReadSplat(const JsonNode& part) {
  // Streaks and droplets may be left out and then count 0, whereas lobes and seed have no fallback
  // and must be given.
  return Splat(Center(part), Positive(part, "radius"), Integer(part, "lobes", 0, kMaxCount),
               Integer(part, "streaks", 0, kMaxCount, 0), Integer(part, "droplets", 0, kMaxCount, 0),
               Integer(part, "seed", 0, 1 << 30));
}

// These lists decide which keys a part may carry: ReadPrimitive checks them before calling the
// reader, so a field that a reader asks for must also be listed here. The table below keeps spans
// into these arrays, which therefore need static storage.
constexpr std::string_view kCircleFields[] = {"center", "radius"};
constexpr std::string_view kRingFields[] = {"center", "radius", "width"};
constexpr std::string_view kBoxFields[] = {"center", "size", "corner", "angle"};
constexpr std::string_view kSegmentFields[] = {"from", "to", "width"};
constexpr std::string_view kArcFields[] = {"center", "radius", "width", "from", "to"};
constexpr std::string_view kPolygonFields[] = {"points", "rounding"};
constexpr std::string_view kStarFields[] = {"center", "points", "outer", "inner", "angle", "rounding"};
constexpr std::string_view kCrossFields[] = {"center", "arm", "width", "corner", "angle"};
constexpr std::string_view kArrowFields[] = {"center",    "length",    "width",   "head",
                                             "headWidth", "direction", "rounding"};
constexpr std::string_view kSplatFields[] = {"center", "radius", "lobes", "streaks", "droplets", "seed"};

constexpr ArtPartType kPartTypes[] = {
    {"circle", kCircleFields, ReadCircle}, {"ring", kRingFields, ReadRing},
    {"box", kBoxFields, ReadBox},          {"segment", kSegmentFields, ReadSegment},
    {"arc", kArcFields, ReadArc},          {"polygon", kPolygonFields, ReadPolygon},
    {"star", kStarFields, ReadStar},       {"cross", kCrossFields, ReadCross},
    {"arrow", kArrowFields, ReadArrow},    {"splat", kSplatFields, ReadSplat},
};

// Keys every part takes, whatever its type.
constexpr std::string_view kPartKeys[] = {"type", "op", "smooth"};

// Accepts the common keys plus those of the part's type, so a circle may hold type, op, smooth,
// center and radius. Unknown keys are refused before the type's reader runs, so a misspelt
// optional field is reported instead of silently taking its fallback.
ArtPrimitive ReadPrimitive(const JsonNode& part) {
  const ArtPartType& type = part.Required("type").OneOf(kPartTypes);
  std::vector<std::string_view> keys(std::begin(kPartKeys), std::end(kPartKeys));
  keys.insert(keys.end(), type.fields.begin(), type.fields.end());
  part.OnlyKeys(keys, "a " + std::string(type.name));
  return type.read(part);
}

ArtPattern ReadPattern(const JsonNode& node, float pixel) {
  node.Object();
  ArtPattern pattern;
  pattern.type = node.Required("type").Enum(kPatternTypes);
  pattern.period = Positive(node, "period");
  // A 128x128 picture has pixels of 2 / 128 = 0.015625 units, so a period of 0.01 is refused
  // there.
  if (pattern.period < pixel) {
    node.Required("period").Fail("must be at least one pixel");
  }
  pattern.color = ColorOf(node, "color", Color{0.2f, 0.2f, 0.2f, 1});
  switch (pattern.type) {
    case ArtPatternType::Stripes:
      node.OnlyKeys({"type", "period", "color", "direction", "width"});
      pattern.direction = Choice(node, "direction", kStripeDirections, ArtStripeDirection::Diagonal);
      pattern.size = Positive(node, "width");
      // Leaves a gap between stripes: a period of 0.25 with a width of 0.1 shows 0.15 of the fill.
      // Dots follow the same idea below, where that period needs a radius under 0.125 to keep
      // neighbours from touching.
      if (pattern.size >= pattern.period) {
        node.Required("width").Fail("must be less than the period");
      }
      break;
    case ArtPatternType::Dots:
      node.OnlyKeys({"type", "period", "color", "radius"});
      pattern.size = Positive(node, "radius");
      if (pattern.size >= pattern.period / 2) {
        node.Required("radius").Fail("must be less than half the period");
      }
      break;
    default:
      // Reached for the checker, which has no measure but its period, so `size` stays 0. None
      // cannot arrive here because kPatternTypes offers no name for it.
      node.OnlyKeys({"type", "period", "color"});
      break;
  }
  return pattern;
}

ArtOutline ReadOutline(const JsonNode& node, float pixel) {
  node.Object().OnlyKeys({"width", "color", "dash"});
  ArtOutline outline;
  outline.width = Positive(node, "width");
  outline.color = ColorOf(node, "color", outline.color);
  // Without a dash the period keeps its 0, which stands for a solid band. That is also why a duty
  // of 1 is refused: an unbroken outline is written by leaving the dash out.
  if (const auto dash = node.Find("dash")) {
    dash->Object().OnlyKeys({"period", "duty"});
    outline.dash.period = Positive(*dash, "period");
    if (outline.dash.period < pixel) {
      dash->Required("period").Fail("must be at least one pixel");
    }
    outline.dash.duty = Positive(*dash, "duty", 0.5f);
    if (outline.dash.duty >= 1) {
      dash->Required("duty").Fail("must be less than 1");
    }
  }
  return outline;
}

// `pixel` is the size of one pixel in design units: repeats shorter than that cannot be drawn.
ArtLayer ReadLayer(const JsonNode& node, float pixel) {
  node.Object().OnlyKeys({"parts", "color", "softness", "fill", "erase", "pattern", "outline"});
  ArtLayer layer;
  const JsonNode parts = node.Required("parts");
  parts.List("a list of at least one part", 1);
  for (std::size_t i = 0; i < parts.Size(); ++i) {
    const JsonNode part = parts.Item(i);
    part.Object();
    ArtPart read;
    read.op = Choice(part, "op", kOps, ArtOp::Union);
    read.smooth = NonNegative(part, "smooth", 0);
    if (read.smooth > 0 && read.op != ArtOp::Union) {
      part.Required("smooth").Fail("only a union can be smooth");
    }
    read.primitive = ReadPrimitive(part);
    layer.parts.push_back(std::move(read));
  }
  // Cutting or intersecting needs an earlier part to act on. Asking for "op" as required is fine
  // here, since a part without it is a union and would have passed.
  if (layer.parts[0].op != ArtOp::Union) {
    parts.Item(0).Required("op").Fail("the first part must be a union");
  }
  layer.color = ColorOf(node, "color", Color{});
  layer.softness = NonNegative(node, "softness", 0);
  layer.isFilled = Flag(node, "fill", true);
  layer.isErase = Flag(node, "erase", false);
  if (const auto pattern = node.Find("pattern")) {
    layer.pattern = ReadPattern(*pattern, pixel);
  }
  if (const auto outline = node.Find("outline")) {
    layer.outline = ReadOutline(*outline, pixel);
  }
  // A width of 0 means that no outline was given, since ReadOutline accepts only positive widths.
  // Together with the next check this also rules out "erase" with "fill": false: the first demands
  // an outline and the second forbids it.
  if (!layer.isFilled && (layer.outline.width == 0 || layer.pattern.type != ArtPatternType::None)) {
    node.Required("fill").Fail("a layer without fill takes an outline and no pattern");
  }
  if (layer.isErase && (layer.outline.width > 0 || layer.pattern.type != ArtPatternType::None)) {
    node.Required("erase").Fail("an erasing layer takes no outline or pattern");
  }
  return layer;
}

// One shape, reported at `place` ("shapes[2]") until its name is read, then at its name.
ArtShapeDef ReadShape(const Json& json, const DataSite& place) {
  JsonNode(json, place).Object().OnlyKeys({"name", "size", "sliceBorder", "layers"});
  ArtShapeDef shape;
  const JsonNode name = JsonNode(json, place).Required("name");
  if (!name.Value().is_string() || name.Value().get<std::string>().empty()) {
    name.Expected("a name");
  }
  shape.name = name.Value().get<std::string>();
  // From here on errors carry the shape's name instead of its position in the list, so later reads
  // must go through `node` and not through `place`.
  const DataSite named{place.file, shape.name, {}};
  const JsonNode node(json, named);

  const JsonNode size = node.Required("size");
  if (!size.Value().is_array() || size.Size() != 2) {
    size.Expected("[width, height] in pixels");
  }
  shape.width = size.Item(0).Integer(1, kMaxPixels);
  shape.height = size.Item(1).Integer(1, kMaxPixels);

  if (const auto border = node.Find("sliceBorder")) {
    if (!border->Value().is_array() || border->Size() != 4) {
      border->Expected("[left, bottom, right, top] in pixels");
    }
    for (std::size_t i = 0; i < 4; ++i) {
      shape.sliceBorder[i] = border->Item(i).Integer(0, kMaxPixels);
    }
    // Opposite borders sit two apart in the array: 0 and 2 across, 1 and 3 up. At least one pixel
    // must remain between them, so a width of 128 accepts 64 and 63 but not 64 and 64.
    if (shape.sliceBorder[0] + shape.sliceBorder[2] >= shape.width) {
      border->Fail("left and right borders leave no middle");
    }
    if (shape.sliceBorder[1] + shape.sliceBorder[3] >= shape.height) {
      border->Fail("bottom and top borders leave no middle");
    }
  }

  const JsonNode layers = node.Required("layers");
  layers.List("a list of at least one layer", 1);
  for (std::size_t i = 0; i < layers.Size(); ++i) {
    // Needs the size read above, because the smallest period a layer may use depends on it: a
    // 256x128 picture takes its pixel size from the shorter side, 2 / 128.
    shape.layers.push_back(ReadLayer(layers.Item(i), ArtPixelSize(shape.width, shape.height)));
  }
  return shape;
}

}  // namespace

// The span refers to a constant table with static storage, so callers may keep it for the life of
// the program.
std::span<const ArtPartType> ArtPartTypes() {
  return kPartTypes;
}

std::vector<ArtShapeDef> ReadArtShapes(const Json& json, const std::string& file) {
  const DataSite place{file, {}, {}};
  const JsonNode root(json, place);
  root.Object(R"({"shapes": [SHAPE, ...]})").OnlyKeys({"shapes"});
  const JsonNode shapes = root.Required("shapes");
  shapes.List("a list of shapes");
  std::vector<ArtShapeDef> defs;
  for (std::size_t i = 0; i < shapes.Size(); ++i) {
    const DataSite shapePlace{file, shapes.Item(i).Field(), {}};
    // Indexing the JSON directly relies on Required having found "shapes" above. Each shape gets
    // its own place, and an error in one leaves the loop, so a file yields either all its shapes
    // or none.
    defs.push_back(ReadShape(json["shapes"][i], shapePlace));
  }
  return defs;
}

}  // namespace ink
