#pragma once

#include <utility>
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

// How tangents are chosen for keys given as (time, value) only.
//   Linear: the slopes of the straight lines to the neighbouring keys, so the curve is the polyline
//           through the keys.
//   Smooth: eases in and out of the end keys and of every key where the motion turns (a peak, a
//           dip, a flat step), and runs through the other keys with the slope between their
//           neighbours, so a value never overshoots a key that is a turning point.
enum class Interpolation { Linear, Smooth };

template <>
struct EnumNames<Interpolation> {
  static constexpr std::pair<const char*, Interpolation> kValues[] = {{"linear", Interpolation::Linear},
                                                                      {"smooth", Interpolation::Smooth}};
};

// A float function of time made of keys joined by cubic Hermite segments, constant outside the key
// range (the first key's value before it, the last key's after it). The fader maps fade progress
// (0..1) to opacity with one; animation clips animate one channel of a property with one.
class AnimationCurve {
 public:
  // No keys: evaluates to 0 everywhere.
  AnimationCurve() = default;
  // Keys in strictly increasing time; throws std::invalid_argument otherwise or when empty.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Sets every key's in and out tangent from the keys' times and values, as `mode` says.
  static void SetTangents(std::vector<Keyframe>& keys, Interpolation mode);

  float Evaluate(float t) const;
  // The value of the last key at or before t (the first key's before it): a curve that jumps from
  // key to key, for on/off values. 0 without keys.
  float Step(float t) const;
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
