#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

namespace ink {

// The game's random numbers. Seeded explicitly so that a headless run is repeatable. The ranges map
// the generator's bits themselves (the standard distributions differ between libraries), so a seed
// gives the same numbers on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}

  void Seed(std::uint64_t seed) { engine_.seed(seed); }
  // Uniform integer in [min, max) (max excluded), like the game's splat picks; min when the range is empty.
  int Range(int min, int max) {
    if (max <= min) {
      return min;
    }
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Draws past the largest multiple of `span` are redrawn, so every value is equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t bits = engine_();
    while (bits >= limit) {
      bits = engine_();
    }
    return static_cast<int>(min + static_cast<std::int64_t>(bits % span));
  }
  // Uniform float in the closed range [min, max] (both ends can come up, as for a pitch in 1..1.4);
  // min when the range is empty.
  float Range(float min, float max) {
    if (max <= min) {
      return min;
    }
    constexpr float kSteps = (1 << 24) - 1;  // 24 bits: every step is exact in a float
    const float unit = static_cast<float>(engine_() >> 40) / kSteps;
    return std::min(max, min + (max - min) * unit);
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace ink
