/*
 * Runs a sound player on two tracks: requests go to the output device, while a separate record on
 * the game clock decides whether the player counts as playing. Play and PlayOneShot report to the
 * trace first, then resolve the clip and return if there is none. The setters update the record
 * and pass new values to the device.
 */
#include "platform/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_system.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_object.hpp"

namespace ink {

// One-shots are tagged with this object's address, so they must stop before another object can
// take that address.
AudioSource::~AudioSource() {
  if (audio_ != nullptr) {
    audio_->Device().StopOneShots(this);
    audio_->Device().DeleteVoice(voice_);
  }
}

AudioSystem* AudioSource::Audio() {
  if (audio_ == nullptr) {
    audio_ = GetEngine().Find<AudioSystem>();
  }
  return audio_;
}

void AudioSource::SetClip(std::string clipName) {
  clip_ = std::move(clipName);
  isResolved_ = false;
  resolved_ = nullptr;
}

const AudioClip* AudioSource::ResolvedClip() {
  // The flag is set before the lookup, so a missing clip is warned about once per SetClip, not on
  // each play.
  if (!isResolved_) {
    isResolved_ = true;
    AudioSystem* audio = Audio();
    resolved_ = audio != nullptr ? audio->Clips().Find(clip_) : nullptr;
    if (audio != nullptr && resolved_ == nullptr) {
      GetEngine().GetLog().Warning("AudioSource on " + Object().Path() + ": there is no clip \"" + clip_ +
                                   "\"");
    }
  }
  return resolved_;
}

void AudioSource::SetVolume(float volume) {
  volume_ = volume;
  ApplySettings();
  if (audio_ != nullptr) {
    audio_->Device().SetOneShotVolume(this, volume_);
  }
}

void AudioSource::SetPitch(float pitch) {
  // Banks the time run at the old pitch before pitch_ changes. Switching from 1 to 2 after 1 s
  // stores 1; 0.5 s later PlayedSeconds gives 1 + 0.5 * 2 = 2.
  if (isPlaying_) {
    clipSecondsAtMark_ = PlayedSeconds();
    markTime_ = GetEngine().Time();
  }
  pitch_ = pitch;
  ApplySettings();
}

void AudioSource::SetLoop(bool isLooping) {
  // While looping, PlayedSeconds runs past the clip's length. A 0.5 s clip looped for 1.2 s at
  // pitch 1 drops back to 0.2; otherwise IsPlaying would turn false at once.
  if (isPlaying_ && isLooping_ && !isLooping && resolved_ != nullptr && resolved_->Duration() > 0) {
    // The pass now sounding becomes the last.
    clipSecondsAtMark_ = std::fmod(PlayedSeconds(), resolved_->Duration());
    markTime_ = GetEngine().Time();
  }
  isLooping_ = isLooping;
  ApplySettings();
}

void AudioSource::ApplySettings() {
  if (audio_ != nullptr) {
    audio_->Device().Apply(voice_, {.volume = volume_, .pitch = pitch_, .isLooping = isLooping_});
  }
}

double AudioSource::PlayedSeconds() const {
  return clipSecondsAtMark_ + (GetEngine().Time() - markTime_) * pitch_;
}

void AudioSource::Play() {
  Report("play");
  isPlaying_ = true;
  clipSecondsAtMark_ = 0;
  markTime_ = GetEngine().Time();
  const AudioClip* clip = ResolvedClip();
  if (clip == nullptr) {
    return;
  }
  // A non-null clip implies that Audio() has set audio_.
  AudioDevice& device = audio_->Device();
  if (voice_ == 0) {
    voice_ = device.NewVoice();
  }
  device.Start(voice_, *clip, {.volume = volume_, .pitch = pitch_, .isLooping = isLooping_});
}

void AudioSource::PlayOneShot() {
  Report("oneshot");
  const AudioClip* clip = ResolvedClip();
  if (clip == nullptr) {
    return;
  }
  // A slower, earlier one-shot can outlast a later one: a 1 s clip at pitch 0.5 from time 10 ends
  // at 12, which a pitch 2 one-shot from 10.5, ending at 11, must not shorten.
  if (pitch_ > 0) {
    oneShotsEnd_ = std::max(oneShotsEnd_, GetEngine().Time() + clip->Duration() / pitch_);
  }
  audio_->Device().PlayOneShot(this, *clip, volume_, pitch_);
}

void AudioSource::Stop() {
  Report("stop");
  isPlaying_ = false;
  oneShotsEnd_ = 0;
  if (audio_ != nullptr) {
    audio_->Device().Stop(voice_);
    audio_->Device().StopOneShots(this);
  }
}

bool AudioSource::IsPlaying() const {
  const double now = GetEngine().Time();
  if (now < oneShotsEnd_ - kTimeEpsilon) {
    return true;
  }
  if (!isPlaying_ || resolved_ == nullptr) {
    return false;
  }
  return isLooping_ || PlayedSeconds() < resolved_->Duration() - kTimeEpsilon;
}

void AudioSource::Report(std::string_view op) const {
  if (TraceSink* trace = GetEngine().GetTrace()) {
    trace->OnSound(Label(), op, pitch_, volume_);
  }
}

ComponentType AudioSource::Describe() {
  return ComponentType::Of<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::clip_)
      .Field("label", &AudioSource::label_)
      .Field("volume", &AudioSource::volume_, Range{0, 10})
      .Field("pitch", &AudioSource::pitch_, Range{0.01, 100})
      .Field("loop", &AudioSource::isLooping_);
}

}  // namespace ink
