#include "platform/render/art_raster.hpp"

#include <algorithm>
#include <cmath>

namespace ink {
namespace {

// A premultiplied colour: what the layers are blended in, since blending is linear there.
struct Paint {
  float r = 0, g = 0, b = 0, a = 0;

  static Paint Of(Color c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }
  friend Paint operator*(Paint p, float s) { return {p.r * s, p.g * s, p.b * s, p.a * s}; }
  friend Paint operator+(Paint p, Paint q) { return {p.r + q.r, p.g + q.g, p.b + q.b, p.a + q.a}; }
  static Paint Lerp(Paint p, Paint q, float t) { return p * (1 - t) + q * t; }
};

// v modulo period, in [0, period). Design coordinates are small, so truncating to an int is safe
// (and much cheaper than fmod, which patterns call several times per pixel).
float Wrap(float v, float period) {
  const float r = v - period * static_cast<float>(static_cast<int>(v / period));
  return r < 0 ? r + period : r;
}

// One shape's layer, ready for per-pixel evaluation.
class LayerField {
 public:
  LayerField(const ArtLayer& layer, float pixel) : layer_(layer), pixel_(pixel) {
    bool hasUnion = false;
    float fillet = 0;  // a smooth union reaches up to a quarter of its smoothing past its parts
    for (const ArtPart& part : layer.parts) {
      fillet = std::max(fillet, part.smooth / 4);
      const Rect box = std::visit([](const auto& s) { return s.Bounds(); }, part.primitive);
      bounds_.push_back(box);
      if (part.op == ArtOp::Union) {
        reach_ = hasUnion ? Rect{{std::min(reach_.min.x, box.min.x), std::min(reach_.min.y, box.min.y)},
                                 {std::max(reach_.max.x, box.max.x), std::max(reach_.max.y, box.max.y)}}
                          : box;
        hasUnion = true;
      }
    }
    reach_ = Grown(reach_, fillet + pixel);
  }

  // The box outside which the layer changes nothing (design units).
  const Rect& Reach() const { return reach_; }

  // The combined signed distance. A part whose box lies too far away to change the result is not
  // evaluated: its distance is at least the distance to its box (compared squared, to spare the root).
  float Distance(Vec2 p) const {
    float d = INFINITY;
    for (std::size_t i = 0; i < layer_.parts.size(); ++i) {
      const ArtPart& part = layer_.parts[i];
      switch (part.op) {
        case ArtOp::Union:
          if (IsWithin(bounds_[i], p, d + part.smooth)) {
            d = SmoothMin(d, Evaluate(part, p), part.smooth);
          }
          break;
        case ArtOp::Subtract:
          if (IsWithin(bounds_[i], p, -d)) {
            d = std::max(d, -Evaluate(part, p));
          }
          break;
        case ArtOp::Intersect:
          d = std::max(d, Evaluate(part, p));
          break;
      }
    }
    return d;
  }

