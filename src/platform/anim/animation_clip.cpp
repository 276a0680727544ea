/*
 * Connects animation tracks to the objects and component fields they move. Values travel as small
 * float arrays: a getter fills the array, the track's curves replace the channels they drive, and
 * a setter puts the whole value back. Bind must succeed before Write has an effect, since it finds
 * the object and component that Write uses. ClipDef::ClipTime turns the time spent in a state into
 * the time at which the curves are sampled.
 */
#include "platform/anim/animation_clip.hpp"

#include <cmath>

#include "platform/data/registry.hpp"
#include "platform/scene/scene_object.hpp"

namespace ink {

namespace {

void GetPosition(const SceneObject& object, float* c) {
  FieldChannels<Vec3>::Get(object.LocalPosition(), c);
}
// The vector is built afresh from the channels, so the caller must pass the complete value. Write
// does so by calling the getter first.
void SetPosition(SceneObject& object, const float* c) {
  Vec3 position;
  FieldChannels<Vec3>::Set(position, c);
  object.SetLocalPosition(position);
}
void GetScale(const SceneObject& object, float* c) {
  FieldChannels<Vec3>::Get(object.LocalScale(), c);
}
void SetScale(SceneObject& object, const float* c) {
  Vec3 scale;
  FieldChannels<Vec3>::Set(scale, c);
  object.SetLocalScale(scale);
}
void GetRotation(const SceneObject& object, float* c) {
  FieldChannels<float>::Get(object.LocalRotation(), c);
}
void SetRotation(SceneObject& object, const float* c) {
  object.SetLocalRotation(c[0]);
}
void GetActive(const SceneObject& object, float* c) {
  FieldChannels<bool>::Get(object.IsActiveSelf(), c);
}
void SetActive(SceneObject& object, const float* c) {
  bool isActive = false;
  FieldChannels<bool>::Set(isActive, c);
  object.SetActive(isActive);
}

constexpr ObjectProperty kObjectProperties[] = {
    {"position", FieldChannels<Vec3>::kShape, GetPosition, SetPosition},
    {"scale", FieldChannels<Vec3>::kShape, GetScale, SetScale},
    {"rotation", FieldChannels<float>::kShape, GetRotation, SetRotation},
    {"active", FieldChannels<bool>::kShape, GetActive, SetActive},
};
// Tied to the table's order: "active" must stay at index 3, because SetsActiveFlag recognises it
// by this address.
constexpr const ObjectProperty* kActive = &kObjectProperties[3];

}  // namespace

std::span<const ObjectProperty> ObjectProperties() {
  return kObjectProperties;
}

bool TrackDef::IsSwitch() const {
  return objectProperty != nullptr ? objectProperty->shape.isSwitch
                                   : field != nullptr && field->shape.isSwitch;
}

bool TrackDef::SetsActiveFlag() const {
  return objectProperty == kActive;
}

std::string TrackDef::Label() const {
  std::string label = path.empty() ? "(self)" : path;
  label += ' ';
  label += property;
  return label;
}

bool TrackTarget::Bind(const TrackDef& track, SceneObject& root) {
  *this = {};
  // The target was emptied first and the object handle is filled last, so a failed Bind leaves a
  // target on which Write does nothing.
  SceneObject* at = track.path.empty() ? &root : root.FindChild(track.path);
  if (at == nullptr) {
    return false;
  }
  if (track.componentType != nullptr) {
    for (const auto& c : at->Components()) {
      if (track.componentType->Accepts(*c)) {
        component = c.get();
        break;
      }
    }
    if (component == nullptr) {
      return false;
    }
  }
  object = at->Ref();
  return true;
}

void TrackTarget::Write(const TrackDef& track, float t) const {
  SceneObject* target = object.Get();
  if (target == nullptr) {
    return;
  }
  // The whole value, then the channels the track drives over it.
  std::array<float, TrackDef::kMaxChannels> value{};
  // Reading first keeps the channels the track leaves alone. With position (3, 5, 0), firstChannel
  // 1, channelCount 1 and a curve value of 7, the result is (3, 7, 0). The driven range must fit
  // within kMaxChannels.
  if (track.objectProperty != nullptr) {
    track.objectProperty->get(*target, value.data());
  } else {
    track.field->get(*component, value.data());
  }
  // Flags use Step because a curve between 0 and 1 would pass through fractions that mean neither
  // on nor off.
  const bool isSwitch = track.IsSwitch();
  for (int i = 0; i < track.channelCount; ++i) {
    value[track.firstChannel + i] = isSwitch ? track.channels[i].Step(t) : track.channels[i].Evaluate(t);
  }
  if (track.objectProperty != nullptr) {
    track.objectProperty->set(*target, value.data());
  } else {
    track.field->set(*component, value.data());
  }
}

// For a clip of length 2, 5 seconds in the state gives 1 when looping and 2 when not. A looping
// clip at exactly 4 seconds is back at 0. The remainder is taken in double, so a long-running
// state loses less precision, and it needs a length above 0.
float ClipDef::ClipTime(double stateSeconds) const {
  if (stateSeconds <= 0) {
    return 0;
  }
  if (isLooping) {
    return static_cast<float>(std::fmod(stateSeconds, static_cast<double>(length)));
  }
  return stateSeconds >= length ? length : static_cast<float>(stateSeconds);
}

}  // namespace ink
