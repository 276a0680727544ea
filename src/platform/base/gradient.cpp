#include "platform/base/gradient.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace ink {

namespace {

// Where t falls among keys sorted by time: the value is keys[from] blended toward keys[to] by s.
struct Segment {
  std::size_t from = 0, to = 0;
  float s = 0;
};

template <class Key>
Segment FindSegment(const std::vector<Key>& keys, float t) {
  const std::size_t last = keys.size() - 1;
  if (t <= keys.front().time) {
    return {};
  }
  if (t >= keys.back().time) {
    return {last, last, 0};
  }
  // keys[i - 1].time < t <= keys[i].time, so the segment has a length; gradients have a handful of
  // keys, so a scan beats a search.
  std::size_t i = 1;
  while (keys[i].time < t) {
    ++i;
  }
  return {i - 1, i, (t - keys[i - 1].time) / (keys[i].time - keys[i - 1].time)};
}

template <class Key>
void SortByTime(std::vector<Key>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const Key& p, const Key& q) { return p.time < q.time; });
}

}  // namespace

Gradient::Gradient() : colorKeys_{{Color{}, 0}}, alphaKeys_{{1, 0}} {}

Gradient::Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  SetKeys(std::move(colorKeys), std::move(alphaKeys));
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  if (colorKeys.empty() || alphaKeys.empty()) {
    throw std::invalid_argument("a gradient needs at least one colour key and one alpha key");
  }
  SortByTime(colorKeys);
  SortByTime(alphaKeys);
  colorKeys_ = std::move(colorKeys);
  alphaKeys_ = std::move(alphaKeys);
}

Color Gradient::Evaluate(float t) const {
  const Segment c = FindSegment(colorKeys_, t);
  const Segment a = FindSegment(alphaKeys_, t);
  Color color = Color::Lerp(colorKeys_[c.from].color, colorKeys_[c.to].color, c.s);
  const float a0 = alphaKeys_[a.from].alpha;
  color.a = a0 + (alphaKeys_[a.to].alpha - a0) * a.s;
  return color;
}

}  // namespace ink
