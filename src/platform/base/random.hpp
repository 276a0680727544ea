#pragma once

#include <cstdint>
#include <random>

namespace ink {

// The game's random numbers. Seeded explicitly so that a headless run is repeatable.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}

  void Seed(std::uint64_t seed) { engine_.seed(seed); }
  // Uniform integer in [min, max) (max excluded), like the game's splat picks; min when the range is empty.
  int Range(int min, int max) {
    if (max <= min) {
      return min;
    }
    return std::uniform_int_distribution<int>(min, max - 1)(engine_);
  }
  // Uniform float in [min, max).
  float Range(float min, float max) {
    if (max <= min) {
      return min;
    }
    return std::uniform_real_distribution<float>(min, max)(engine_);
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace ink
