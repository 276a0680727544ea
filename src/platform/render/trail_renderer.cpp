#include "platform/render/trail_renderer.hpp"

#include <algorithm>

#include "platform/scene/engine.hpp"

namespace ink {

namespace {
// Room for a second of points at one per frame; a faster or longer trail grows the buffer once.
constexpr std::size_t kReservedPoints = 64;
// Tolerance when comparing a point's age with `time`: ages are sums of frame times.
constexpr double kAgeEpsilon = 1e-6;
}  // namespace

void TrailRenderer::OnCreate() {
  points_.reserve(kReservedPoints);
}

void TrailRenderer::OnUpdate() {
  const double now = GetEngine().Time();
  const auto firstAlive = std::find_if(points_.begin(), points_.end(), [&](const TrailPoint& p) {
    return now - p.time < static_cast<double>(time) - kAgeEpsilon;
  });
  points_.erase(points_.begin(), firstAlive);

  const Vec3 position = Object().Position();
  if (points_.empty() || (position - points_.back().position).Length() >= minVertexDistance) {
    points_.push_back({position, now});
  }
}

ComponentType TrailRenderer::Describe() {
  return ComponentType::Of<TrailRenderer>("TrailRenderer")
      .Field("time", &TrailRenderer::time, Range{0, 60})
      .Field("width", &TrailRenderer::width, Range{0, 10000})
      .Field("endWidth", &TrailRenderer::endWidth, Range{0, 10000})
      .Field("startColor", &TrailRenderer::startColor)
      .Field("endColor", &TrailRenderer::endColor)
      .Field("minVertexDistance", &TrailRenderer::minVertexDistance, Range{0, 10000})
      .Field("sortingOrder", &TrailRenderer::sortingOrder);
}

}  // namespace ink
