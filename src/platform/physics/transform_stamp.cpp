/*
 * Snapshots the chain of local placements from an object up to its root and later compares it link
 * by link, so a caller can tell that nothing moved without computing a world pose.
 */
#include "platform/physics/transform_stamp.hpp"

namespace ink {

void TransformStamp::Record(const SceneObject& object) {
  int depth = 0;
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent()) {
    if (depth == kMaxDepth) {
      // A ninth level does not fit: depth 0 discards the eight entries already written, so both
      // comparisons fail.
      depth_ = 0;
      return;
    }
    entries_[depth++] = {.object = o,
                         .position = o->LocalPosition().xy(),
                         .rotation = o->LocalRotation(),
                         .scale = o->LocalScale().xy()};
  }
  depth_ = depth;
}

bool TransformStamp::Matches(const SceneObject& object) const {
  int depth = 0;
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent(), ++depth) {
    if (depth == depth_) {
      return false;
    }
    const Entry& e = entries_[depth];
    if (e.object != o || e.position != o->LocalPosition().xy() || e.rotation != o->LocalRotation() ||
        e.scale != o->LocalScale().xy()) {
      return false;
    }
  }
  // The chain may also have become shorter, say 2 objects against 3 stamped, which the loop alone
  // lets pass.
  return depth == depth_ && depth_ > 0;
}

bool TransformStamp::HasSameAncestry(const SceneObject& object) const {
  int depth = 0;
  for (const SceneObject* o = &object; o != nullptr; o = o->Parent(), ++depth) {
    if (depth == depth_ || entries_[depth].object != o) {
      return false;
    }
  }
  return depth == depth_ && depth_ > 0;
}

}  // namespace ink
