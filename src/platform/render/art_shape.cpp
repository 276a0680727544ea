#include "platform/render/art_shape.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>

#include "platform/base/random.hpp"
#include "platform/data/data_error.hpp"

namespace ink {
namespace {

constexpr int kMaxPixels = 2048;         // per side
constexpr int kMaxCount = 64;            // points of a star, lobes, streaks, droplets
constexpr double kMaxMagnitude = 10000;  // of any number, in design units or degrees

std::string Sub(const std::string& path, std::string_view key) {
  std::string s = path;
  if (!s.empty()) {
    s += '.';
  }
  s += key;
  return s;
}

std::string Index(const std::string& path, std::size_t i) {
  std::string s = path;
  s += '[';
  s += std::to_string(i);
  s += ']';
  return s;
}

// Reads the fields of one shape; every failure names the file, the shape and the field.
class ShapeReader {
 public:
  ShapeReader(const std::string& file, std::string shape) : file_(file), shape_(std::move(shape)) {}

  void Rename(std::string shape) { shape_ = std::move(shape); }

  [[noreturn]] void Fail(const std::string& field, std::string_view reason) const {
    throw DataError({file_, shape_, field}, reason);
  }

  const Json& Object(const Json& json, const std::string& path) const {
    if (!json.is_object()) {
      Fail(path, "expected an object");
    }
    return json;
  }

  void CheckKeys(const Json& object, std::initializer_list<std::string_view> keys,
                 const std::string& path) const {
    for (const auto& [key, value] : object.items()) {
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
        Fail(Sub(path, key), "unknown field");
      }
    }
  }

  const Json* Find(const Json& object, std::string_view key) const {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
  }

  const Json& Required(const Json& object, std::string_view key, const std::string& path) const {
    const Json* value = Find(object, key);
    if (value == nullptr) {
      Fail(Sub(path, key), "missing");
    }
    return *value;
  }

  float Number(const Json& value, const std::string& field) const {
    if (!value.is_number()) {
      Fail(field, "expected a number");
    }
    const double v = value.get<double>();
    if (!(std::abs(v) <= kMaxMagnitude)) {
      Fail(field, "must lie within -" + std::to_string(static_cast<int>(kMaxMagnitude)) + " and " +
                      std::to_string(static_cast<int>(kMaxMagnitude)));
    }
    return static_cast<float>(v);
  }

  // A number at `key`; `fallback` when it is absent (required when there is none).
  float Number(const Json& object, std::string_view key, const std::string& path,
               std::optional<float> fallback = std::nullopt) const {
    const Json* value = Find(object, key);
    if (value == nullptr) {
      if (!fallback) {
        Fail(Sub(path, key), "missing");
      }
      return *fallback;
    }
    return Number(*value, Sub(path, key));
  }

  float Positive(const Json& object, std::string_view key, const std::string& path,
                 std::optional<float> fallback = std::nullopt) const {
    const float v = Number(object, key, path, fallback);
    if (!(v > 0)) {
      Fail(Sub(path, key), "must be greater than 0");
    }
    return v;
  }

  float NonNegative(const Json& object, std::string_view key, const std::string& path, float fallback) const {
    const float v = Number(object, key, path, fallback);
    if (v < 0) {
      Fail(Sub(path, key), "must not be negative");
    }
    return v;
  }

