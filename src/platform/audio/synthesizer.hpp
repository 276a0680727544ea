#pragma once

#include "platform/audio/audio_clip.hpp"
#include "platform/audio/sound_description.hpp"

namespace ink {

// Renders a description to a clip of round(duration * kSampleRate) samples: each layer's oscillator
// (saw and square band-limited, so high notes do not alias), shaped by its envelope and filtered,
// summed with its gain; the mix loses any DC offset, fades to zero over its last few milliseconds
// (no click at the end) and is scaled so that its loudest sample is `peak` of full scale. The same
// description always gives the same samples (noise is seeded per layer). A mix that is silent
// throughout stays silent.
AudioClip Synthesize(const SoundDescription& sound);

}  // namespace ink
