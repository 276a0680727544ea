/*
 * Turns a controller's JSON into a ControllerDef, throwing at the first fault so that no partly
 * read definition leaves the reader. Clips are read first, then states, the default state and the
 * transitions, because each part turns names into indices into the lists read before it. Triggers
 * have no list of their own in the data: the transitions add them to the definition as they name
 * them. Errors are placed by a DataSite, which is made anew once a part's name is known, so that
 * later errors carry the name instead of the position in the list.
 */
#include "platform/anim/controller_reader.hpp"

#include <algorithm>
#include <utility>

#include "platform/data/json_reader.hpp"

namespace ink {

namespace {

// Compared with state names as well as with a transition's "from", so a state of this name could
// not be told from the wildcard.
constexpr std::string_view kAny = "any";

// The data's names for fields of components, besides the "COMPONENT.FIELD" a track may write for
// any animatable field. An alias drives the whole value, or one channel of it alone.
struct PropertyAlias {
  const char* name;
  const char* component;
  const char* field;
  int onlyChannel = -1;  // -1: the channels the field's shape allows, from the first
};

constexpr int kAlpha = 3;  // the alpha channel of a colour (see FieldChannels<Color>)

// Entries with kAlpha take one value per key, as in [0.5, 1]; the others take as many as the field
// itself allows.
constexpr PropertyAlias kAliases[] = {
    {"color", "SpriteRenderer", "color"}, {"alpha", "SpriteRenderer", "color", kAlpha},
    {"imageColor", "Image", "color"},     {"imageAlpha", "Image", "color", kAlpha},
    {"textColor", "Text", "color"},       {"textAlpha", "Text", "color", kAlpha},
};

// Reads one controller file; every failure throws a DataError naming where it lies.
class ControllerReader {
 public:
  ControllerReader(const std::string& name, const std::string& file, const Registry& registry)
      : name_(name), file_(file), registry_(registry) {}

  ControllerDef Read(const Json& json) {
    const DataSite place = Place({});
    const JsonNode root(json, place);
    root.Object("an object {...}").OnlyKeys({"defaultState", "states", "clips", "transitions"});
    ControllerDef def;
    def.name = name_;
    if (const auto clips = root.Find("clips")) {
      clips->List();
      for (std::size_t i = 0; i < clips->Size(); ++i) {
        def.clips.push_back(ReadClip(clips->Value()[i], clips->Item(i).Field()));
        // Compares the clip just added with those before it; j + 1 stops short of the clip itself,
        // so the first clip is compared with nothing.
        for (std::size_t j = 0; j + 1 < def.clips.size(); ++j) {
          if (def.clips[j].name == def.clips.back().name) {
            const DataSite clip = Place(ClipLabel(def.clips.back().name));
            throw DataError(clip, "a second clip of that name");
          }
        }
      }
    }
    const JsonNode states = root.Required("states");
    states.List("a list of at least one item", 1);
    for (std::size_t i = 0; i < states.Size(); ++i) {
      // The definition passed in holds all clips but only the states before this one, which is
      // what ReadState needs to resolve the clip and find duplicates.
      def.states.push_back(ReadState(states.Value()[i], states.Item(i).Field(), def));
    }
    // When left out, the index stays 0, which is a valid state because the list has at least one
    // item.
    if (const auto initial = root.Find("defaultState")) {
      def.defaultState = StateIndex(*initial, def, false);
    }
    if (const auto transitions = root.Find("transitions")) {
      transitions->List();
      for (std::size_t i = 0; i < transitions->Size(); ++i) {
        // The definition is passed to be changed here: a transition may append a new trigger to
        // it.
        def.transitions.push_back(ReadTransition(transitions->Value()[i], transitions->Item(i).Field(), def));
      }
    }
    return def;
  }

 private:
  // The place of a part of the controller: `controller "Ball": clip "Spawn"`.
  DataSite Place(const std::string& label) const {
    std::string where = "controller \"" + name_ + "\"";
    if (!label.empty()) {
      where += ": " + label;
    }
    return {file_, std::move(where), {}};
  }

  static std::string ClipLabel(const std::string& clipName) { return "clip \"" + clipName + "\""; }

