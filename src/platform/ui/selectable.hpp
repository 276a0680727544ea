#pragma once

#include "platform/scene/component.hpp"

namespace ink {

// A UI element the pointer can click: a press and a release inside its object's RectTransform
// click it (UiSystem routes the pointer). Buttons and toggles are selectables.
class Selectable : public Component {
 public:
  bool IsInteractable() const { return isInteractable_; }
  void SetInteractable(bool interactable) { isInteractable_ = interactable; }
  // Whether a click would act now: interactable, enabled and its object active.
  bool IsClickable() const { return isInteractable_ && IsActiveAndEnabled(); }
  // The pointer's click; does nothing unless IsClickable().
  virtual void Click() = 0;

 protected:
  bool isInteractable_ = true;  // loaded as "isInteractable" by the derived types
};

}  // namespace ink
