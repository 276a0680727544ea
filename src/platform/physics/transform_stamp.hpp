#pragma once

#include <array>

#include "platform/base/vec.hpp"
#include "platform/scene/scene_object.hpp"

namespace ink {

// The local placements of an object and of its ancestors up to the root, as read at one moment.
// While it matches, the object's parents are the same objects and its world transform and pose are
// exactly what they were then, so physics can skip work whose result would be the same. Objects
// above a live object are alive (each parent owns its children), so the stored pointers never
// dangle while the object itself exists.
class TransformStamp {
 public:
  // Hierarchies deeper than this are not stamped: they never match and are read afresh each time.
  static constexpr int kMaxDepth = 8;

  void Record(const SceneObject& object);
  void Clear() { depth_ = 0; }
  // The same ancestors, with the same local x/y positions, rotations and x/y scales.
  bool Matches(const SceneObject& object) const;
  // The same ancestors, wherever they are now.
  bool HasSameAncestry(const SceneObject& object) const;

 private:
  struct Entry {
    const SceneObject* object = nullptr;
    Vec2 position;
    float rotation = 0;
    Vec2 scale;
  };

  std::array<Entry, kMaxDepth> entries_;
  int depth_ = 0;  // 0: nothing stamped
};

}  // namespace ink
