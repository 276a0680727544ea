#pragma once

#include <vector>

#include "platform/base/color.hpp"

namespace ink {

// A colour at a time (0..1) of a gradient. Only its red, green and blue count: the alpha keys give
// the alpha, so a caller may pass a full colour and its alpha is ignored.
struct GradientColorKey {
  Color color;
  float time = 0;

  friend bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
};

// An alpha at a time (0..1) of a gradient.
struct GradientAlphaKey {
  float alpha = 1;
  float time = 0;

  friend bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
};

// A colour as a function of a time 0..1 (a particle's fraction of its lifetime): the colour keys give
// red, green and blue, the alpha keys give alpha, each blended linearly between its neighbouring keys
// and held at its first key's value before that key and at its last key's after it (so one key is a
// constant). Two keys at the same time make a hard step there.
class Gradient {
 public:
  // White and opaque everywhere.
  Gradient();
  // Keys in any order (sorted by time, keys of equal time keeping their order); at least one of each,
  // or std::invalid_argument.
  Gradient(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);

  // Replaces every key, with the constructor's rules; on an error the gradient is left unchanged.
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  Color Evaluate(float t) const;

  // Sorted by time.
  const std::vector<GradientColorKey>& ColorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& AlphaKeys() const { return alphaKeys_; }

  friend bool operator==(const Gradient&, const Gradient&) = default;

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace ink