  // Coverage of a signed distance: a smoothstep over one pixel, widened inward by `softness`.
  float Coverage(float d, float softness = 0) const {
    const float t = std::clamp((0.5f * pixel_ - d) / (softness + pixel_), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
  }

  // Signed distance to the nearest pattern mark.
  float PatternDistance(Vec2 p) const {
    const ArtPattern& pattern = layer_.pattern;
    const float period = pattern.period;
    switch (pattern.type) {
      case ArtPatternType::Stripes: {
        constexpr float kDiagonal = 0.70710678f;  // axis distance to perpendicular distance
        float u = 0, scale = kDiagonal;
        switch (pattern.direction) {
          case ArtStripeDirection::Diagonal:
            u = p.x - p.y;
            break;
          case ArtStripeDirection::Antidiagonal:
            u = p.x + p.y;
            break;
          case ArtStripeDirection::Horizontal:
            u = p.y, scale = 1;
            break;
          case ArtStripeDirection::Vertical:
            u = p.x, scale = 1;
            break;
        }
        return (std::abs(Wrap(u, period) - period / 2) - pattern.size / 2) * scale;
      }
      case ArtPatternType::Dots:
        return Vec2{Wrap(p.x, period) - period / 2, Wrap(p.y, period) - period / 2}.Length() - pattern.size;
      case ArtPatternType::Checker: {
        const float wx = Wrap(p.x, 2 * period), wy = Wrap(p.y, 2 * period);
        const bool isMark = (wx < period) != (wy < period);
        const float ex = std::min(Wrap(p.x, period), period - Wrap(p.x, period));
        const float ey = std::min(Wrap(p.y, period), period - Wrap(p.y, period));
        return isMark ? -std::min(ex, ey) : std::min(ex, ey);
      }
      case ArtPatternType::None:
        break;
    }
    return INFINITY;
  }

  // Signed distance to the nearest dash of the outline at `p` whose shape distance is `d`. Dashes
  // repeat along x on edges that face up or down and along y on edges that face sideways, one dash
  // centred on each axis.
  float DashDistance(Vec2 p, float d) const {
    const ArtDash& dash = layer_.outline.dash;
    const float gx = Distance({p.x + pixel_ / 2, p.y}) - d, gy = Distance({p.x, p.y + pixel_ / 2}) - d;
    const float along = std::abs(gx) > std::abs(gy) ? p.y : p.x;
    const float on = dash.period * dash.duty;
    const float u = Wrap(along + on / 2, dash.period);
    return u < on ? -std::min(u, on - u) : std::min(u - on, dash.period - u);
  }

 private:
  // Whether `p` lies nearer than `reach` to the box (`reach` may be infinite).
  static bool IsWithin(const Rect& box, Vec2 p, float reach) {
    if (reach <= 0) {
      return false;
    }
    const float dx = std::max({box.min.x - p.x, 0.0f, p.x - box.max.x});
    const float dy = std::max({box.min.y - p.y, 0.0f, p.y - box.max.y});
    return dx * dx + dy * dy < reach * reach;
  }

  static float Evaluate(const ArtPart& part, Vec2 p) {
    return std::visit([p](const auto& s) { return s.Distance(p); }, part.primitive);
  }

  const ArtLayer& layer_;
  float pixel_;
  std::vector<Rect> bounds_;
  Rect reach_;
};

// Paints one layer into rows of the picture.
class LayerPainter {
 public:
  LayerPainter(const ArtLayer& layer, int width, int height, float pixel)
      : layer_(layer),
        field_(layer, pixel),
        pixel_(pixel),
        halfW_(0.5f * static_cast<float>(width)),
        halfH_(0.5f * static_cast<float>(height)),
        fill_(layer.isErase ? Paint{0, 0, 0, 1} : Paint::Of(layer.color)),
        pattern_(Paint::Of(layer.pattern.color)),
        outline_(Paint::Of(layer.outline.color)),
        hasPattern_(layer.pattern.type != ArtPatternType::None),
        hasDash_(layer.outline.dash.period > 0),
        band_(layer.outline.width),
        outside_(0.5f * pixel),
        inside_(0.5f * pixel + layer.softness + layer.outline.width),
        hollow_(layer.isFilled ? INFINITY : layer.outline.width + 0.5f * pixel) {
    const Rect& reach = field_.Reach();
    x0_ = std::max(0, static_cast<int>(std::floor(reach.min.x / pixel + halfW_)));
    x1_ = std::min(width, static_cast<int>(std::ceil(reach.max.x / pixel + halfW_)));
    y0_ = std::max(0, static_cast<int>(std::floor(halfH_ - reach.max.y / pixel)));
    y1_ = std::min(height, static_cast<int>(std::ceil(halfH_ - reach.min.y / pixel)));
  }

  void PaintRow(int y, Paint* row) const {
    if (y < y0_ || y >= y1_) {
      return;
    }
    const float py = (halfH_ - static_cast<float>(y) - 0.5f) * pixel_;
    for (int x = x0_; x < x1_;) {
      const Vec2 p = At(x, py);
      const float d = field_.Distance(p);
      // Each pixel moved brings the edge at most one pixel nearer, so a pixel at distance d from
      // the reach of the edge starts a run of d / pixel more pixels that the edge cannot touch.
      if (d >= outside_) {
        x += 1 + static_cast<int>((d - outside_) / pixel_);
      } else if (d <= -hollow_) {
        x += 1 + static_cast<int>((-hollow_ - d) / pixel_);
      } else if (layer_.isFilled && d <= -inside_) {
        // Fully covered, away from the outline: the fill, or the pattern over it.
        const int end = std::min(x1_, x + 1 + static_cast<int>((-inside_ - d) / pixel_));
        if (hasPattern_) {
          for (; x < end; ++x) {
            Blend(row[x], Patterned(At(x, py)));
          }
        } else if (layer_.isErase) {
          std::fill(row + x, row + end, Paint{});
          x = end;
        } else {
          const float keep = 1 - fill_.a;
          for (; x < end; ++x) {
            row[x] = fill_ + row[x] * keep;
          }
        }
      } else {
        Blend(row[x], Edge(p, d));
        ++x;
      }
    }
  }

 private:
  Vec2 At(int x, float py) const { return {(static_cast<float>(x) + 0.5f - halfW_) * pixel_, py}; }

