#include "platform/audio/synthesizer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace ink {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDcCutoff = 20;  // hertz: below what any speaker plays
constexpr double kEndFadeSeconds = 0.005;

// Smooths the jump of a saw or square at phase 0 over one sample either side (polyBLEP), which
// removes most of the aliasing of naive waveforms at no real cost.
double PolyBlep(double phase, double step) {
  if (phase < step) {
    const double t = phase / step;
    return t + t - t * t - 1;
  }
  if (phase > 1 - step) {
    const double t = (phase - 1) / step;
    return t * t + t + t + 1;
  }
  return 0;
}

// Robert Bristow-Johnson's biquad, direct form I; type None passes the signal through.
class Biquad {
 public:
  explicit Biquad(const FilterDescription& f) {
    if (f.type == FilterType::None) {
      return;
    }
    const double w = kTwoPi * f.cutoff / kSampleRate;
    const double alpha = std::sin(w) / (2 * f.q);
    const double cosw = std::cos(w);
    double b0 = 0, b1 = 0, b2 = 0;
    switch (f.type) {
      case FilterType::LowPass:
        b0 = b2 = (1 - cosw) / 2;
        b1 = 1 - cosw;
        break;
      case FilterType::HighPass:
        b0 = b2 = (1 + cosw) / 2;
        b1 = -(1 + cosw);
        break;
      case FilterType::BandPass:
        b0 = alpha;
        b2 = -alpha;
        break;
      case FilterType::None:
        break;
    }
    const double a0 = 1 + alpha;
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2 * cosw / a0;
    a2_ = (1 - alpha) / a0;
  }

