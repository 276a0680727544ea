/*
 * Reuses the last freed slot first and advances its generation on both Add and Remove, so an old
 * Id stops matching.
 */
#include "platform/scene/handle.hpp"

namespace ink {

ObjectRegistry::Id ObjectRegistry::Add(SceneObject* object) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back({});
  }
  Slot& slot = slots_[index];
  slot.object = object;
  // Skips 0 on wrap; a new slot gets 1, and after a removal (2) its next object gets 3.
  slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
  return {index, slot.generation};
}

void ObjectRegistry::Remove(Id id) {
  // A stale or repeated Id stops here, so no index enters free_ twice.
  if (Get(id) == nullptr) {
    return;
  }
  Slot& slot = slots_[id.index];
  slot.object = nullptr;
  ++slot.generation;  // outstanding handles now miss
  if (slot.generation == 0) {
    slot.generation = 1;
  }
  free_.push_back(id.index);
}

}  // namespace ink