  ClipDef ReadClip(const Json& json, const std::string& label) {
    const DataSite at = Place(label);
    JsonNode(json, at).Object("an object {...}").OnlyKeys({"name", "length", "isLooping", "tracks"});
    ClipDef clip;
    // Until the name is read, errors can only point at the clip by its position in the list.
    clip.name = JsonNode(json, at).Required("name").Text();
    const std::string clipLabel = ClipLabel(clip.name);
    const DataSite place = Place(clipLabel);
    const JsonNode node(json, place);
    if (const auto looping = node.Find("isLooping")) {
      clip.isLooping = looping->Flag();
    }
    const JsonNode tracks = node.Required("tracks");
    tracks.List("a list of at least one item", 1);
    float lastKey = 0;
    for (std::size_t i = 0; i < tracks.Size(); ++i) {
      clip.tracks.push_back(ReadTrack(tracks.Value()[i], clipLabel + ", track " + std::to_string(i)));
      // All channels of a track share their key times, and these increase, so the last key of
      // channel 0 is the track's latest. The maximum over the tracks is the least length the clip
      // can have.
      lastKey = std::max(lastKey, clip.tracks.back().channels[0].Keys().back().time);
    }
    if (const auto length = node.Find("length")) {
      clip.length = length->Number("a number of seconds above 0");
      // The negated comparison refuses a NaN along with zero and negative lengths.
      if (!(clip.length > 0)) {
        length->Expected("a number of seconds above 0");
      }
      // A length beyond the last key is allowed: keys up to 0.22 fit a length of 0.3 but not one
      // of 0.2.
      if (lastKey > clip.length) {
        length->Fail("a key at " + std::to_string(lastKey) + " s lies past the clip's length");
      }
    } else if (lastKey > 0) {
      // Without a length, tracks ending at 0.12 and 0.22 give a clip of 0.22 seconds.
      clip.length = lastKey;
    } else {
      // A clip that only sets values at time 0 must state its length, since there is no later key
      // to take it from.
      node.Fail("no \"length\" and every key at time 0: the clip would last no time");
    }
    return clip;
  }

  // Points the track at what the data's property name drives: a property of the object, an alias
  // of a component's field, or "COMPONENT.FIELD" of an animatable field the registry knows. Gives
  // the fewest and the most values a key may have.
  std::pair<int, int> ReadProperty(const JsonNode& node, TrackDef& track) const {
    const Json& value = node.Value();
    // Calling get on a value that is no text would throw the JSON library's own exception instead
    // of a DataError.
    track.property = value.is_string() ? value.get<std::string>() : std::string();
    // The object's own properties are tried first, then the aliases, then the dotted form; these
    // tracks leave componentType and field unset.
    if (const ObjectProperty* own = FindNamed(value, ObjectProperties())) {
      track.objectProperty = own;
      return {own->shape.fewest, own->shape.count};
    }
    std::string component, field;
    int onlyChannel = -1;
    if (const PropertyAlias* alias = FindNamed(value, kAliases)) {
      component = alias->component;
      field = alias->field;
      onlyChannel = alias->onlyChannel;
    } else if (const std::size_t dot = track.property.find('.'); dot != std::string::npos) {
      // Splits at the first dot: "SpriteRenderer.color" gives the component "SpriteRenderer" and
      // the field "color".
      component = track.property.substr(0, dot);
      field = track.property.substr(dot + 1);
    } else {
      std::string names = OneOfNames(ObjectProperties());
      for (const PropertyAlias& alias : kAliases) {
        names += ", ";
        names += alias.name;
      }
      node.Expected(names + ", or COMPONENT.FIELD naming an animatable field");
    }
    // Aliases are resolved through the registry too, so "alpha" fails unless SpriteRenderer is
    // registered with an animatable color.
    track.componentType = registry_.Find(component);
    const FieldInfo* info = track.componentType != nullptr ? track.componentType->FindField(field) : nullptr;
    if (info == nullptr || !info->animation) {
      node.Fail(component + "." + field + " is no animatable field of a registered component type");
    }
    // Points into the registry's own field record rather than at a copy, which ties the track to
    // the registry's lifetime.
    track.field = &*info->animation;
    // Such an alias narrows the track to one channel: "alpha" starts at channel 3 and takes
    // exactly one value per key, whatever the field's shape allows.
    if (onlyChannel >= 0) {
      track.firstChannel = onlyChannel;
      return {1, 1};
    }
    return {track.field->shape.fewest, track.field->shape.count};
  }

