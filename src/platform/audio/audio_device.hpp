#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_clip.hpp"
#include "platform/base/log.hpp"

struct ALCdevice_struct;
struct ALCcontext_struct;

namespace ink {

// The sound output: the system's default OpenAL device, opened on first use. With no device (none
// installed, or the null and wave back ends chosen by ALSOFT_DRIVERS / ALSOFT_CONF failing) one
// warning is logged and every call after that does nothing, so the game runs silent. The output
// mixes in real time: nothing in the game may wait for it or read its state to decide anything.
//
// A voice is one OpenAL source, owned by one audio player. One-shots come from a small shared pool,
// so several can sound over each other; when all are busy the oldest is cut off.
// Several devices may be open at once (one per game session); each call makes its own current.
// Main thread only.
class AudioDevice {
 public:
  using VoiceId = std::uint32_t;  // 0 names no voice

  struct Settings {
    float volume = 1;  // gain, 0 silent, 1 the clip as it is
    float pitch = 1;   // playback rate, 1 the clip's own
    bool isLooping = false;
  };

  // `log` receives the warning about a missing output; it must outlive every call. Without
  // `hasOutput` nothing is ever opened: every call does nothing, and nothing is logged.
  explicit AudioDevice(Log& log, bool hasOutput = true);
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;
  // Stops everything and closes the device (a wave recording is complete after this).
  ~AudioDevice();

  // Opens the output on the first call; whether there is one.
  bool IsOpen();

  // A voice for a player; 0 when there is no output or no voice left.
  VoiceId NewVoice();
  void DeleteVoice(VoiceId voice);
  // Plays `clip` from its beginning on the voice, cutting off what the voice was playing.
  void Start(VoiceId voice, const AudioClip& clip, const Settings& settings);
  void Stop(VoiceId voice);
  // Takes effect at once on what the voice is playing.
  void Apply(VoiceId voice, const Settings& settings);

  // Plays `clip` once on a pooled voice, over whatever else sounds. `owner` tags the voice so that
  // the owner's later volume changes and stops reach it.
  void PlayOneShot(const void* owner, const AudioClip& clip, float volume, float pitch);
  void SetOneShotVolume(const void* owner, float volume);
  void StopOneShots(const void* owner);

  // How many voices (own and pooled) the output is mixing right now; 0 without output.
  int PlayingVoiceCount();

 private:
  static constexpr int kOneShotVoices = 8;

  struct PoolVoice {
    unsigned source = 0;
    const void* owner = nullptr;
    std::uint64_t startedAt = 0;  // play counter value: the oldest is cut off first
  };

  enum class State { Closed, Open, Missing };

  // Makes this device's context current; false without output. Only the calls that play open the
  // device: the others have nothing to act on before the first play.
  bool Bind(bool mayOpen);
  bool Open();
  unsigned BufferFor(const AudioClip& clip);
  static bool IsSourcePlaying(unsigned source);

  Log& log_;
  State state_ = State::Closed;
  ALCdevice_struct* device_ = nullptr;  // OpenAL's ALCdevice
  ALCcontext_struct* context_ = nullptr;
  std::unordered_map<const AudioClip*, unsigned> buffers_;
  std::array<PoolVoice, kOneShotVoices> pool_{};
  std::vector<VoiceId> voices_;  // the players' own voices, alive
  std::uint64_t plays_ = 0;
};

}  // namespace ink
