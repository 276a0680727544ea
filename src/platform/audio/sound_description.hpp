#pragma once

#include <string>
#include <vector>

#include "platform/data/json_reader.hpp"

namespace ink {

// What a clip is made of: a few layers of oscillators or noise, each with a pitch glide, an
// amplitude envelope and an optional filter, mixed and scaled to a peak level. One JSON file per
// sound, named by the sound ("data/sounds/Shoot.json"):
//
//   {"duration": 0.2, "peak": 0.7,
//    "layers": [{"wave": "triangle", "frequency": [880, 260], "gain": 1, "start": 0, "duration": 0.15,
//                "duty": 0.5,
//                "envelope": {"attack": 0.003, "decay": 0.1, "sustain": 0.2, "release": 0.04},
//                "filter": {"type": "lowpass", "cutoff": 3000, "q": 0.707}}]}
//
// Units: seconds, hertz; levels are fractions of full scale. Every key but "duration" and "layers"
// (and a layer's "wave") may be left out for the defaults below; unknown keys are errors.

enum class Waveform { Sine, Triangle, Square, Saw, Noise };
enum class FilterType { None, LowPass, HighPass, BandPass };

// Attack rises linearly from 0 to 1, decay falls to the sustain level, which holds until the
// release brings the level down to 0 exactly at the layer's end (decay and release ease out, like a
// struck or plucked sound). A release that starts during the attack or decay starts from the level
// reached there.
struct Envelope {
  float attack = 0.005f;  // seconds
  float decay = 0.1f;     // seconds
  float sustain = 0.5f;   // level 0..1
  float release = 0.05f;  // seconds
};

// A two-pole (biquad) filter on the layer; bandpass keeps its peak at the cutoff at unit gain.
struct FilterDescription {
  FilterType type = FilterType::None;
  float cutoff = 1000;  // hertz, below half the sample rate
  float q = 0.7071f;    // resonance; 0.7071 is the flattest response
};

struct LayerDescription {
  Waveform wave = Waveform::Sine;
  // The pitch glides exponentially from the first to the second over the layer (equal for a steady
  // tone). Noise has no pitch.
  float startFrequency = 440;  // hertz
  float endFrequency = 440;    // hertz
  float duty = 0.5f;           // square: the fraction of each cycle spent high, 0..1 exclusive
  float gain = 1;              // relative level in the mix
  float start = 0;             // seconds from the start of the sound
  float duration = 0;          // seconds; 0 runs to the end of the sound
  Envelope envelope;
  FilterDescription filter;
};

struct SoundDescription {
  std::string name;
  float duration = 0;  // seconds, the length of the clip
  float peak = 0.7f;   // the loudest sample of the clip, as a fraction of full scale, 0..1
  std::vector<LayerDescription> layers;
};

// Reads one sound's description. Throws DataError naming `file` and the offending key.
SoundDescription ReadSoundDescription(const Json& json, std::string name, const std::string& file);

}  // namespace ink
