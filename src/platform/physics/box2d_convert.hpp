#pragma once

#include <box2d/box2d.h>

#include "platform/base/vec.hpp"

// Conversions between the engine's vectors and Box2D's, for the physics sources only. Box2D runs in
// world units (b2_lengthUnitsPerMeter is 1) and radians.
namespace ink {

inline b2Vec2 ToB2(Vec2 v) {
  return {v.x, v.y};
}
inline Vec2 FromB2(const b2Vec2& v) {
  return {v.x, v.y};
}

}  // namespace ink