  TrackDef ReadTrack(const Json& json, const std::string& label) {
    const DataSite at = Place(label);
    const JsonNode unnamed(json, at);
    unnamed.Object("an object {...}").OnlyKeys({"path", "property", "interpolation", "keys"});
    TrackDef track;
    if (const auto path = unnamed.Find("path")) {
      track.path = path->Text(R"(a text ("" for the animated object itself))");
    }
    // Has to come before the keys and the interpolation: the property settles how many values a
    // key may have, whether the track is a switch, and the label used in later errors.
    const auto [fewest, most] = ReadProperty(unnamed.Required("property"), track);
    const DataSite place = Place(label + " (" + track.Label() + ")");
    const JsonNode node(json, place);
    const bool isSwitch = track.IsSwitch();
    if (const auto mode = node.Find("interpolation")) {
      if (isSwitch) {
        mode->Fail("a track of true/false keys switches at its keys and takes no interpolation");
      }
      track.interpolation = mode->Enum(EnumNames<Interpolation>::kValues);
    }
    // Bounds of 2 and 3 give "[time, 2 or 3 values]", and bounds of 1 and 1 give "[time, 1
    // value]".
    const std::string expected = isSwitch ? "[time, true or false]"
                                          : "[time, " + std::to_string(fewest) +
                                                (fewest == most ? "" : " or " + std::to_string(most)) +
                                                (most == 1 ? " value]" : " values]");
    const JsonNode keys = node.Required("keys");
    keys.List("a list of at least one item", 1);
    // The data lists whole keys, while the track keeps one curve per channel. The key [0.12, 1.15,
    // 1.15] therefore adds the value 1.15 at time 0.12 to channel 0 and to channel 1.
    std::vector<std::vector<Keyframe>> channels;
    for (std::size_t i = 0; i < keys.Size(); ++i) {
      const JsonNode key = keys.Item(i);
      const Json& values = key.Value();
      // The added 1 is the time in front of the values: bounds of 2 and 3 admit arrays of 3 or 4
      // items.
      if (!values.is_array() || values.size() < static_cast<std::size_t>(fewest) + 1 ||
          values.size() > static_cast<std::size_t>(most) + 1) {
        key.Expected(expected);
      }
      const int count = static_cast<int>(values.size()) - 1;
      // The first key fixes the channel count for the track. A colour that starts with 3 values
      // cannot have a key with 4 later, as its fourth curve would lack the earlier keys.
      if (i == 0) {
        track.channelCount = count;
        channels.resize(count);
      } else if (count != track.channelCount) {
        key.Fail("every key of a track has the same number of values (" + std::to_string(track.channelCount) +
                 " in key 0)");
      }
      const float time = key.Item(0).Number("a number of seconds from 0");
      if (time < 0) {
        key.Item(0).Expected("a number of seconds from 0");
      }
      // Channel 0 still ends with the previous key here, since this key's values are added below.
      // Equal times are refused too, so neighbouring keys are never 0 seconds apart.
      if (i > 0 && !(time > channels[0].back().time)) {
        key.Fail("times must increase from key to key");
      }
      for (int c = 0; c < count; ++c) {
        const Json& value = values[c + 1];
        // The type is checked before the value is taken. A switch track accepts only true and
        // false, not 1 and 0 written as numbers.
        if (!(isSwitch ? value.is_boolean() : IsFloatNumber(value))) {
          key.Expected(expected);
        }
        // Switch values become 1 and 0 so that they fit the same float keyframes as other tracks.
        const float number = isSwitch ? (value.get<bool>() ? 1.0f : 0.0f) : value.get<float>();
        channels[c].push_back({.time = time, .value = number});
      }
    }
    for (int c = 0; c < track.channelCount; ++c) {
      // Runs once all keys of the channel are in place, and before they are moved into the curve.
      AnimationCurve::SetTangents(channels[c], track.interpolation);
      track.channels[c] = AnimationCurve(std::move(channels[c]));
    }
    return track;
  }

