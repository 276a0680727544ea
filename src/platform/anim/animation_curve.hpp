#pragma once

#include <vector>

#include "platform/data/registry.hpp"

namespace ink {

// One key of a curve: the value at a time, and the slopes (value per unit of time) with which the
// curve arrives at the key (inTangent) and leaves it (outTangent).
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
};

// A float function of time made of keys joined by cubic Hermite segments, constant outside the key
// range (the first key's value before it, the last key's after it). The fader maps fade progress
// (0..1) to opacity with one.
class AnimationCurve {
 public:
  // No keys: evaluates to 0 everywhere.
  AnimationCurve() = default;
  // Keys in strictly increasing time; throws std::invalid_argument otherwise or when empty.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  float Evaluate(float t) const;
  const std::vector<Keyframe>& Keys() const { return keys_; }

 private:
  std::vector<Keyframe> keys_;
};

// A list of keys, each [time, value] or [time, value, inTangent, outTangent], in strictly increasing
// time, at least one. A key without tangents gets linear ones (the slopes of the straight lines to its
// neighbouring keys), so a curve of [time, value] keys is the polyline through them.
template <>
struct FieldCodec<AnimationCurve> {
  static bool Check(const Json& v, CheckContext& ctx);
  static void Read(const Json& v, AnimationCurve& out, LinkContext&);
};

}  // namespace ink
