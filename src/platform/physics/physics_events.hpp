#pragma once

#include "platform/base/vec.hpp"

namespace ink {

class Collider2D;
class Rigidbody2D;

// A contact that began during a physics step, as seen from one of its two sides. Delivered after the
// step to the components of that side's collider object and of its body's object. The pointers are
// valid during the call only; keep a Ref handle to hold on to one.
struct ContactEvent {
  Collider2D* collider = nullptr;     // the other side's collider: the one that was hit
  Rigidbody2D* otherBody = nullptr;   // its body; null for a collider with no Rigidbody2D above it
  Collider2D* ownCollider = nullptr;  // this side's collider
  Vec2 point;                         // first contact point, world units
  Vec2 normal;                        // unit normal pointing from the other collider toward this one
  Vec2 relativeVelocity;              // this side's velocity minus the other's at `point`, world units/s,
                                      // as they were when the contact began
  Vec2 otherVelocity;                 // the other side's body velocity (spin aside) when the contact began
                                      // (the body's velocity now is already the step's outcome), world
                                      // units/s; zero for a collider without a body
};

// A collider entered or left a trigger collider (or a trigger entered or left a collider). Delivered
// after the step, like ContactEvent; disabling or destroying a collider that overlaps a trigger also
// ends the overlap. Pointers valid during the call only.
struct TriggerEvent {
  Collider2D* other = nullptr;  // the other side's collider
  Collider2D* own = nullptr;    // this side's collider
};

}  // namespace ink
