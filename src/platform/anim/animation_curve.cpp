/*
 * Builds and samples keyed float curves and reads them from JSON. Check validates the list, then
 * Read converts it, fills in straight-line tangents, lays the given ones over them and hands the
 * keys to the constructor, which tests their order again. Evaluate joins the keys with cubic
 * segments using those tangents, while Step ignores tangents and holds one key's value until the
 * next. Both rely on the keys being sorted by time.
 */
#include "platform/anim/animation_curve.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ink {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  if (keys_.empty()) {
    throw std::invalid_argument("an animation curve needs at least one key");
  }
  for (std::size_t i = 1; i < keys_.size(); ++i) {
    // Written as a negated comparison so that a NaN time is refused too. Equal times are refused
    // because Evaluate divides by the gap between two neighbouring keys.
    if (!(keys_[i].time > keys_[i - 1].time)) {
      throw std::invalid_argument("animation curve keys must be in increasing time");
    }
  }
}

// Needs distinct neighbouring times, since the slopes divide by their difference. For keys (0, 0),
// (1, 2), (3, 4), Linear gives the middle key 2 in and 1 out; Smooth gives it (4 - 0) / (3 - 0),
// about 1.33, on both sides and 0 at the ends. A side without a neighbour gets 0.
void AnimationCurve::SetTangents(std::vector<Keyframe>& keys, Interpolation mode) {
  const auto slope = [&](std::size_t a, std::size_t b) {
    return (keys[b].value - keys[a].value) / (keys[b].time - keys[a].time);
  };
  const std::size_t n = keys.size();
  for (std::size_t i = 0; i < n; ++i) {
    Keyframe& key = keys[i];
    if (mode == Interpolation::Linear) {
      key.inTangent = i > 0 ? slope(i - 1, i) : 0;
      key.outTangent = i + 1 < n ? slope(i, i + 1) : 0;
      continue;
    }
    float tangent = 0;
    if (i > 0 && i + 1 < n) {
      const float rise = keys[i].value - keys[i - 1].value;
      const float next = keys[i + 1].value - keys[i].value;
      // Rising on both sides, or falling on both: pass through; otherwise the key is a turning point.
      if ((rise > 0 && next > 0) || (rise < 0 && next < 0)) {
        tangent = slope(i - 1, i + 1);
      }
    }
    key.inTangent = key.outTangent = tangent;
  }
}

float AnimationCurve::Step(float t) const {
  if (keys_.empty()) {
    return 0;
  }
  std::size_t i = 0;
  // The <= makes a key count from its own time on: with keys (0, 1) and (1, 0), t = 0.5 gives 1
  // and t = 1 gives 0.
  while (i + 1 < keys_.size() && keys_[i + 1].time <= t) {
    ++i;
  }
  return keys_[i].value;
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) {
    return 0;
  }
  // These two exits also keep the scan below in bounds: past them t lies strictly between the
  // first and last key, so the scan stops at the last key at the latest. A one-key curve is
  // answered here.
  if (t <= keys_.front().time) {
    return keys_.front().value;
  }
  if (t >= keys_.back().time) {
    return keys_.back().value;
  }
  // The segment [k0, k1] holding t; curves have a handful of keys, so a scan beats a search.
  std::size_t i = 1;
  while (keys_[i].time < t) {
    ++i;
  }
  const Keyframe& k0 = keys_[i - 1];
  const Keyframe& k1 = keys_[i];
  const float dt = k1.time - k0.time;
  const float s = (t - k0.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  // Hermite weights for the two values and two slopes. Slopes are per unit of time while s runs
  // from 0 to 1, hence the factor dt. From (0, 0) to (2, 4) with both slopes 2, t = 1 gives s =
  // 0.5 and 0 + 0.5 + 2 - 0.5 = 2, the midpoint of the straight line.
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

bool FieldCodec<AnimationCurve>::Check(const Json& v, CheckContext& ctx) {
  if (!v.is_array() || v.empty()) {
    return ctx.Expected("a list of keys [time, value] or [time, value, inTangent, outTangent]", v);
  }
  for (std::size_t i = 0; i < v.size(); ++i) {
    const Json& key = v[i];
    const bool isNumbers =
        key.is_array() && std::all_of(key.begin(), key.end(), [](const Json& n) { return n.is_number(); });
    if (!isNumbers || (key.size() != 2 && key.size() != 4)) {
      return ctx.Fail("key " + std::to_string(i) + ": " +
                      DataError::ExpectedReason("[time, value] or [time, value, inTangent, outTangent]",
                                                DescribeFound(key)));
    }
    // Times are compared as floats, as the constructor sees them, so two numbers that differ in
    // the file but round to the same float are reported here and do not throw later.
    if (i > 0 && !(key[0].get<float>() > v[i - 1][0].get<float>())) {
      return ctx.Fail("key " + std::to_string(i) + ": times must increase from key to key");
    }
  }
  return true;
}

void FieldCodec<AnimationCurve>::Read(const Json& v, AnimationCurve& out, LinkContext&) {
  std::vector<Keyframe> keys(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    keys[i].time = v[i][0].get<float>();
    keys[i].value = v[i][1].get<float>();
  }
  // Tangents: given ones as they stand, missing ones the slopes of the straight lines to the neighbours.
  AnimationCurve::SetTangents(keys, Interpolation::Linear);
  // Decided key by key: a four-number key replaces both its tangents, while its two-number
  // neighbours keep the slopes just computed.
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i].size() == 4) {
      keys[i].inTangent = v[i][2].get<float>();
      keys[i].outTangent = v[i][3].get<float>();
    }
  }
  out = AnimationCurve(std::move(keys));
}

}  // namespace ink
