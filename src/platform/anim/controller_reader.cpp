#include "platform/anim/controller_reader.hpp"

#include <algorithm>
#include <initializer_list>

#include "platform/data/json_reader.hpp"

namespace ink {

namespace {

constexpr std::string_view kAny = "any";

// Reads one controller file; every failure throws a DataError naming where it lies.
class ControllerReader {
 public:
  ControllerReader(const std::string& name, const std::string& file) : name_(name), file_(file) {}

  ControllerDef Read(const Json& json) {
    const std::string top;
    ExpectObject(json, top, {"defaultState", "states", "clips", "transitions"});
    ControllerDef def;
    def.name = name_;
    if (const auto clips = json.find("clips"); clips != json.end()) {
      ExpectList(*clips, "clips", false);
      for (std::size_t i = 0; i < clips->size(); ++i) {
        def.clips.push_back(ReadClip((*clips)[i], "clips[" + std::to_string(i) + "]"));
        for (std::size_t j = 0; j + 1 < def.clips.size(); ++j) {
          if (def.clips[j].name == def.clips.back().name) {
            Fail(ClipWhere(def.clips.back().name), "a second clip of that name");
          }
        }
      }
    }
    const auto states = json.find("states");
    if (states == json.end()) {
      Fail(top, "missing \"states\" (a list of at least one state)");
    }
    ExpectList(*states, "states", true);
    for (std::size_t i = 0; i < states->size(); ++i) {
      def.states.push_back(ReadState((*states)[i], "states[" + std::to_string(i) + "]", def));
    }
    if (const auto initial = json.find("defaultState"); initial != json.end()) {
      def.defaultState = StateIndex(*initial, def, "defaultState", false);
    }
    if (const auto transitions = json.find("transitions"); transitions != json.end()) {
      ExpectList(*transitions, "transitions", false);
      for (std::size_t i = 0; i < transitions->size(); ++i) {
        def.transitions.push_back(
            ReadTransition((*transitions)[i], "transitions[" + std::to_string(i) + "]", def));
      }
    }
    return def;
  }

 private:
  [[noreturn]] void Fail(const std::string& where, std::string_view reason) const {
    throw DataError({file_, "controller \"" + name_ + "\"", where}, reason);
  }

  static std::string ClipWhere(const std::string& clipName) { return "clip \"" + clipName + "\""; }
  static std::string Join(const std::string& where, const std::string& key) {
    return where.empty() ? key : where + ": " + key;
  }

  void ExpectObject(const Json& json, const std::string& where,
                    std::initializer_list<std::string_view> keys) const {
    if (!json.is_object()) {
      Fail(where, "expected an object {...}");
    }
    for (const auto& [key, value] : json.items()) {
      if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
        Fail(Join(where, key), "unknown field");
      }
    }
  }

  void ExpectList(const Json& json, const std::string& where, bool isNonEmpty) const {
    if (!json.is_array() || (isNonEmpty && json.empty())) {
      Fail(where, isNonEmpty ? "expected a list of at least one item" : "expected a list");
    }
  }

  std::string Text(const Json& json, const std::string& where, const char* key) const {
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string()) {
      Fail(Join(where, key), "expected a text");
    }
    return it->get<std::string>();
  }

  bool Flag(const Json& json, const std::string& where, const char* key) const {
    const auto it = json.find(key);
    if (it == json.end()) {
      return false;
    }
    if (!it->is_boolean()) {
      Fail(Join(where, key), "expected true or false");
    }
    return it->get<bool>();
  }

