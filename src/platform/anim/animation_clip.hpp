#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/anim/animation_curve.hpp"
#include "platform/scene/handle.hpp"

namespace ink {

class Component;
class SceneObject;

// The property a track animates, and its channels:
//   Position, Scale   local position / local scale: x, y and optionally z (a z not given is kept)
//   Rotation          local rotation, degrees counter-clockwise
//   Color, Alpha      the SpriteRenderer's colour (r, g, b and optionally a) / its alpha alone
//   ImageColor/Alpha  the same for a UI Image
//   TextColor/Alpha   the same for a Text
//   Active            the object's own active flag (keys true/false; it switches at each key)
enum class AnimProperty {
  Position,
  Scale,
  Rotation,
  Color,
  Alpha,
  ImageColor,
  ImageAlpha,
  TextColor,
  TextAlpha,
  Active
};

template <>
struct EnumNames<AnimProperty> {
  static constexpr std::pair<const char*, AnimProperty> kValues[] = {
      {"position", AnimProperty::Position},     {"scale", AnimProperty::Scale},
      {"rotation", AnimProperty::Rotation},     {"color", AnimProperty::Color},
      {"alpha", AnimProperty::Alpha},           {"imageColor", AnimProperty::ImageColor},
      {"imageAlpha", AnimProperty::ImageAlpha}, {"textColor", AnimProperty::TextColor},
      {"textAlpha", AnimProperty::TextAlpha},   {"active", AnimProperty::Active}};
};

// The name of a property as the data writes it ("scale", "imageAlpha").
const char* AnimPropertyName(AnimProperty property);

// One animated property of one object: the animated object itself (path "") or a descendant by a
// relative name path ("PlayerSprite", "Edge/Outline"), found as SceneObject::FindChild finds it.
// Immutable once read; shared by every animator that plays its clip.
struct TrackDef {
  static constexpr int kMaxChannels = 4;

  std::string path;
  AnimProperty property = AnimProperty::Position;
  Interpolation interpolation = Interpolation::Linear;  // Active tracks always step
  int channelCount = 1;
  std::array<AnimationCurve, kMaxChannels> channels;  // the first channelCount are used

  // A readable name for messages: "PlayerSprite scale", "(self) alpha".
  std::string Label() const;
};

// What a track writes to in one animated object's tree: the target object and, for colour
// properties, its renderer, image or text. Held across frames; the object handle tells when the
// target is gone (a component lives exactly as long as its object).
struct TrackTarget {
  ObjectRef object;
  Component* component = nullptr;

  // Finds the track's target under `root`. False, with the target emptied, when there is no object
  // at the path or it lacks the component the property needs.
  bool Bind(const TrackDef& track, SceneObject& root);
  // Writes the track's value at clip time `t` (seconds); nothing when the target is gone or unbound.
  void Write(const TrackDef& track, float t) const;
};

// A key-framed animation: tracks sampled at a time in [0, length]. Immutable once read.
struct ClipDef {
  std::string name;
  float length = 0;  // seconds, more than 0; every key lies within it
  bool isLooping = false;
  std::vector<TrackDef> tracks;

  // The clip time after `stateSeconds` in a state that plays the clip: wrapped into [0, length)
  // when looping, held at `length` once past it otherwise.
  float ClipTime(double stateSeconds) const;
};

}  // namespace ink