  int Integer(const Json& value, const std::string& field, int min, int max) const {
    if (!value.is_number_integer()) {
      Fail(field, "expected a whole number");
    }
    const auto v = value.get<long long>();
    if (v < min || v > max) {
      Fail(field, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    }
    return static_cast<int>(v);
  }

  int Integer(const Json& object, std::string_view key, const std::string& path, int min, int max,
              std::optional<int> fallback = std::nullopt) const {
    const Json* value = Find(object, key);
    if (value == nullptr) {
      if (!fallback) {
        Fail(Sub(path, key), "missing");
      }
      return *fallback;
    }
    return Integer(*value, Sub(path, key), min, max);
  }

  Vec2 Point(const Json& value, const std::string& field) const {
    if (!value.is_array() || value.size() != 2) {
      Fail(field, "expected [x, y]");
    }
    return {Number(value[0], Index(field, 0)), Number(value[1], Index(field, 1))};
  }

  Vec2 Point(const Json& object, std::string_view key, const std::string& path,
             std::optional<Vec2> fallback = std::nullopt) const {
    const Json* value = Find(object, key);
    if (value == nullptr) {
      if (!fallback) {
        Fail(Sub(path, key), "missing");
      }
      return *fallback;
    }
    return Point(*value, Sub(path, key));
  }

  Color ColorOf(const Json& object, std::string_view key, const std::string& path, Color fallback) const {
    const Json* value = Find(object, key);
    if (value == nullptr) {
      return fallback;
    }
    const std::string field = Sub(path, key);
    float c[4] = {1, 1, 1, 1};
    if (value->is_number()) {
      c[0] = c[1] = c[2] = Number(*value, field);
    } else if (value->is_array() && (value->size() == 3 || value->size() == 4)) {
      for (std::size_t i = 0; i < value->size(); ++i) {
        c[i] = Number((*value)[i], Index(field, i));
      }
    } else {
      Fail(field, "expected a gray level, [r, g, b] or [r, g, b, a]");
    }
    if (std::any_of(std::begin(c), std::end(c), [](float v) { return v < 0 || v > 1; })) {
      Fail(field, "colour components must be from 0 to 1");
    }
    return {c[0], c[1], c[2], c[3]};
  }

  bool Flag(const Json& object, std::string_view key, const std::string& path, bool fallback) const {
    const Json* value = Find(object, key);
    if (value == nullptr) {
      return fallback;
    }
    if (!value->is_boolean()) {
      Fail(Sub(path, key), "expected true or false");
    }
    return value->get<bool>();
  }

  // One of `names` (its index); `fallback` when absent.
  std::size_t Choice(const Json& object, std::string_view key, const std::string& path,
                     std::span<const std::string_view> names, std::optional<std::size_t> fallback) const {
    const Json* value = Find(object, key);
    if (value == nullptr) {
      if (!fallback) {
        Fail(Sub(path, key), "missing");
      }
      return *fallback;
    }
    if (value->is_string()) {
      const auto it = std::find(names.begin(), names.end(), value->get<std::string>());
      if (it != names.end()) {
        return static_cast<std::size_t>(it - names.begin());
      }
    }
    std::string expected = "expected one of";
    for (std::string_view name : names) {
      expected += " \"";
      expected += name;
      expected += '"';
    }
    Fail(Sub(path, key), expected);
  }

 private:
  const std::string& file_;
  std::string shape_;
};

ArtPrimitive Star(Vec2 center, int tips, float outer, float inner, float angle, float rounding) {
  PolygonSdf polygon{{}, rounding};
  for (int k = 0; k < 2 * tips; ++k) {
    const float r = k % 2 == 0 ? outer : inner;
    polygon.points.push_back(center + Rotate({r, 0}, angle + 180.0f * static_cast<float>(k) / tips));
  }
  return polygon;
}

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
  Random random(static_cast<std::uint64_t>(seed) + 1);
  BlobSdf blob;
  blob.smooth = radius * 0.22f;
  const auto direction = [&](float turns) { return Rotate({1, 0}, turns * 360.0f); };
  blob.discs.push_back({center, radius * 0.7f});
  for (int i = 0; i < lobes; ++i) {
    const Vec2 dir =
        direction((static_cast<float>(i) + random.Range(-0.4f, 0.4f)) / static_cast<float>(lobes));
    blob.discs.push_back(
        {center + dir * (radius * random.Range(0.55f, 0.85f)), radius * random.Range(0.16f, 0.34f)});
  }
  for (int i = 0; i < streaks; ++i) {
    const Vec2 dir = direction(random.Range(0.0f, 1.0f));
    const float width = radius * random.Range(0.09f, 0.16f);
    const Vec2 end = center + dir * (radius * random.Range(1.2f, 1.62f));
    blob.streaks.push_back({center + dir * (radius * 0.6f), end, width});
    blob.discs.push_back({end, width * random.Range(0.7f, 0.95f)});
  }
  for (int i = 0; i < droplets; ++i) {
    const Vec2 dir = direction(random.Range(0.0f, 1.0f));
    blob.discs.push_back(
        {center + dir * (radius * random.Range(1.25f, 1.7f)), radius * random.Range(0.04f, 0.11f)});
  }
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

constexpr std::string_view kPartTypes[] = {"circle",  "ring", "box",   "segment", "arc",
                                           "polygon", "star", "cross", "arrow",   "splat"};
constexpr std::string_view kOps[] = {"union", "subtract", "intersect"};
constexpr std::string_view kDirections[] = {"right", "up", "left", "down"};
constexpr std::string_view kPatternTypes[] = {"stripes", "dots", "checker"};
constexpr std::string_view kStripeDirections[] = {"diagonal", "antidiagonal", "horizontal", "vertical"};

ArtPrimitive ReadPrimitive(const ShapeReader& r, const Json& part, const std::string& path) {
  const std::size_t type = r.Choice(part, "type", path, kPartTypes, std::nullopt);
  const auto keys = [&](std::initializer_list<std::string_view> own) {
    for (const auto& [key, value] : part.items()) {
      if (key != "type" && key != "op" && key != "smooth" &&
          std::find(own.begin(), own.end(), key) == own.end()) {
        r.Fail(Sub(path, key), "unknown field for a " + std::string(kPartTypes[type]));
      }
    }
  };
  const auto center = [&] { return r.Point(part, "center", path, Vec2{}); };
  switch (type) {
    case 0:
      keys({"center", "radius"});
      return CircleSdf{center(), r.Positive(part, "radius", path)};
    case 1: {
      keys({"center", "radius", "width"});
      const RingSdf ring{center(), r.Positive(part, "radius", path), r.Positive(part, "width", path)};
      if (ring.width > ring.radius) {
        r.Fail(Sub(path, "width"), "must not exceed the radius");
      }
      return ring;
    }
    case 2: {
      keys({"center", "size", "corner", "angle"});
      const Vec2 size = r.Point(part, "size", path);
      if (!(size.x > 0 && size.y > 0)) {
        r.Fail(Sub(path, "size"), "must be greater than 0");
      }
      const float corner = r.NonNegative(part, "corner", path, 0);
      if (corner > std::min(size.x, size.y) / 2) {
        r.Fail(Sub(path, "corner"), "must not exceed half the box's smaller side");
      }
      return BoxSdf{center(), size * 0.5f, corner, Turn::Degrees(r.Number(part, "angle", path, 0.0f))};
    }
    case 3:
      keys({"from", "to", "width"});
      return SegmentSdf{r.Point(part, "from", path), r.Point(part, "to", path),
                        r.Positive(part, "width", path)};
    case 4: {
      keys({"center", "radius", "width", "from", "to"});
      const float from = r.Number(part, "from", path), to = r.Number(part, "to", path);
      if (!(to > from && to - from <= 360)) {
        r.Fail(Sub(path, "to"), "must lie after \"from\" by at most 360 degrees");
      }
      return ArcSdf{center(), r.Positive(part, "radius", path), r.Positive(part, "width", path),
                    Turn::Degrees((from + to) / 2 - 90), Turn::Degrees((to - from) / 2)};
    }
    case 5: {
      keys({"points", "rounding"});
      const Json& points = r.Required(part, "points", path);
      const std::string field = Sub(path, "points");
      if (!points.is_array() || points.size() < 3) {
        r.Fail(field, "expected at least 3 points");
      }
      PolygonSdf polygon{{}, r.NonNegative(part, "rounding", path, 0)};
      for (std::size_t i = 0; i < points.size(); ++i) {
        polygon.points.push_back(r.Point(points[i], Index(field, i)));
        if (i > 0 && polygon.points[i] == polygon.points[i - 1]) {
          r.Fail(Index(field, i), "repeats the point before it");
        }
      }
      return polygon;
    }
    case 6: {
      keys({"center", "points", "outer", "inner", "angle", "rounding"});
      const float outer = r.Positive(part, "outer", path), inner = r.Positive(part, "inner", path);
      if (inner >= outer) {
        r.Fail(Sub(path, "inner"), "must be less than \"outer\"");
      }
      return Star(center(), r.Integer(part, "points", path, 3, kMaxCount), outer, inner,
                  r.Number(part, "angle", path, 90.0f), r.NonNegative(part, "rounding", path, 0));
    }
    case 7: {
      keys({"center", "arm", "width", "corner", "angle"});
      const CrossSdf cross{center(), r.Positive(part, "arm", path), r.Positive(part, "width", path),
                           r.NonNegative(part, "corner", path, 0),
                           Turn::Degrees(r.Number(part, "angle", path, 45.0f))};
      if (cross.corner > cross.width / 2) {
        r.Fail(Sub(path, "corner"), "must not exceed half the width");
      }
      return cross;
    }
    case 8: {
      keys({"center", "length", "width", "head", "headWidth", "direction", "rounding"});
      const float length = r.Positive(part, "length", path), width = r.Positive(part, "width", path);
      const float head = r.Positive(part, "head", path), headWidth = r.Positive(part, "headWidth", path);
      if (head >= length) {
        r.Fail(Sub(path, "head"), "must be shorter than the arrow's length");
      }
      if (headWidth <= width) {
        r.Fail(Sub(path, "headWidth"), "must be wider than the shaft");
      }
      const std::size_t direction = r.Choice(part, "direction", path, kDirections, 0);
      return Arrow(center(), length, width, head, headWidth, 90.0f * static_cast<float>(direction),
                   r.NonNegative(part, "rounding", path, 0));
    }
    default:
      keys({"center", "radius", "lobes", "streaks", "droplets", "seed"});
      return Splat(center(), r.Positive(part, "radius", path), r.Integer(part, "lobes", path, 0, kMaxCount),
                   r.Integer(part, "streaks", path, 0, kMaxCount, 0),
                   r.Integer(part, "droplets", path, 0, kMaxCount, 0),
                   r.Integer(part, "seed", path, 0, 1 << 30));
  }
}

ArtPattern ReadPattern(const ShapeReader& r, const Json& json, const std::string& path, float pixel) {
  r.Object(json, path);
  ArtPattern pattern;
  pattern.type = static_cast<ArtPatternType>(1 + r.Choice(json, "type", path, kPatternTypes, std::nullopt));
  pattern.period = r.Positive(json, "period", path);
  if (pattern.period < pixel) {
    r.Fail(Sub(path, "period"), "must be at least one pixel");
  }
  pattern.color = r.ColorOf(json, "color", path, Color{0.2f, 0.2f, 0.2f, 1});
  switch (pattern.type) {
    case ArtPatternType::Stripes:
      r.CheckKeys(json, {"type", "period", "color", "direction", "width"}, path);
      pattern.direction =
          static_cast<ArtStripeDirection>(r.Choice(json, "direction", path, kStripeDirections, 0));
      pattern.size = r.Positive(json, "width", path);
      if (pattern.size >= pattern.period) {
        r.Fail(Sub(path, "width"), "must be less than the period");
      }
      break;
    case ArtPatternType::Dots:
      r.CheckKeys(json, {"type", "period", "color", "radius"}, path);
      pattern.size = r.Positive(json, "radius", path);
      if (pattern.size >= pattern.period / 2) {
        r.Fail(Sub(path, "radius"), "must be less than half the period");
      }
      break;
    default:
      r.CheckKeys(json, {"type", "period", "color"}, path);
      break;
  }
  return pattern;
}

ArtOutline ReadOutline(const ShapeReader& r, const Json& json, const std::string& path, float pixel) {
  r.Object(json, path);
  r.CheckKeys(json, {"width", "color", "dash"}, path);
  ArtOutline outline;
  outline.width = r.Positive(json, "width", path);
  outline.color = r.ColorOf(json, "color", path, outline.color);
  if (const Json* dash = r.Find(json, "dash")) {
    const std::string dashPath = Sub(path, "dash");
    r.Object(*dash, dashPath);
    r.CheckKeys(*dash, {"period", "duty"}, dashPath);
    outline.dash.period = r.Positive(*dash, "period", dashPath);
    if (outline.dash.period < pixel) {
      r.Fail(Sub(dashPath, "period"), "must be at least one pixel");
    }
    outline.dash.duty = r.Positive(*dash, "duty", dashPath, 0.5f);
    if (outline.dash.duty >= 1) {
      r.Fail(Sub(dashPath, "duty"), "must be less than 1");
    }
  }
  return outline;
}

// `pixel` is the size of one pixel in design units: repeats shorter than that cannot be drawn.
ArtLayer ReadLayer(const ShapeReader& r, const Json& json, const std::string& path, float pixel) {
  r.Object(json, path);
  r.CheckKeys(json, {"parts", "color", "softness", "fill", "erase", "pattern", "outline"}, path);
  ArtLayer layer;
  const Json& parts = r.Required(json, "parts", path);
  const std::string partsPath = Sub(path, "parts");
  if (!parts.is_array() || parts.empty()) {
    r.Fail(partsPath, "expected a list of at least one part");
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string partPath = Index(partsPath, i);
    r.Object(parts[i], partPath);
    ArtPart part;
    part.op = static_cast<ArtOp>(r.Choice(parts[i], "op", partPath, kOps, 0));
    part.smooth = r.NonNegative(parts[i], "smooth", partPath, 0);
    if (part.smooth > 0 && part.op != ArtOp::Union) {
      r.Fail(Sub(partPath, "smooth"), "only a union can be smooth");
    }
    part.primitive = ReadPrimitive(r, parts[i], partPath);
    layer.parts.push_back(std::move(part));
  }
  if (layer.parts[0].op != ArtOp::Union) {
    r.Fail(Sub(Index(partsPath, 0), "op"), "the first part must be a union");
  }
  layer.color = r.ColorOf(json, "color", path, Color{});
  layer.softness = r.NonNegative(json, "softness", path, 0);
  layer.isFilled = r.Flag(json, "fill", path, true);
  layer.isErase = r.Flag(json, "erase", path, false);
  if (const Json* pattern = r.Find(json, "pattern")) {
    layer.pattern = ReadPattern(r, *pattern, Sub(path, "pattern"), pixel);
  }
  if (const Json* outline = r.Find(json, "outline")) {
    layer.outline = ReadOutline(r, *outline, Sub(path, "outline"), pixel);
  }
  if (!layer.isFilled && (layer.outline.width == 0 || layer.pattern.type != ArtPatternType::None)) {
    r.Fail(Sub(path, "fill"), "a layer without fill takes an outline and no pattern");
  }
  if (layer.isErase && (layer.outline.width > 0 || layer.pattern.type != ArtPatternType::None)) {
    r.Fail(Sub(path, "erase"), "an erasing layer takes no outline or pattern");
  }
  return layer;
}

ArtShapeDef ReadShape(ShapeReader& r, const Json& json) {
  r.Object(json, {});
  r.CheckKeys(json, {"name", "size", "sliceBorder", "layers"}, {});
  ArtShapeDef shape;
  const Json& name = r.Required(json, "name", {});
  if (!name.is_string() || name.get<std::string>().empty()) {
    r.Fail("name", "expected a name");
  }
  shape.name = name.get<std::string>();
  r.Rename(shape.name);

  const Json& size = r.Required(json, "size", {});
  if (!size.is_array() || size.size() != 2) {
    r.Fail("size", "expected [width, height] in pixels");
  }
  shape.width = r.Integer(size[0], "size[0]", 1, kMaxPixels);
  shape.height = r.Integer(size[1], "size[1]", 1, kMaxPixels);

  if (const Json* border = r.Find(json, "sliceBorder")) {
    if (!border->is_array() || border->size() != 4) {
      r.Fail("sliceBorder", "expected [left, bottom, right, top] in pixels");
    }
    for (std::size_t i = 0; i < 4; ++i) {
      shape.sliceBorder[i] = r.Integer((*border)[i], Index("sliceBorder", i), 0, kMaxPixels);
    }
    if (shape.sliceBorder[0] + shape.sliceBorder[2] >= shape.width) {
      r.Fail("sliceBorder", "left and right borders leave no middle");
    }
    if (shape.sliceBorder[1] + shape.sliceBorder[3] >= shape.height) {
      r.Fail("sliceBorder", "bottom and top borders leave no middle");
    }
  }

  const Json& layers = r.Required(json, "layers", {});
  if (!layers.is_array() || layers.empty()) {
    r.Fail("layers", "expected a list of at least one layer");
  }
  for (std::size_t i = 0; i < layers.size(); ++i) {
    shape.layers.push_back(
        ReadLayer(r, layers[i], Index("layers", i), ArtPixelSize(shape.width, shape.height)));
  }
  return shape;
}

}  // namespace

std::vector<ArtShapeDef> ReadArtShapes(const Json& json, const std::string& file) {
  ShapeReader r(file, {});
  if (!json.is_object()) {
    r.Fail({}, R"(expected {"shapes": [SHAPE, ...]})");
  }
  r.CheckKeys(json, {"shapes"}, {});
  const Json& shapes = r.Required(json, "shapes", {});
  if (!shapes.is_array()) {
    r.Fail("shapes", "expected a list of shapes");
  }
  std::vector<ArtShapeDef> defs;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    ShapeReader shapeReader(file, Index("shapes", i));
    defs.push_back(ReadShape(shapeReader, shapes[i]));
  }
  return defs;
}

}  // namespace ink