  ClipDef ReadClip(const Json& json, const std::string& at) {
    ExpectObject(json, at, {"name", "length", "isLooping", "tracks"});
    ClipDef clip;
    clip.name = Text(json, at, "name");
    const std::string where = ClipWhere(clip.name);
    clip.isLooping = Flag(json, where, "isLooping");
    const auto tracks = json.find("tracks");
    if (tracks == json.end()) {
      Fail(where, "missing \"tracks\" (a list of at least one track)");
    }
    ExpectList(*tracks, Join(where, "tracks"), true);
    float lastKey = 0;
    for (std::size_t i = 0; i < tracks->size(); ++i) {
      clip.tracks.push_back(ReadTrack((*tracks)[i], where + ", track " + std::to_string(i)));
      lastKey = std::max(lastKey, clip.tracks.back().channels[0].Keys().back().time);
    }
    if (const auto length = json.find("length"); length != json.end()) {
      if (!IsFloatNumber(*length) || !(length->get<float>() > 0)) {
        Fail(Join(where, "length"), "expected a number of seconds above 0");
      }
      clip.length = length->get<float>();
      if (lastKey > clip.length) {
        Fail(Join(where, "length"), "a key at " + std::to_string(lastKey) + " s lies past the clip's length");
      }
    } else if (lastKey > 0) {
      clip.length = lastKey;
    } else {
      Fail(where, "no \"length\" and every key at time 0: the clip would last no time");
    }
    return clip;
  }

  // Values per key for a property: the fewest and the most.
  static std::pair<int, int> ChannelRange(AnimProperty property) {
    switch (property) {
      case AnimProperty::Position:
      case AnimProperty::Scale:
        return {2, 3};
      case AnimProperty::Color:
      case AnimProperty::ImageColor:
      case AnimProperty::TextColor:
        return {3, 4};
      default:
        return {1, 1};
    }
  }

  TrackDef ReadTrack(const Json& json, const std::string& at) {
    ExpectObject(json, at, {"path", "property", "interpolation", "keys"});
    TrackDef track;
    if (const auto path = json.find("path"); path != json.end()) {
      if (!path->is_string()) {
        Fail(Join(at, "path"), "expected a text (\"\" for the animated object itself)");
      }
      track.path = path->get<std::string>();
    }
    const auto property = json.find("property");
    if (property == json.end()) {
      Fail(at, "missing \"property\"");
    }
    ReadEnum(*property, track.property, Join(at, "property"));
    const std::string where = at + " (" + track.Label() + ")";
    const bool isActive = track.property == AnimProperty::Active;
    if (const auto mode = json.find("interpolation"); mode != json.end()) {
      if (isActive) {
        Fail(Join(where, "interpolation"), "an active track switches at its keys and takes no interpolation");
      }
      ReadEnum(*mode, track.interpolation, Join(where, "interpolation"));
    }
    const auto keys = json.find("keys");
    if (keys == json.end()) {
      Fail(where, "missing \"keys\"");
    }
    const std::string keysWhere = Join(where, "keys");
    ExpectList(*keys, keysWhere, true);
    const auto [fewest, most] = ChannelRange(track.property);
    std::vector<std::vector<Keyframe>> channels;
    for (std::size_t i = 0; i < keys->size(); ++i) {
      const Json& key = (*keys)[i];
      const std::string keyWhere = keysWhere + "[" + std::to_string(i) + "]";
      const std::string shape = isActive ? "[time, true or false]"
                                         : "[time, " + std::to_string(fewest) +
                                               (fewest == most ? "" : " or " + std::to_string(most)) +
                                               (most == 1 ? " value]" : " values]");
      if (!key.is_array() || key.size() < static_cast<std::size_t>(fewest) + 1 ||
          key.size() > static_cast<std::size_t>(most) + 1) {
        Fail(keyWhere, "expected " + shape);
      }
      const int count = static_cast<int>(key.size()) - 1;
      if (i == 0) {
        track.channelCount = count;
        channels.resize(count);
      } else if (count != track.channelCount) {
        Fail(keyWhere, "every key of a track has the same number of values (" +
                           std::to_string(track.channelCount) + " in key 0)");
      }
      if (!IsFloatNumber(key[0]) || key[0].get<float>() < 0) {
        Fail(keyWhere, "the time is a number of seconds from 0");
      }
      const float time = key[0].get<float>();
      if (i > 0 && !(time > channels[0].back().time)) {
        Fail(keyWhere, "times must increase from key to key");
      }
      for (int c = 0; c < count; ++c) {
        const Json& value = key[c + 1];
        const bool isFine = isActive ? value.is_boolean() : IsFloatNumber(value);
        if (!isFine) {
          Fail(keyWhere, "expected " + shape);
        }
        const float number = isActive ? (value.get<bool>() ? 1.0f : 0.0f) : value.get<float>();
        channels[c].push_back({.time = time, .value = number});
      }
    }
    for (int c = 0; c < track.channelCount; ++c) {
      AnimationCurve::SetTangents(channels[c], track.interpolation);
      track.channels[c] = AnimationCurve(std::move(channels[c]));
    }
    return track;
  }

