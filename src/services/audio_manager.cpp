/*
 * Plays the game's named sounds through one audio source per record, on an object kept across
 * scene loads. The level data is checked and read into records, creation gives each record its
 * source, and the play and stop methods then find a record by name. The source carries the current
 * pitch and volume while the record keeps the configured ones, which lets later calls restore
 * them. An unknown name gives a warning and no sound.
 */
#include "services/audio_manager.hpp"

#include <algorithm>

#include "core/pref_keys.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/single_instance.hpp"
#include "platform/store/pref_store.hpp"

namespace ink {
namespace {

constexpr std::string_view kStarHit = "StarHit";
constexpr float kMinRandomPitch = 1.0f;
constexpr float kMaxRandomPitch = 1.4f;

}  // namespace

// Stops at the first problem. Unknown keys are refused, so a misspelt "volume" is reported instead
// of silently leaving the default.
bool FieldCodec<Sound>::Check(const Json& v, CheckContext& ctx) {
  if (!v.is_object()) {
    return ctx.Fail(
        "expected a sound {\"name\": ..., \"clip\": ..., \"volume\": ..., \"pitch\": ..., \"loop\": ...}");
  }
  for (const auto& [key, value] : v.items()) {
    const bool isText = key == "name" || key == "clip";
    const bool isNumber = key == "volume" || key == "pitch";
    if (!isText && !isNumber && key != "loop") {
      return ctx.Fail("unknown key \"" + key + "\" in a sound");
    }
    if (isText && !value.is_string()) {
      return ctx.Fail("\"" + key + "\": expected text");
    }
    if (isNumber && !IsFloatNumber(value)) {
      return ctx.Fail("\"" + key + "\": expected a number");
    }
    if (key == "loop" && !value.is_boolean()) {
      return ctx.Fail("\"loop\": expected true or false");
    }
  }
  for (const char* required : {"name", "clip"}) {
    if (!v.contains(required)) {
      return ctx.Fail(std::string("a sound needs \"") + required + "\"");
    }
  }
  return true;
}

void FieldCodec<Sound>::Read(const Json& v, Sound& out, LinkContext&) {
  // Starting from a fresh record gives omitted optional keys their defaults, not values left in
  // `out`. Name and clip are read without a test because Check requires them.
  out = Sound{};
  out.name = v["name"].get<std::string>();
  out.clip = v["clip"].get<std::string>();
  out.volume = v.value("volume", out.volume);
  out.pitch = v.value("pitch", out.pitch);
  out.loop = v.value("loop", out.loop);
}

AudioManager* AudioManager::Instance(const Engine& engine) {
  return SingleInstance<AudioManager>::Of(engine);
}

void AudioManager::OnCreate() {
  if (!SingleInstance<AudioManager>::Claim(*this)) {
    // A later scene's copy: the first manager keeps playing; this one never does.
    sounds.clear();
    GetEngine().Destroy(Object());
    return;
  }
  GetEngine().KeepAcrossLoads(Object());
  for (Sound& sound : sounds) {
    AudioSource& source = Object().Add<AudioSource>();
    source.SetClip(sound.clip);
    source.SetLabel(sound.name);
    source.SetLoop(sound.loop);
    source.SetVolume(sound.volume);
    source.SetPitch(sound.pitch);
    // The playing methods use this pointer without a null test, so every record left in `sounds`
    // must have been given its source here.
    sound.source = &source;
  }
}

void AudioManager::OnStart() {
  // Runs after creation has attached the sources, so a stored mute applies from the start. For a
  // later copy the list is empty and nothing happens.
  SetSoundOnOrOff();
}

void AudioManager::OnDestroy() {
  SingleInstance<AudioManager>::Release(*this);
}

Sound* AudioManager::Find(std::string_view name) {
  const auto it = std::find_if(sounds.begin(), sounds.end(), [&](const Sound& s) { return s.name == name; });
  if (it == sounds.end()) {
    std::string warning = "Sound: ";
    warning += name;
    warning += " not found!";
    GetEngine().GetLog().Warning(warning);
    return nullptr;
  }
  return &*it;
}

void AudioManager::Play(std::string_view name) {
  if (Sound* sound = Find(name)) {
    // Restores the configured pitch, since PlayRndPitch may have left a random one on the same
    // source.
    sound->source->SetPitch(sound->pitch);
    sound->source->Play();
  }
}

void AudioManager::PlayWithDelay(std::string_view name, float delay) {
  // The name is looked up before the wait, so an unknown one is reported at once.
  if (const Sound* sound = Find(name)) {
    PlayAfterDelay(*sound, delay);
  }
}

Routine AudioManager::PlayAfterDelay(const Sound& sound, float delay) {
  // `sound` is one of this manager's records, which live as long as the sequence can.
  co_await Wait(delay);
  // Set after the wait, so a random pitch applied during the delay does not carry over.
  sound.source->SetPitch(sound.pitch);
  sound.source->Play();
}

void AudioManager::PlayStarHit() {
  if (Sound* sound = Find(kStarHit)) {
    // Leaves the source's pitch as it stands, unlike Play.
    sound->source->PlayOneShot();
  }
}

void AudioManager::Stop(std::string_view name) {
  if (Sound* sound = Find(name)) {
    sound->source->Stop();
  }
}

void AudioManager::PlayRndPitch(std::string_view name) {
  if (Sound* sound = Find(name)) {
    // Changes only the source; the record keeps its own pitch for the next Play.
    sound->source->SetPitch(GetEngine().GetRandom().Range(kMinRandomPitch, kMaxRandomPitch));
    sound->source->Play();
  }
}

void AudioManager::SetSoundOnOrOff() {
  // With nothing stored the sound is on; any stored value other than 1 mutes it.
  const bool isOn = GetEngine().Get<PrefStore>().GetInt(pref::kSound, 1) == 1;
  for (Sound& sound : sounds) {
    // Muting sets the volume to 0 and stops nothing, so a running loop can be heard again when
    // sound returns. A record at 0.6 goes to 0 and back to 0.6, because its own volume is not
    // overwritten.
    sound.source->SetVolume(isOn ? sound.volume : 0);
  }
}

ComponentType AudioManager::Describe() {
  return ComponentType::Of<AudioManager>("AudioManager").Field("sounds", &AudioManager::sounds);
}

}  // namespace ink
