/*
 * Plays clips through OpenAL, on voices that callers hold by id and on a pool of voices for
 * one-shot sounds. The output is opened by the first call that needs it: Bind(true) tries once and
 * settles on Open or Missing, while Bind(false) never opens anything. Bind also makes this
 * device's context current, which OpenAL calls act on, so it comes before them in each operation.
 * Both kinds of voice share one buffer per clip.
 */
#include "platform/audio/audio_device.hpp"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>

namespace ink {

AudioDevice::AudioDevice(Log& log, bool hasOutput)
    : log_(log), state_(hasOutput ? State::Closed : State::Missing) {}

AudioDevice::~AudioDevice() {
  if (state_ != State::Open) {
    return;
  }
  alcMakeContextCurrent(context_);
  for (PoolVoice& voice : pool_) {
    alDeleteSources(1, &voice.source);
  }
  for (const VoiceId voice : voices_) {
    alDeleteSources(1, &voice);
  }
  // Buffers go after the sources, because OpenAL refuses to delete a buffer that a source still
  // uses.
  for (const auto& [clip, buffer] : buffers_) {
    alDeleteBuffers(1, &buffer);
  }
  // A context must not be current when it is destroyed, and the device can close only after its
  // contexts are gone.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

bool AudioDevice::IsOpen() {
  return Bind(true);
}

bool AudioDevice::Bind(bool mayOpen) {
  if (state_ == State::Closed && mayOpen) {
    // A failed attempt is final: Missing is never tried again, so the warning is logged once.
    state_ = Open() ? State::Open : State::Missing;
  }
  if (state_ != State::Open) {
    return false;
  }
  // The current context is shared by the whole process, so another one may have been set since the
  // last call.
  if (alcGetCurrentContext() != context_) {
    alcMakeContextCurrent(context_);
  }
  return true;
}

bool AudioDevice::Open() {
  device_ = alcOpenDevice(nullptr);
  if (device_ != nullptr) {
    context_ = alcCreateContext(device_, nullptr);
  }
  // Catches a failure at any of the three steps; the cleanup undoes just the steps that succeeded.
  if (context_ == nullptr || alcMakeContextCurrent(context_) == ALC_FALSE) {
    if (context_ != nullptr) {
      alcDestroyContext(context_);
    }
    if (device_ != nullptr) {
      alcCloseDevice(device_);
    }
    device_ = nullptr;
    context_ = nullptr;
    log_.Warning("No sound output could be opened: the game runs without sound");
    return false;
  }
  // Sounds are not placed in space: every source sits on the listener, at full level.
  alDistanceModel(AL_NONE);
  for (PoolVoice& voice : pool_) {
    alGenSources(1, &voice.source);
    alSourcei(voice.source, AL_SOURCE_RELATIVE, AL_TRUE);
  }
  return true;
}

unsigned AudioDevice::BufferFor(const AudioClip& clip) {
  // The clip's address is the key, so a clip must stay in place while the device is in use;
  // another clip later made at that address would play the old samples.
  const auto it = buffers_.find(&clip);
  if (it != buffers_.end()) {
    return it->second;
  }
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, clip.samples.data(),
               static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), kSampleRate);
  buffers_.emplace(&clip, buffer);
  return buffer;
}

bool AudioDevice::IsSourcePlaying(unsigned source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

AudioDevice::VoiceId AudioDevice::NewVoice() {
  if (!Bind(true)) {
    // 0 stands for a silent voice, which the other voice calls ignore, so callers need no check of
    // their own.
    return 0;
  }
  // OpenAL holds an error until it is read; clearing it keeps an older one from being blamed on
  // alGenSources.
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR || source == 0) {
    log_.Warning("No sound voice left: a player stays silent");
    return 0;
  }
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  voices_.push_back(source);
  return source;
}

void AudioDevice::DeleteVoice(VoiceId voice) {
  if (voice == 0 || !Bind(false)) {
    return;
  }
  alDeleteSources(1, &voice);
  std::erase(voices_, voice);
}

void AudioDevice::Start(VoiceId voice, const AudioClip& clip, const Settings& settings) {
  if (voice == 0 || !Bind(false)) {
    return;
  }
  // The buffer of a playing source cannot be replaced, hence the stop first. Settings are applied
  // before playing so that the sound starts at its own volume and pitch.
  alSourceStop(voice);
  alSourcei(voice, AL_BUFFER, static_cast<ALint>(BufferFor(clip)));
  Apply(voice, settings);
  alSourcePlay(voice);
}

void AudioDevice::Stop(VoiceId voice) {
  if (voice != 0 && Bind(false)) {
    alSourceStop(voice);
  }
}

void AudioDevice::Apply(VoiceId voice, const Settings& settings) {
  if (voice == 0 || !Bind(false)) {
    return;
  }
  alSourcef(voice, AL_GAIN, settings.volume);
  alSourcef(voice, AL_PITCH, settings.pitch);
  alSourcei(voice, AL_LOOPING, settings.isLooping ? AL_TRUE : AL_FALSE);
}

void AudioDevice::PlayOneShot(const void* owner, const AudioClip& clip, float volume, float pitch) {
  if (!Bind(true)) {
    return;
  }
  // A free voice if there is one, else the one that started longest ago.
  PoolVoice* chosen = nullptr;
  // If all voices are busy and started as plays 7, 5 and 9, the one with 5 is cut off.
  for (PoolVoice& voice : pool_) {
    if (!IsSourcePlaying(voice.source)) {
      chosen = &voice;
      break;
    }
    if (chosen == nullptr || voice.startedAt < chosen->startedAt) {
      chosen = &voice;
    }
  }
  chosen->owner = owner;
  chosen->startedAt = ++plays_;
  alSourceStop(chosen->source);
  // Looping stays at OpenAL's default, off, so the sound ends by itself and its voice becomes
  // free.
  alSourcei(chosen->source, AL_BUFFER, static_cast<ALint>(BufferFor(clip)));
  alSourcef(chosen->source, AL_GAIN, volume);
  alSourcef(chosen->source, AL_PITCH, pitch);
  alSourcePlay(chosen->source);
}

void AudioDevice::SetOneShotVolume(const void* owner, float volume) {
  if (!Bind(false)) {
    return;
  }
  // A voice keeps its owner after its sound ends, until it is reused or StopOneShots clears it.
  // The volume replaces the one given to PlayOneShot rather than scaling it.
  for (const PoolVoice& voice : pool_) {
    if (voice.owner == owner) {
      alSourcef(voice.source, AL_GAIN, volume);
    }
  }
}

void AudioDevice::StopOneShots(const void* owner) {
  if (!Bind(false)) {
    return;
  }
  for (PoolVoice& voice : pool_) {
    if (voice.owner == owner) {
      alSourceStop(voice.source);
      voice.owner = nullptr;
    }
  }
}

// Paused and finished voices do not count, and asking does not open the output.
int AudioDevice::PlayingVoiceCount() {
  if (!Bind(false)) {
    return 0;
  }
  const auto playing = [](unsigned source) { return IsSourcePlaying(source); };
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), playing) +
      std::count_if(pool_.begin(), pool_.end(), [&](const PoolVoice& v) { return playing(v.source); }));
}

}  // namespace ink