  double operator()(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A layer's envelope, evaluated per sample with multiplications only.
class EnvelopeShape {
 public:
  EnvelopeShape(const Envelope& e, std::size_t count)
      : attackEnd_(e.attack * kSampleRate),
        decayEnd_(attackEnd_ + e.decay * kSampleRate),
        releaseStart_(static_cast<double>(count) - e.release * kSampleRate),
        sustain_(e.sustain),
        perAttack_(e.attack > 0 ? 1 / attackEnd_ : 0),
        perDecay_(e.decay > 0 ? 1 / (decayEnd_ - attackEnd_) : 0),
        perRelease_(e.release > 0 ? 1 / (e.release * kSampleRate) : 0) {}

  // The level at sample `i` of the layer.
  double At(double i) const {
    double level = sustain_;
    if (i < attackEnd_) {
      level = i * perAttack_;
    } else if (i < decayEnd_) {
      const double rest = 1 - (i - attackEnd_) * perDecay_;
      level = sustain_ + (1 - sustain_) * rest * rest;
    }
    if (i >= releaseStart_) {
      const double rest = std::max(0.0, 1 - (i - releaseStart_) * perRelease_);
      level *= rest * rest;
    }
    return level;
  }

 private:
  double attackEnd_, decayEnd_, releaseStart_;  // in samples from the layer's start
  double sustain_;
  double perAttack_, perDecay_, perRelease_;  // 1 / the segment's length in samples
};

// One cycle of a sine, read with linear interpolation: the error stays below 1e-6 of full scale,
// far under the 16-bit step, at a fraction of the cost of std::sin.
class SineTable {
 public:
  static constexpr int kSize = 2048;

  SineTable() {
    for (int i = 0; i <= kSize; ++i) {
      values_[i] = std::sin(kTwoPi * i / kSize);
    }
  }
  // `phase` in cycles, [0, 1).
  double operator()(double phase) const {
    const double x = phase * kSize;
    const int i = static_cast<int>(x);
    return values_[i] + (values_[i + 1] - values_[i]) * (x - i);
  }

 private:
  double values_[kSize + 1];
};

// Adds one layer of waveform kWave to the mix, `count` samples from `first`. One loop per waveform
// and everything in one pass, so that the oscillator's and the filter's chains of dependent steps
// overlap.
template <Waveform kWave>
void RenderLayer(const LayerDescription& layer, std::uint32_t seed, std::size_t first, std::size_t count,
                 std::vector<double>& mix) {
  static const SineTable sine;
  // An exponential glide is a constant ratio per sample.
  double step = layer.startFrequency / static_cast<double>(kSampleRate);  // cycles per sample
  const double glide = std::pow(static_cast<double>(layer.endFrequency) / layer.startFrequency, 1.0 / count);
  const double duty = layer.duty;
  const bool hasFilter = layer.filter.type != FilterType::None;
  Biquad filter(layer.filter);
  const EnvelopeShape envelope(layer.envelope, count);
  double phase = 0;  // in cycles, [0, 1)
  std::uint32_t noise = seed;
  double t = 0;  // samples into the layer
  for (std::size_t i = first; i < first + count; ++i, t += 1) {
    double value;
    if constexpr (kWave == Waveform::Sine) {
      value = sine(phase);
    } else if constexpr (kWave == Waveform::Triangle) {
      value = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    } else if constexpr (kWave == Waveform::Saw) {
      value = 2 * phase - 1 - PolyBlep(phase, step);
    } else if constexpr (kWave == Waveform::Square) {
      // A pulse with its mean removed, so that any duty has no DC.
      double falling = phase + (1 - duty);
      falling -= falling >= 1 ? 1 : 0;
      value = (phase < duty ? 1.0 : -1.0) + PolyBlep(phase, step) - PolyBlep(falling, step) - (2 * duty - 1);
    } else {
      noise ^= noise << 13;  // xorshift32
      noise ^= noise >> 17;
      noise ^= noise << 5;
      value = static_cast<double>(noise) / 2147483648.0 - 1;
    }
    if (hasFilter) {
      value = filter(value);
    }
    mix[i] += layer.gain * envelope.At(t) * value;
    phase += step;
    phase -= phase >= 1 ? 1 : 0;
    step *= glide;
  }
}

void RenderLayer(const LayerDescription& layer, std::uint32_t seed, std::vector<double>& mix) {
  const auto first = static_cast<std::size_t>(std::lround(layer.start * kSampleRate));
  const std::size_t available = mix.size() - std::min(first, mix.size());
  const std::size_t count =
      layer.duration > 0
          ? std::min(available, static_cast<std::size_t>(std::lround(layer.duration * kSampleRate)))
          : available;
  if (count == 0) {
    return;
  }
  switch (layer.wave) {
    case Waveform::Sine:
      return RenderLayer<Waveform::Sine>(layer, seed, first, count, mix);
    case Waveform::Triangle:
      return RenderLayer<Waveform::Triangle>(layer, seed, first, count, mix);
    case Waveform::Square:
      return RenderLayer<Waveform::Square>(layer, seed, first, count, mix);
    case Waveform::Saw:
      return RenderLayer<Waveform::Saw>(layer, seed, first, count, mix);
    case Waveform::Noise:
      return RenderLayer<Waveform::Noise>(layer, seed, first, count, mix);
  }
}

}  // namespace

AudioClip Synthesize(const SoundDescription& sound) {
  std::vector<double> mix(static_cast<std::size_t>(std::lround(sound.duration * kSampleRate)), 0.0);
  for (std::size_t i = 0; i < sound.layers.size(); ++i) {
    RenderLayer(sound.layers[i], 0x9E3779B9u * static_cast<std::uint32_t>(i + 1), mix);
  }

  // DC blocker: y[n] = x[n] - x[n-1] + r * y[n-1].
  const double r = 1 - kTwoPi * kDcCutoff / kSampleRate;
  double previousIn = 0, previousOut = 0;
  for (double& x : mix) {
    const double y = x - previousIn + r * previousOut;
    previousIn = x;
    previousOut = y;
    x = y;
  }
  const std::size_t fade = std::min(mix.size(), static_cast<std::size_t>(kEndFadeSeconds * kSampleRate));
  for (std::size_t i = 0; i < fade; ++i) {
    mix[mix.size() - 1 - i] *= static_cast<double>(i) / fade;
  }

  double loudest = 0;
  for (const double x : mix) {
    loudest = std::max(loudest, std::abs(x));
  }
  const double scale = loudest > 0 ? sound.peak * 32767.0 / loudest : 0;
  AudioClip clip{.name = sound.name, .samples = std::vector<std::int16_t>(mix.size())};
  for (std::size_t i = 0; i < mix.size(); ++i) {
    const double v = mix[i] * scale;
    clip.samples[i] = static_cast<std::int16_t>(v >= 0 ? v + 0.5 : v - 0.5);  // to the nearest
  }
  return clip;
}

}  // namespace ink
