#pragma once

#include <algorithm>

#include "platform/base/vec.hpp"

namespace ink {

// An axis-aligned rectangle by its lower-left and upper-right corners, in whatever units its
// producer states (world units for bounds, UI units for UI layout).
struct Rect {
  Vec2 min, max;

  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  // Edges count as inside.
  bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  // The smallest rectangle holding the four corners of `local` mapped through `map`.
  template <class Map>
  static Rect Bounding(const Rect& local, const Map& map) {
    const Vec2 corners[] = {map(local.min), map({local.max.x, local.min.y}), map(local.max),
                            map({local.min.x, local.max.y})};
    Rect r{corners[0], corners[0]};
    for (const Vec2& c : corners) {
      r.min = {std::min(r.min.x, c.x), std::min(r.min.y, c.y)};
      r.max = {std::max(r.max.x, c.x), std::max(r.max.y, c.y)};
    }
    return r;
  }
};

}  // namespace ink
