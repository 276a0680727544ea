#pragma once

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "platform/base/rect.hpp"
#include "platform/base/vec.hpp"

// Signed distances of the primitives that procedural art is built from. Coordinates are design
// units (see art_shape.hpp): the distance is negative inside, zero on the edge, positive outside,
// and changes by at most the distance moved (the rasteriser relies on that to skip empty runs).
// Each primitive also gives the box that holds its inside, which lets the rasteriser leave out
// primitives that cannot change a pixel.

namespace ink {

inline float Dot(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}

inline Rect Grown(const Rect& r, float by) {
  return {r.min - Vec2{by, by}, r.max + Vec2{by, by}};
}

// A sine and cosine pair for turning points into a primitive's own frame.
struct Turn {
  float cos = 1, sin = 0;

  static Turn Degrees(float degrees) {
    const float r = degrees * kDegToRad;
    return {std::cos(r), std::sin(r)};
  }
  // The point turned clockwise by the angle: world to the primitive's frame.
  Vec2 Undo(Vec2 v) const { return {v.x * cos + v.y * sin, -v.x * sin + v.y * cos}; }
};

struct CircleSdf {
  Vec2 center;
  float radius = 0;

  float Distance(Vec2 p) const { return (p - center).Length() - radius; }
  Rect Bounds() const { return Grown({center, center}, radius); }
};

// The band between `radius - width` and `radius`.
struct RingSdf {
  Vec2 center;
  float radius = 0, width = 0;

  float Distance(Vec2 p) const { return std::abs((p - center).Length() - (radius - width / 2)) - width / 2; }
  Rect Bounds() const { return Grown({center, center}, radius); }
};

// A box of half size `half`, its corners rounded by `corner` (within the half size), turned about its centre.
struct BoxSdf {
  Vec2 center, half;
  float corner = 0;
  Turn turn;

  float Distance(Vec2 p) const {
    const Vec2 local = turn.Undo(p - center);
    const float qx = std::abs(local.x) - half.x + corner, qy = std::abs(local.y) - half.y + corner;
    const Vec2 out{std::max(qx, 0.0f), std::max(qy, 0.0f)};
    return out.Length() + std::min(std::max(qx, qy), 0.0f) - corner;
  }
  Rect Bounds() const {
    const float ex = std::abs(turn.cos) * half.x + std::abs(turn.sin) * half.y;
    const float ey = std::abs(turn.sin) * half.x + std::abs(turn.cos) * half.y;
    return {center - Vec2{ex, ey}, center + Vec2{ex, ey}};
  }
};

// A stroke from `from` to `to`, `width` thick, with round caps.
struct SegmentSdf {
  Vec2 from, to;
  float width = 0;

  float Distance(Vec2 p) const {
    const Vec2 pa = p - from, ba = to - from;
    const float len2 = Dot(ba, ba);
    const float h = len2 > 0 ? std::clamp(Dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    return (pa - ba * h).Length() - width / 2;
  }
  Rect Bounds() const {
    return Grown(
        {{std::min(from.x, to.x), std::min(from.y, to.y)}, {std::max(from.x, to.x), std::max(from.y, to.y)}},
        width / 2);
  }
};

// A stroke along a circle of `radius` about `center`, `width` thick with round caps, whose middle
// lies at `turn` (the angle of its middle) and which spans `aperture` (sine, cosine of half its sweep).
struct ArcSdf {
  Vec2 center;
  float radius = 0, width = 0;
  Turn turn;      // turns the arc's middle onto +y
  Turn aperture;  // cos, sin of half the sweep

  float Distance(Vec2 p) const {
    Vec2 q = turn.Undo(p - center);
    q.x = std::abs(q.x);
    const Vec2 end{aperture.sin * radius, aperture.cos * radius};
    const float d =
        aperture.cos * q.x > aperture.sin * q.y ? (q - end).Length() : std::abs(q.Length() - radius);
    return d - width / 2;
  }
  // The whole circle's box: loose for short arcs, but a bound.
  Rect Bounds() const { return Grown({center, center}, radius + width / 2); }
};

// Any simple polygon (convex or not, either winding), grown by `rounding` for round corners.
struct PolygonSdf {
  std::vector<Vec2> points;
  float rounding = 0;

  float Distance(Vec2 p) const {
    float best = Dot(p - points[0], p - points[0]);
    bool isInside = false;
    for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const Vec2 e = points[j] - points[i], w = p - points[i];
      const Vec2 b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
      best = std::min(best, Dot(b, b));
      const bool above = p.y >= points[i].y, below = p.y<points[j].y, left = e.x * w.y> e.y * w.x;
      if (above == below && below == left) {
        isInside = !isInside;
      }
    }
    return (isInside ? -std::sqrt(best) : std::sqrt(best)) - rounding;
  }
  Rect Bounds() const {
    Rect r{points[0], points[0]};
    for (const Vec2& v : points) {
      r.min = {std::min(r.min.x, v.x), std::min(r.min.y, v.y)};
      r.max = {std::max(r.max.x, v.x), std::max(r.max.y, v.y)};
    }
    return Grown(r, rounding);
  }
};

// A plus of two bars through `center`, each `2 * arm` long and `width` thick, turned by `turn`
// (45 degrees makes the cross an X).
struct CrossSdf {
  Vec2 center;
  float arm = 0, width = 0, corner = 0;
  Turn turn;

  float Distance(Vec2 p) const {
    const BoxSdf along{{}, {arm, width / 2}, corner, {}};
    const BoxSdf across{{}, {width / 2, arm}, corner, {}};
    const Vec2 local = turn.Undo(p - center);
    return std::min(along.Distance(local), across.Distance(local));
  }
  Rect Bounds() const { return BoxSdf{center, {arm, arm}, 0, turn}.Bounds(); }
};

// Polynomial smooth minimum: equals std::min where a and b differ by `k` or more, and blends the
// two shapes with a fillet of about `k` where they are closer.
inline float SmoothMin(float a, float b, float k) {
  if (k <= 0) {
    return std::min(a, b);
  }
  const float h = std::max(k - std::abs(a - b), 0.0f) / k;
  return std::min(a, b) - h * h * k / 4;
}

// A paint blob: discs and strokes melted together with fillets of `smooth`.
struct BlobSdf {
  std::vector<CircleSdf> discs;
  std::vector<SegmentSdf> streaks;
  float smooth = 0;
  Rect bounds;

  float Distance(Vec2 p) const {
    float d = INFINITY;
    for (const CircleSdf& c : discs) {
      // A disc changes the result only where its distance is below d + smooth; the square root is
      // left out for the many discs that are too far away.
      const Vec2 q = p - c.center;
      const float reach = d + smooth + c.radius;
      if (reach <= 0 || Dot(q, q) >= reach * reach) {
        continue;
      }
      d = SmoothMin(d, q.Length() - c.radius, smooth);
    }
    for (const SegmentSdf& s : streaks) {
      d = SmoothMin(d, s.Distance(p), smooth);
    }
    return d;
  }
  Rect Bounds() const { return bounds; }
};

using ArtPrimitive =
    std::variant<CircleSdf, RingSdf, BoxSdf, SegmentSdf, ArcSdf, PolygonSdf, CrossSdf, BlobSdf>;

}  // namespace ink
