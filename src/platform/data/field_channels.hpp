#pragma once

#include "platform/base/color.hpp"
#include "platform/base/vec.hpp"

namespace ink {

// How a value is animated: as `count` float channels that key-framed curves drive. A track drives
// channels [0, n) for n from `fewest` to `count` (the others keep their values), or one channel
// alone where a name says so (a colour's alpha). A switch (a flag) takes true or false at its keys
// and jumps from key to key.
struct ChannelShape {
  int count = 1;
  int fewest = 1;
  bool isSwitch = false;
};

// Specialise next to a type that animatable fields have:
//   static constexpr ChannelShape kShape;
//   static void Get(const T& value, float* channels);  // writes kShape.count channels
//   static void Set(T& value, const float* channels);  // reads kShape.count channels
template <class T>
struct FieldChannels;

template <>
struct FieldChannels<float> {
  static constexpr ChannelShape kShape{.count = 1, .fewest = 1};
  static void Get(float value, float* c) { c[0] = value; }
  static void Set(float& value, const float* c) { value = c[0]; }
};

template <>
struct FieldChannels<bool> {
  static constexpr ChannelShape kShape{.count = 1, .fewest = 1, .isSwitch = true};
  static void Get(bool value, float* c) { c[0] = value ? 1.0f : 0.0f; }
  static void Set(bool& value, const float* c) { value = c[0] != 0; }
};

// x, y and optionally z.
template <>
struct FieldChannels<Vec3> {
  static constexpr ChannelShape kShape{.count = 3, .fewest = 2};
  static void Get(Vec3 v, float* c) {
    c[0] = v.x;
    c[1] = v.y;
    c[2] = v.z;
  }
  static void Set(Vec3& v, const float* c) { v = {c[0], c[1], c[2]}; }
};

// r, g, b and optionally a (channel 3).
template <>
struct FieldChannels<Color> {
  static constexpr ChannelShape kShape{.count = 4, .fewest = 3};
  static void Get(Color v, float* c) {
    c[0] = v.r;
    c[1] = v.g;
    c[2] = v.b;
    c[3] = v.a;
  }
  static void Set(Color& v, const float* c) { v = {c[0], c[1], c[2], c[3]}; }
};

}  // namespace ink
