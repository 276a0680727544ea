#include "platform/anim/animation_clip.hpp"

#include <cmath>

#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace ink {

namespace {

using Values = std::array<float, TrackDef::kMaxChannels>;

// Colour channels over an existing colour: r, g, b and, with four channels, a.
Color WithChannels(Color color, const Values& v, int count) {
  color.r = v[0];
  color.g = v[1];
  color.b = v[2];
  if (count > 3) {
    color.a = v[3];
  }
  return color;
}

Vec3 WithChannels(Vec3 vector, const Values& v, int count) {
  vector.x = v[0];
  vector.y = v[1];
  if (count > 2) {
    vector.z = v[2];
  }
  return vector;
}

// Sets the colour (all given channels) or only the alpha of a colour.
Color Tinted(Color color, const Values& v, int count, bool isAlphaOnly) {
  if (isAlphaOnly) {
    color.a = v[0];
    return color;
  }
  return WithChannels(color, v, count);
}

}  // namespace

const char* AnimPropertyName(AnimProperty property) {
  for (const auto& [name, value] : EnumNames<AnimProperty>::kValues) {
    if (value == property) {
      return name;
    }
  }
  return "?";
}

std::string TrackDef::Label() const {
  std::string label = path.empty() ? "(self)" : path;
  label += ' ';
  label += AnimPropertyName(property);
  return label;
}

bool TrackTarget::Bind(const TrackDef& track, SceneObject& root) {
  *this = {};
  SceneObject* at = track.path.empty() ? &root : root.FindChild(track.path);
  if (at == nullptr) {
    return false;
  }
  switch (track.property) {
    case AnimProperty::Color:
    case AnimProperty::Alpha:
      component = at->Get<SpriteRenderer>();
      break;
    case AnimProperty::ImageColor:
    case AnimProperty::ImageAlpha:
      component = at->Get<Image>();
      break;
    case AnimProperty::TextColor:
    case AnimProperty::TextAlpha:
      component = at->Get<Text>();
      break;
    case AnimProperty::Position:
    case AnimProperty::Scale:
    case AnimProperty::Rotation:
    case AnimProperty::Active:
      object = at->Ref();
      return true;
  }
  if (component != nullptr) {
    object = at->Ref();
  }
  return component != nullptr;
}

void TrackTarget::Write(const TrackDef& track, float t) const {
  SceneObject* target = object.Get();
  if (target == nullptr) {
    return;
  }
  Values v{};
  const int n = track.channelCount;
  for (int i = 0; i < n; ++i) {
    v[i] = track.property == AnimProperty::Active ? track.channels[i].Step(t) : track.channels[i].Evaluate(t);
  }
  switch (track.property) {
    case AnimProperty::Position:
      target->SetLocalPosition(WithChannels(target->LocalPosition(), v, n));
      break;
    case AnimProperty::Scale:
      target->SetLocalScale(WithChannels(target->LocalScale(), v, n));
      break;
    case AnimProperty::Rotation:
      target->SetLocalRotation(v[0]);
      break;
    case AnimProperty::Color:
    case AnimProperty::Alpha: {
      auto* sprite = static_cast<SpriteRenderer*>(component);
      sprite->color = Tinted(sprite->color, v, n, track.property == AnimProperty::Alpha);
      break;
    }
    case AnimProperty::ImageColor:
    case AnimProperty::ImageAlpha: {
      auto* image = static_cast<Image*>(component);
      image->SetColor(Tinted(image->GetColor(), v, n, track.property == AnimProperty::ImageAlpha));
      break;
    }
    case AnimProperty::TextColor:
    case AnimProperty::TextAlpha: {
      auto* text = static_cast<Text*>(component);
      text->color = Tinted(text->color, v, n, track.property == AnimProperty::TextAlpha);
      break;
    }
    case AnimProperty::Active:
      target->SetActive(v[0] != 0);
      break;
  }
}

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
