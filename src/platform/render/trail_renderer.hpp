#pragma once

#include <span>
#include <vector>

#include "platform/base/color.hpp"
#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// One point a trail left behind: where its object was (world units) and when (game seconds).
struct TrailPoint {
  Vec3 position;
  double time = 0;
};

// A ribbon behind a moving object: each frame it records the object's world position once the object
// has moved at least `minVertexDistance` from the last point, and forgets points older than `time`.
// It is drawn as a strip from the object back along its points, `width` wide at the object and
// narrowing to `endWidth` at the age of `time`, fading from `startColor` to `endColor` alike.
class TrailRenderer : public Component {
 public:
  float time = 0.5f;               // seconds a point lives
  float width = 0.1f;              // world units, at the object
  float endWidth = 0;              // world units, at the oldest end
  Color startColor;                // at the newest end
  Color endColor{1, 1, 1, 0};      // at the oldest end
  float minVertexDistance = 0.1f;  // world units
  int sortingOrder = 0;            // drawn among sprites by this order, like a sprite at the object

  // Drops every point (the object was moved to a new place and must not draw a line to it).
  void Clear() { points_.clear(); }
  // Oldest first. Valid until the next per-frame step or Clear.
  std::span<const TrailPoint> Points() const { return points_; }

  static ComponentType Describe();

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  std::vector<TrailPoint> points_;  // reserved at creation; steady state does not allocate
};

}  // namespace ink
