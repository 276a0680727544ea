#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/audio/audio_clip.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

class AudioSystem;

// An audio player: one clip, by name from the session's ClipLibrary, with a volume, a pitch and a
// loop flag. Every Play, PlayOneShot and Stop is reported to the engine's trace with the player's
// pitch and volume at that moment, whether or not the session has a sound output, so a headless run
// shows every sound the game asked for.
//
// Whether it is playing follows the game clock (the clip's length over the pitch from the moment it
// started), never the output's own state: the output mixes in real time and may be missing.
class AudioSource : public Component {
 public:
  AudioSource() = default;
  ~AudioSource() override;

  const std::string& Clip() const { return clip_; }
  // A clip the library does not have is logged as a warning on the next play, which then sounds
  // nothing (but is still reported).
  void SetClip(std::string clipName);
  // The name this player's plays carry in the trace; the clip's name when empty.
  const std::string& Label() const { return label_.empty() ? clip_ : label_; }
  void SetLabel(std::string label) { label_ = std::move(label); }
  // Changes of volume, pitch and loop reach what is sounding at once; one-shots follow the volume.
  float Volume() const { return volume_; }
  void SetVolume(float volume);
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch);
  bool IsLooping() const { return isLooping_; }
  void SetLoop(bool isLooping);

  // Plays the clip from its beginning, cutting off this player's own earlier play (not its one-shots).
  void Play();
  // Plays the clip once more over whatever this player is sounding, at the current pitch; never loops.
  void PlayOneShot();
  // Stops the play and every one-shot of this player.
  void Stop();
  // Whether the play (until stopped, when looping) or a one-shot is still sounding, by the game clock.
  bool IsPlaying() const;

  static ComponentType Describe();

 private:
  // The session's sound, or null (an engine without one: the player only reports).
  AudioSystem* Audio();
  const AudioClip* ResolvedClip();
  // Seconds of the clip that the play has run through at the current game time.
  double PlayedSeconds() const;
  void ApplySettings();
  void Report(std::string_view op) const;

  std::string clip_;
  std::string label_;
  float volume_ = 1;
  float pitch_ = 1;
  bool isLooping_ = false;

  AudioSystem* audio_ = nullptr;  // set on first use; outlives the player
  std::uint32_t voice_ = 0;       // the player's own output voice; 0 before the first play or without output
  const AudioClip* resolved_ = nullptr;
  bool isResolved_ = false;

  // The play, on the game clock (seconds).
  bool isPlaying_ = false;
  double clipSecondsAtMark_ = 0;  // seconds of the clip played by `markTime_`
  double markTime_ = 0;           // game time of the last start or pitch change
  double oneShotsEnd_ = 0;        // game time at which the last one-shot ends
};

}  // namespace ink
