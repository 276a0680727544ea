#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "platform/anim/animation_curve.hpp"
#include "platform/data/field_channels.hpp"
#include "platform/scene/handle.hpp"

namespace ink {

class Component;
class ComponentType;
class SceneObject;
struct FieldAnimation;

// A property of an animated object itself that tracks may drive, as float channels:
//   position, scale   local position / local scale: x, y and optionally z (a z not given is kept)
//   rotation          local rotation, degrees counter-clockwise
//   active            the object's own active flag (keys true/false; it switches at each key)
struct ObjectProperty {
  const char* name;
  ChannelShape shape;
  void (*get)(const SceneObject& object, float* channels);
  void (*set)(SceneObject& object, const float* channels);
};

// The object's own properties, by the names the data uses.
std::span<const ObjectProperty> ObjectProperties();

// One animated property of one object: the animated object itself (path "") or a descendant by a
// relative name path ("PlayerSprite", "Edge/Outline"), found as SceneObject::FindChild finds it.
// What it drives is either a property of that object or an animatable field (see
// ComponentType::AnimatedField) of the object's first component of a registered type; the reader
// resolves the data's name for it when the controller is read. Immutable once read; shared by
// every animator that plays its clip.
struct TrackDef {
  static constexpr int kMaxChannels = 4;

  std::string path;
  std::string property;  // as the data names it: "scale", "alpha", "SpriteRenderer.color"
  const ObjectProperty* objectProperty = nullptr;  // for a property of the object itself; else:
  const ComponentType* componentType = nullptr;    // owned by the registry the reader was given
  const FieldAnimation* field = nullptr;           // an animatable field of componentType
  // The keys drive channels [firstChannel, firstChannel + channelCount) of the value; the other
  // channels keep theirs.
  int firstChannel = 0;
  int channelCount = 1;
  Interpolation interpolation = Interpolation::Linear;  // switches always step
  std::array<AnimationCurve, kMaxChannels> channels;    // the first channelCount are used

  // What it drives is a flag: keys true/false, the value stepping from key to key.
  bool IsSwitch() const;
  // Whether the track drives an object's active flag: such tracks are written after the others.
  bool SetsActiveFlag() const;
  // A readable name for messages: "PlayerSprite scale", "(self) alpha".
  std::string Label() const;
};

// What a track writes to in one animated object's tree: the target object and, for a component
// field, the component. Held across frames; the object handle tells when the target is gone (a
// component lives exactly as long as its object).
struct TrackTarget {
  ObjectRef object;
  Component* component = nullptr;

  // Finds the track's target under `root`. False, with the target emptied, when there is no object
  // at the path or it lacks the component the track drives.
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