  // Checked by the enum's field codec, so the message lists the names as the scene loader's does.
  template <class E>
  void ReadEnum(const Json& json, E& out, const std::string& where) {
    std::vector<RefNeed> needs;
    static const Registry kNoTypes;  // an enum's check looks up no component type
    CheckContext check{kNoTypes, needs, {}};
    if (!FieldCodec<E>::Check(json, check)) {
      Fail(where, check.error);
    }
    for (const auto& [name, value] : EnumNames<E>::kValues) {
      if (json.get<std::string>() == name) {
        out = value;
      }
    }
  }

  StateDef ReadState(const Json& json, const std::string& at, const ControllerDef& def) {
    ExpectObject(json, at, {"name", "clip"});
    StateDef state;
    state.name = Text(json, at, "name");
    const std::string where = "state \"" + state.name + "\"";
    if (state.name == kAny) {
      Fail(where, "\"any\" stands for every state in transitions and cannot name one");
    }
    if (def.FindState(state.name) >= 0) {
      Fail(where, "a second state of that name");
    }
    if (json.contains("clip")) {
      const std::string clip = Text(json, where, "clip");
      const auto found =
          std::find_if(def.clips.begin(), def.clips.end(), [&](const ClipDef& c) { return c.name == clip; });
      if (found == def.clips.end()) {
        Fail(Join(where, "clip"), "no clip named \"" + clip + "\"");
      }
      state.clip = static_cast<int>(found - def.clips.begin());
    }
    return state;
  }

  int StateIndex(const Json& json, const ControllerDef& def, const std::string& where, bool canBeAny) const {
    if (!json.is_string()) {
      Fail(where, canBeAny ? "expected a state name or \"any\"" : "expected a state name");
    }
    const std::string name = json.get<std::string>();
    if (canBeAny && name == kAny) {
      return TransitionDef::kAnyState;
    }
    const int index = def.FindState(name);
    if (index < 0) {
      Fail(where, "no state named \"" + name + "\"");
    }
    return index;
  }

  TransitionDef ReadTransition(const Json& json, const std::string& where, ControllerDef& def) {
    ExpectObject(json, where, {"from", "to", "trigger", "atEnd"});
    TransitionDef transition;
    for (const char* key : {"from", "to"}) {
      if (!json.contains(key)) {
        Fail(Join(where, key), "missing (a state name)");
      }
    }
    transition.from = StateIndex(json["from"], def, Join(where, "from"), true);
    transition.to = StateIndex(json["to"], def, Join(where, "to"), false);
    transition.isAtEnd = Flag(json, where, "atEnd");
    if (json.contains("trigger")) {
      const std::string trigger = Text(json, where, "trigger");
      if (trigger.empty()) {
        Fail(Join(where, "trigger"), "a trigger needs a name");
      }
      transition.trigger = def.FindTrigger(trigger);
      if (transition.trigger < 0) {
        transition.trigger = static_cast<int>(def.triggers.size());
        def.triggers.push_back(trigger);
      }
    }
    if (transition.trigger < 0 && !transition.isAtEnd) {
      Fail(where, "a transition needs a \"trigger\", \"atEnd\": true, or both");
    }
    if (transition.isAtEnd && def.ClipOf(transition.from) == nullptr) {
      Fail(Join(where, "atEnd"), transition.from == TransitionDef::kAnyState
                                     ? "a transition from any state fires on a trigger, not at a clip's end"
                                     : "the state it leaves plays no clip, so it has no end");
    }
    if (transition.from == TransitionDef::kAnyState && transition.trigger < 0) {
      Fail(where, "a transition from any state needs a trigger");
    }
    return transition;
  }

  const std::string& name_;
  const std::string& file_;
};

}  // namespace

ControllerDef ReadController(const Json& json, const std::string& name, const std::string& file) {
  return ControllerReader(name, file).Read(json);
}

ControllerDef ParseController(std::string_view text, const std::string& name, const std::string& file) {
  return ReadController(ParseJson(text, file), name, file);
}

}  // namespace ink