  Paint Patterned(Vec2 p) const {
    return Paint::Lerp(fill_, pattern_, field_.Coverage(field_.PatternDistance(p)));
  }

  // A pixel near the edge or within the outline.
  Paint Edge(Vec2 p, float d) const {
    if (!layer_.isFilled) {
      float stroke = std::abs(d + band_ / 2) - band_ / 2;
      if (hasDash_) {
        stroke = std::max(stroke, field_.DashDistance(p, d));
      }
      return outline_ * field_.Coverage(stroke);
    }
    Paint color = hasPattern_ ? Patterned(p) : fill_;
    if (band_ > 0) {
      float inner = -d - band_;  // distance to the outline band's inner edge, negative within the band
      if (hasDash_ && inner < outside_) {
        inner = std::max(inner, field_.DashDistance(p, d));
      }
      color = Paint::Lerp(color, outline_, field_.Coverage(inner));
    }
    return color * field_.Coverage(d, layer_.softness);
  }

  void Blend(Paint& to, Paint src) const {
    if (layer_.isErase) {
      to = to * (1 - src.a);
    } else {
      to = src + to * (1 - src.a);
    }
  }

  const ArtLayer& layer_;
  LayerField field_;
  float pixel_, halfW_, halfH_;
  Paint fill_, pattern_, outline_;  // an erasing layer's fill is opaque black: only its coverage counts
  bool hasPattern_, hasDash_;
  float band_;
  float outside_;  // beyond this distance the layer paints nothing
  float inside_;   // deeper inside than this a filled layer paints its fill (or pattern) at full coverage
  float hollow_;   // deeper inside than this a layer that paints only its outline paints nothing
  int x0_ = 0, x1_ = 0, y0_ = 0, y1_ = 0;  // the pixels the layer can reach
};

std::uint8_t Byte(float v) {
  return static_cast<std::uint8_t>(std::min(v, 1.0f) * 255.0f + 0.5f);
}

// Gives each transparent pixel next to painted ones (left, right, above, below) their mean colour,
// so that filtering between the two (straight alpha) does not pull a dark fringe into the edge.
void BleedIntoTransparent(ArtImage& image) {
  const int w = image.width, h = image.height;
  std::uint8_t* px = image.rgba.data();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* out = px + (static_cast<std::size_t>(y) * w + x) * 4;
      if (out[3] != 0) {
        continue;
      }
      int sum[3] = {0, 0, 0}, n = 0;
      const auto take = [&](const std::uint8_t* q) {
        if (q[3] > 0) {
          sum[0] += q[0], sum[1] += q[1], sum[2] += q[2], ++n;
        }
      };
      if (x > 0)
        take(out - 4);
      if (x + 1 < w)
        take(out + 4);
      if (y > 0)
        take(out - static_cast<std::ptrdiff_t>(w) * 4);
      if (y + 1 < h)
        take(out + static_cast<std::ptrdiff_t>(w) * 4);
      if (n > 0) {
        out[0] = static_cast<std::uint8_t>(sum[0] / n);
        out[1] = static_cast<std::uint8_t>(sum[1] / n);
        out[2] = static_cast<std::uint8_t>(sum[2] / n);
      }
    }
  }
}

}  // namespace

ArtImage RasteriseArt(const ArtShapeDef& shape) {
  const int width = shape.width, height = shape.height;
  const float pixel = ArtPixelSize(width, height);
  std::vector<LayerPainter> painters;
  painters.reserve(shape.layers.size());
  for (const ArtLayer& layer : shape.layers) {
    painters.emplace_back(layer, width, height, pixel);
  }

  // Row by row, so the premultiplied working colours stay in one small buffer.
  ArtImage image{
      shape.name, width, height,
      std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4),
      shape.sliceBorder};
  std::vector<Paint> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    std::fill(row.begin(), row.end(), Paint{});
    for (const LayerPainter& painter : painters) {
      painter.PaintRow(y, row.data());
    }
    std::uint8_t* out = &image.rgba[static_cast<std::size_t>(y) * width * 4];
    for (const Paint& p : row) {
      if (p.a >= 1) {
        out[0] = Byte(p.r), out[1] = Byte(p.g), out[2] = Byte(p.b), out[3] = 255;
      } else if (p.a > 0) {
        const float straight = 1 / p.a;
        out[0] = Byte(p.r * straight), out[1] = Byte(p.g * straight), out[2] = Byte(p.b * straight);
        out[3] = Byte(p.a);
      }
      out += 4;
    }
  }
  BleedIntoTransparent(image);
  return image;
}

}  // namespace ink
