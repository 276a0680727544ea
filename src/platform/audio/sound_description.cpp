/*
 * Turns one parsed JSON document into a checked sound description, working down from the sound to
 * its layers and each layer's envelope and filter. Each object's keys are checked before its
 * values are read, and numbers are range-checked as they are read, which keeps the synthesizer's
 * divisions and array sizes within bounds. Absent optional keys keep the defaults of the
 * description structs.
 */
#include "platform/audio/sound_description.hpp"

#include <string_view>
#include <utility>

#include "platform/audio/audio_clip.hpp"

namespace ink {
namespace {

constexpr float kMaxDuration = 30;  // seconds: a longer clip is a typing mistake, not a sound effect
constexpr float kNyquist = kSampleRate / 2.0f;

// The number under `key`, or `fallback` when absent; must lie in [min, max].
float Number(const JsonNode& object, std::string_view key, float fallback, float min, float max) {
  const auto value = object.Find(key);
  return value ? value->Number(min, max) : fallback;
}

constexpr std::pair<const char*, Waveform> kWaveforms[] = {{"sine", Waveform::Sine},
                                                           {"triangle", Waveform::Triangle},
                                                           {"square", Waveform::Square},
                                                           {"saw", Waveform::Saw},
                                                           {"noise", Waveform::Noise}};
constexpr std::pair<const char*, FilterType> kFilterTypes[] = {
    {"lowpass", FilterType::LowPass}, {"highpass", FilterType::HighPass}, {"bandpass", FilterType::BandPass}};

Envelope ReadEnvelope(const JsonNode& node) {
  node.Object().OnlyKeys({"attack", "decay", "sustain", "release"});
  Envelope e;
  // The freshly built struct supplies the fallback, so the defaults are kept in one place, the
  // header.
  e.attack = Number(node, "attack", e.attack, 0, kMaxDuration);
  e.decay = Number(node, "decay", e.decay, 0, kMaxDuration);
  e.sustain = Number(node, "sustain", e.sustain, 0, 1);
  e.release = Number(node, "release", e.release, 0, kMaxDuration);
  return e;
}

FilterDescription ReadFilter(const JsonNode& node) {
  node.Object().OnlyKeys({"type", "cutoff", "q"});
  FilterDescription f;
  f.type = node.Required("type").Enum(kFilterTypes);
  // The cutoff stays below half the sample rate, where the sine in the filter's coefficients would
  // reach 0. The lower limit on q matters too, since the synthesizer divides by it.
  f.cutoff = Number(node, "cutoff", f.cutoff, 1, kNyquist - 1);
  f.q = Number(node, "q", f.q, 0.1f, 30);
  return f;
}

LayerDescription ReadLayer(const JsonNode& node, float soundDuration) {
  node.Object().OnlyKeys({"wave", "frequency", "duty", "gain", "start", "duration", "envelope", "filter"});
  LayerDescription layer;
  layer.wave = node.Required("wave").Enum(kWaveforms);
  // The wave has to be read first, because noise rejects a frequency outright instead of ignoring
  // it.
  if (const auto frequency = node.Find("frequency")) {
    if (layer.wave == Waveform::Noise) {
      frequency->Fail("noise has no frequency");
    }
    if (frequency->Value().is_array()) {
      if (frequency->Size() != 2) {
        frequency->Expected("a number or [from, to]");
      }
      // The synthesizer divides the end frequency by the start and takes a root of the ratio, so
      // both must be above 0. [880, 260] glides down; a single number fills both ends.
      layer.startFrequency = frequency->Item(0).Number(1, kNyquist);
      layer.endFrequency = frequency->Item(1).Number(1, kNyquist);
    } else {
      layer.startFrequency = layer.endFrequency = frequency->Number(1, kNyquist);
    }
  }
  layer.duty = Number(node, "duty", layer.duty, 0.01f, 0.99f);
  layer.gain = Number(node, "gain", layer.gain, 0, 10);
  layer.start = Number(node, "start", layer.start, 0, soundDuration);
  // The range check above lets start equal the sound's length: in a 0.2 s sound, 0.2 passes it but
  // would leave no samples. The default of 0 cannot get here, so the "start" key is present for
  // the error to point at.
  if (layer.start >= soundDuration) {
    node.Required("start").Fail("the layer starts after the sound has ended");
  }
  layer.duration = Number(node, "duration", layer.duration, 0, kMaxDuration);
  if (const auto envelope = node.Find("envelope")) {
    layer.envelope = ReadEnvelope(*envelope);
  }
  if (const auto filter = node.Find("filter")) {
    layer.filter = ReadFilter(*filter);
  }
  return layer;
}

}  // namespace

SoundDescription ReadSoundDescription(const Json& json, std::string name, const std::string& file) {
  const DataSite place{file, {}, {}};
  const JsonNode root(json, place);
  root.Object().OnlyKeys({"duration", "peak", "layers"});
  SoundDescription sound;
  sound.name = std::move(name);
  // Read before the layers, since ReadLayer checks each start against it.
  sound.duration = root.Required("duration").Number(0.001f, kMaxDuration);
  sound.peak = Number(root, "peak", sound.peak, 0.01f, 1);
  const JsonNode layers = root.Required("layers");
  layers.List("a list of at least one layer", 1);
  for (std::size_t i = 0; i < layers.Size(); ++i) {
    sound.layers.push_back(ReadLayer(layers.Item(i), sound.duration));
  }
  return sound;
}

}  // namespace ink