  StateDef ReadState(const Json& json, const std::string& label, const ControllerDef& def) {
    const DataSite at = Place(label);
    const JsonNode unnamed(json, at);
    unnamed.Object("an object {...}").OnlyKeys({"name", "clip"});
    StateDef state;
    state.name = unnamed.Required("name").Text();
    const DataSite place = Place("state \"" + state.name + "\"");
    const JsonNode node(json, place);
    if (state.name == kAny) {
      node.Fail("\"any\" stands for every state in transitions and cannot name one");
    }
    // The state being read is not in the list yet, so a match is an earlier state of the same
    // name.
    if (def.FindState(state.name) >= 0) {
      node.Fail("a second state of that name");
    }
    if (const auto clipName = node.Find("clip")) {
      const std::string clip = clipName->Text();
      const auto found =
          std::find_if(def.clips.begin(), def.clips.end(), [&](const ClipDef& c) { return c.name == clip; });
      if (found == def.clips.end()) {
        clipName->Fail("no clip named \"" + clip + "\"");
      }
      // Kept as an index because, unlike a pointer, it stays right when the definition is copied.
      state.clip = static_cast<int>(found - def.clips.begin());
    }
    return state;
  }

  // When canBeAny is false, "any" is looked up like other names and fails as unknown, because
  // ReadState lets no state have that name.
  int StateIndex(const JsonNode& node, const ControllerDef& def, bool canBeAny) const {
    const std::string name = node.Text(canBeAny ? R"(a state name or "any")" : "a state name");
    if (canBeAny && name == kAny) {
      return TransitionDef::kAnyState;
    }
    const int index = def.FindState(name);
    if (index < 0) {
      node.Fail("no state named \"" + name + "\"");
    }
    return index;
  }

  TransitionDef ReadTransition(const Json& json, const std::string& label, ControllerDef& def) {
    const DataSite place = Place(label);
    const JsonNode node(json, place);
    node.Object("an object {...}").OnlyKeys({"from", "to", "trigger", "atEnd"});
    TransitionDef transition;
    // Both keys are fetched before either name is resolved, so a missing "to" is reported ahead of
    // an unknown state in "from".
    const JsonNode from = node.Required("from");
    const JsonNode to = node.Required("to");
    transition.from = StateIndex(from, def, true);
    transition.to = StateIndex(to, def, false);
    const auto atEnd = node.Find("atEnd");
    // Leaving "atEnd" out means the same as false.
    transition.isAtEnd = atEnd && atEnd->Flag();
    if (const auto triggerName = node.Find("trigger")) {
      const std::string trigger = triggerName->Text();
      if (trigger.empty()) {
        triggerName->Fail("a trigger needs a name");
      }
      // A trigger gets its index when it is first named: transitions naming HitGoal, Reset and
      // HitGoal hold 0, 1 and 0, and the list keeps two names.
      transition.trigger = def.FindTrigger(trigger);
      if (transition.trigger < 0) {
        transition.trigger = static_cast<int>(def.triggers.size());
        def.triggers.push_back(trigger);
      }
    }
    if (transition.trigger < 0 && !transition.isAtEnd) {
      node.Fail("a transition needs a \"trigger\", \"atEnd\": true, or both");
    }
    // ClipOf gives null for kAnyState as well, so "any" with "atEnd" is refused here even when a
    // trigger is given. The use of atEnd below is valid because isAtEnd is true only when the key
    // was found.
    if (transition.isAtEnd && def.ClipOf(transition.from) == nullptr) {
      atEnd->Fail(transition.from == TransitionDef::kAnyState
                      ? "a transition from any state fires on a trigger, not at a clip's end"
                      : "the state it leaves plays no clip, so it has no end");
    }
    if (transition.from == TransitionDef::kAnyState && transition.trigger < 0) {
      node.Fail("a transition from any state needs a trigger");
    }
    return transition;
  }

  // References, not copies: the reader is a temporary inside ReadController, whose arguments
  // outlive it.
  const std::string& name_;
  const std::string& file_;
  const Registry& registry_;
};

}  // namespace

ControllerDef ReadController(const Json& json, const std::string& name, const std::string& file,
                             const Registry& registry) {
  return ControllerReader(name, file, registry).Read(json);
}

ControllerDef ParseController(std::string_view text, const std::string& name, const std::string& file,
                              const Registry& registry) {
  // The file name goes to both steps, so syntax errors and content errors name the same source.
  return ReadController(ParseJson(text, file), name, file, registry);
}

}  // namespace ink
