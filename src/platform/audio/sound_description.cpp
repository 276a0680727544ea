#include "platform/audio/sound_description.hpp"

#include <cstdio>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "platform/audio/audio_clip.hpp"
#include "platform/data/data_error.hpp"

namespace ink {
namespace {

constexpr float kMaxDuration = 30;  // seconds: a longer clip is a typing mistake, not a sound effect
constexpr float kNyquist = kSampleRate / 2.0f;

// Walks one file's JSON, naming the key it is at in every error.
class Reader {
 public:
  explicit Reader(const std::string& file) : file_(file) {}

  [[noreturn]] void Fail(const std::string& key, std::string_view reason) const {
    throw DataError({file_, "", key}, reason);
  }

  const Json& Object(const Json& v, const std::string& key,
                     std::initializer_list<std::string_view> known) const {
    if (!v.is_object()) {
      Fail(key, "expected an object");
    }
    for (const auto& [name, value] : v.items()) {
      bool isKnown = false;
      for (std::string_view k : known) {
        isKnown = isKnown || name == k;
      }
      if (!isKnown) {
        Fail(Join(key, name), "unknown key");
      }
    }
    return v;
  }

  // The number under `name`, or `fallback` when absent; must lie in [min, max].
  float Number(const Json& parent, const std::string& key, const char* name, float fallback, float min,
               float max) const {
    const auto it = parent.find(name);
    if (it == parent.end()) {
      return fallback;
    }
    return Checked(*it, Join(key, name), min, max);
  }

  float Checked(const Json& v, const std::string& key, float min, float max) const {
    if (!IsFloatNumber(v)) {
      Fail(key, "expected a number");
    }
    const float value = v.get<float>();
    if (!(value >= min && value <= max)) {
      Fail(key, "expected a number from " + Text(min) + " to " + Text(max) + ", got " + Text(value));
    }
    return value;
  }

  static std::string Join(const std::string& key, std::string_view name) {
    return key.empty() ? std::string(name) : key + "." + std::string(name);
  }

 private:
  static std::string Text(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
  }

  const std::string& file_;
};

template <class E, std::size_t N>
E Named(const Reader& reader, const Json& v, const std::string& key,
        const std::pair<const char*, E> (&names)[N]) {
  if (v.is_string()) {
    for (const auto& [name, value] : names) {
      if (v.get<std::string>() == name) {
        return value;
      }
    }
  }
  std::string list;
  for (const auto& [name, value] : names) {
    list += list.empty() ? "" : ", ";
    list += name;
  }
  reader.Fail(key, "expected one of: " + list);
}

constexpr std::pair<const char*, Waveform> kWaveforms[] = {{"sine", Waveform::Sine},
                                                           {"triangle", Waveform::Triangle},
                                                           {"square", Waveform::Square},
                                                           {"saw", Waveform::Saw},
                                                           {"noise", Waveform::Noise}};
constexpr std::pair<const char*, FilterType> kFilterTypes[] = {
    {"lowpass", FilterType::LowPass}, {"highpass", FilterType::HighPass}, {"bandpass", FilterType::BandPass}};

Envelope ReadEnvelope(const Reader& r, const Json& v, const std::string& key) {
  r.Object(v, key, {"attack", "decay", "sustain", "release"});
  Envelope e;
  e.attack = r.Number(v, key, "attack", e.attack, 0, kMaxDuration);
  e.decay = r.Number(v, key, "decay", e.decay, 0, kMaxDuration);
  e.sustain = r.Number(v, key, "sustain", e.sustain, 0, 1);
  e.release = r.Number(v, key, "release", e.release, 0, kMaxDuration);
  return e;
}

FilterDescription ReadFilter(const Reader& r, const Json& v, const std::string& key) {
  r.Object(v, key, {"type", "cutoff", "q"});
  FilterDescription f;
  if (!v.contains("type")) {
    r.Fail(Reader::Join(key, "type"), "missing");
  }
  f.type = Named(r, v["type"], Reader::Join(key, "type"), kFilterTypes);
  f.cutoff = r.Number(v, key, "cutoff", f.cutoff, 1, kNyquist - 1);
  f.q = r.Number(v, key, "q", f.q, 0.1f, 30);
  return f;
}

LayerDescription ReadLayer(const Reader& r, const Json& v, const std::string& key, float soundDuration) {
  r.Object(v, key, {"wave", "frequency", "duty", "gain", "start", "duration", "envelope", "filter"});
  LayerDescription layer;
  if (!v.contains("wave")) {
    r.Fail(Reader::Join(key, "wave"), "missing");
  }
  layer.wave = Named(r, v["wave"], Reader::Join(key, "wave"), kWaveforms);
  if (const auto it = v.find("frequency"); it != v.end()) {
    const std::string fkey = Reader::Join(key, "frequency");
    if (layer.wave == Waveform::Noise) {
      r.Fail(fkey, "noise has no frequency");
    }
    if (it->is_array()) {
      if (it->size() != 2) {
        r.Fail(fkey, "expected a number or [from, to]");
      }
      layer.startFrequency = r.Checked((*it)[0], fkey + "[0]", 1, kNyquist);
      layer.endFrequency = r.Checked((*it)[1], fkey + "[1]", 1, kNyquist);
    } else {
      layer.startFrequency = layer.endFrequency = r.Checked(*it, fkey, 1, kNyquist);
    }
  }
  layer.duty = r.Number(v, key, "duty", layer.duty, 0.01f, 0.99f);
  layer.gain = r.Number(v, key, "gain", layer.gain, 0, 10);
  layer.start = r.Number(v, key, "start", layer.start, 0, soundDuration);
  if (layer.start >= soundDuration) {
    r.Fail(Reader::Join(key, "start"), "the layer starts after the sound has ended");
  }
  layer.duration = r.Number(v, key, "duration", layer.duration, 0, kMaxDuration);
  if (const auto it = v.find("envelope"); it != v.end()) {
    layer.envelope = ReadEnvelope(r, *it, Reader::Join(key, "envelope"));
  }
  if (const auto it = v.find("filter"); it != v.end()) {
    layer.filter = ReadFilter(r, *it, Reader::Join(key, "filter"));
  }
  return layer;
}

}  // namespace

SoundDescription ReadSoundDescription(const Json& json, std::string name, const std::string& file) {
  const Reader r(file);
  r.Object(json, "", {"duration", "peak", "layers"});
  SoundDescription sound;
  sound.name = std::move(name);
  if (!json.contains("duration")) {
    r.Fail("duration", "missing");
  }
  sound.duration = r.Checked(json["duration"], "duration", 0.001f, kMaxDuration);
  sound.peak = r.Number(json, "", "peak", sound.peak, 0.01f, 1);
  const auto layers = json.find("layers");
  if (layers == json.end() || !layers->is_array() || layers->empty()) {
    r.Fail("layers", "expected a list of at least one layer");
  }
  for (std::size_t i = 0; i < layers->size(); ++i) {
    sound.layers.push_back(ReadLayer(r, (*layers)[i], "layers[" + std::to_string(i) + "]", sound.duration));
  }
  return sound;
}

}  // namespace ink
