#pragma once

#include "platform/base/vec.hpp"
#include "platform/scene/scene_object.hpp"

namespace ink {

// A rigid 2D placement: a world position (world units) and a rotation (degrees counter-clockwise).
struct Pose2 {
  Vec2 position;
  float rotation = 0;

  friend bool operator==(const Pose2&, const Pose2&) = default;
  Affine2 ToAffine() const { return Affine2::FromTrs(position, rotation, {1, 1}); }
  // The object's world placement, without its scale.
  static Pose2 Of(const SceneObject& object) { return {object.Position().xy(), object.Rotation()}; }
};

}  // namespace ink
