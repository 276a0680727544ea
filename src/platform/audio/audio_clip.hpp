#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ink {

// Every clip is mono 16-bit PCM at this rate (samples per second).
inline constexpr int kSampleRate = 44100;

// A sound ready to play: its name and its samples. Immutable once made; owned by the ClipLibrary.
struct AudioClip {
  std::string name;
  std::vector<std::int16_t> samples;  // mono, kSampleRate per second

  // Length in seconds at pitch 1.
  double Duration() const { return static_cast<double>(samples.size()) / kSampleRate; }
};

}  // namespace ink
