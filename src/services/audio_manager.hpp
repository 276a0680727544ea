#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_source.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// One named sound of the manager's list, filled in by the scene data (all but `source`):
//   {"name": "Shoot", "clip": "Shoot", "volume": 0.6, "pitch": 1, "loop": false}
struct Sound {
  std::string name;      // the key callers ask for; compared exactly
  std::string clip;      // the clip's name in the session's clip library
  float volume = 0.75f;  // the player's volume while sound is switched on, 0..1
  float pitch = 1;       // the player's pitch for ordinary plays
  bool loop = false;
  AudioSource* source = nullptr;  // made by the manager on its own object, which owns it
};

// "name" and "clip" are required; "volume", "pitch" and "loop" may be left out; no other keys.
template <>
struct FieldCodec<Sound> {
  static bool Check(const Json& v, CheckContext& ctx);
  static void Read(const Json& v, Sound& out, LinkContext& link);
};

// The one place that plays sounds: every record of `sounds` gets its own audio player on the
// manager's object, and any part of the game plays, delays, re-pitches or stops a sound by name
// through Instance(). The first manager of a session keeps its object across scene loads, so its
// sounds and delayed plays carry on through scene changes; a copy carried by a later scene removes
// its own object. Whether sound is heard follows the "Sound" preference (1 on, anything else silent).
class AudioManager : public Component {
 public:
  std::vector<Sound> sounds;  // in data order; a lookup takes the first record of the name

  // The session's live manager, or null when none has been made. Cleared with its object; every
  // session (engine) has its own.
  static AudioManager* Instance(const Engine& engine);

  // Each operation that takes a name logs "Sound: NAME not found!" as a warning, and does nothing
  // else, when no record carries the name.

  // Plays the sound from its beginning at its record's pitch.
  void Play(std::string_view name);
  // Plays the sound at its record's pitch `delay` seconds of game time from now, even if the scene
  // changes meanwhile; never cancelled.
  void PlayWithDelay(std::string_view name, float delay);
  Routine PlayAfterDelay(const Sound& sound, float delay);
  // Plays "StarHit" once over any earlier star hit still sounding, at its player's current pitch.
  void PlayStarHit();
  void Stop(std::string_view name);
  // Plays the sound at a random pitch from 1 to 1.4 (both included); the record's pitch is kept for
  // the next ordinary play.
  void PlayRndPitch(std::string_view name);
  // Gives every player its record's volume if "Sound" (default 1) is exactly 1, else volume 0.
  // Nothing starts or stops: a sound already playing turns audible or silent at once.
  void SetSoundOnOrOff();

  static ComponentType Describe();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  Sound* Find(std::string_view name);
};

}  // namespace ink
