#pragma once

#include <cmath>

#include "platform/base/constants.hpp"

namespace ink {

// 2D and 3D vectors of floats in world units (x right, y up) unless a caller says otherwise.
struct Vec2 {
  float x = 0, y = 0;

  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator-(Vec2 a) { return {-a.x, -a.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
  friend Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
  Vec2& operator+=(Vec2 b) { return *this = *this + b; }
  Vec2& operator-=(Vec2 b) { return *this = *this - b; }
  // Exact component equality; use Approx for the game's tolerant comparison.
  friend bool operator==(Vec2, Vec2) = default;

  float SqrLength() const { return x * x + y * y; }
  float Length() const { return std::sqrt(SqrLength()); }
  // A vector of length 0.00001 or less has no direction and normalises to zero.
  Vec2 Normalized() const {
    const float len = Length();
    return len > 1e-5f ? Vec2{x / len, y / len} : Vec2{};
  }
  // The game's equality: the squared length of the difference is below 1e-10.
  static bool Approx(Vec2 a, Vec2 b) { return (a - b).SqrLength() < 1e-10f; }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}

  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3 operator*(float s, Vec3 a) { return {a.x * s, a.y * s, a.z * s}; }
  Vec3& operator+=(Vec3 b) { return *this = *this + b; }
  Vec3& operator-=(Vec3 b) { return *this = *this - b; }
  friend bool operator==(Vec3, Vec3) = default;

  Vec2 xy() const { return {x, y}; }
  float SqrLength() const { return x * x + y * y + z * z; }
  float Length() const { return std::sqrt(SqrLength()); }
  static bool Approx(Vec3 a, Vec3 b) { return (a - b).SqrLength() < 1e-10f; }
};

namespace detail {
template <class V>
V MoveTowards(V from, V to, float maxDistance) {
  const V d = to - from;
  const float len = d.Length();
  if (len <= maxDistance || len == 0) {
    return to;
  }
  return from + d * (maxDistance / len);
}
}  // namespace detail

// Moves `from` toward `to` by at most `maxDistance`; lands exactly on `to` once within reach.
inline Vec2 MoveTowards(Vec2 from, Vec2 to, float maxDistance) {
  return detail::MoveTowards(from, to, maxDistance);
}
inline Vec3 MoveTowards(Vec3 from, Vec3 to, float maxDistance) {
  return detail::MoveTowards(from, to, maxDistance);
}

// Rotates v by `degrees` counter-clockwise about the screen axis.
inline Vec2 Rotate(Vec2 v, float degrees) {
  const float r = degrees * kDegToRad;
  const float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace ink
