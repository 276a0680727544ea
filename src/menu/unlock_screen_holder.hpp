#pragma once

#include "platform/scene/component.hpp"
#include "platform/scene/handle.hpp"
#include "platform/scene/scene_object.hpp"

namespace ink {

// A shop of the player screen with an unlock screen (a confirmation overlay): what the menu's back
// key needs of it. The colour and trail shops derive from it.
class UnlockScreenHolder : public Component {
 public:
  ObjectRef unlockScreen;  // the overlay, inactive while closed (set by the scene data)

  bool IsUnlockScreenOpen() const {
    const SceneObject* screen = unlockScreen.Get();
    return screen != nullptr && screen->IsActiveInHierarchy();
  }
  // Hides the overlay (with its disappear animation).
  virtual void CloseUnlockScreen() = 0;
};

}  // namespace ink
