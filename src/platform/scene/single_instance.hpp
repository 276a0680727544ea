#pragma once

#include "platform/scene/component.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

// The one live instance of a component type in a game session (an engine): the first component to
// claim it keeps it until it is destroyed; later copies find it taken. Sessions never see each
// other's instances.
template <class T>
class SingleInstance {
 public:
  // The session's live instance, or null when none holds the place.
  static T* Of(const Engine& engine) {
    const Slot* slot = engine.Find<Slot>();
    return slot != nullptr ? slot->live : nullptr;
  }
  // Takes the place for `instance` when it is free (true); false when another instance holds it.
  static bool Claim(T& instance) {
    Slot& slot = instance.GetEngine().template Ensure<Slot>();
    if (slot.live != nullptr && slot.live != &instance) {
      return false;
    }
    slot.live = &instance;
    return true;
  }
  // Frees the place if `instance` holds it.
  static void Release(T& instance) {
    if (Slot* slot = instance.GetEngine().template Find<Slot>(); slot != nullptr && slot->live == &instance) {
      slot->live = nullptr;
    }
  }

 private:
  struct Slot {
    T* live = nullptr;
  };
};

}  // namespace ink
