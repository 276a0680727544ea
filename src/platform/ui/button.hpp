#pragma once

#include <vector>

#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// A UI button: a press and a release inside its object's RectTransform click it (UiSystem routes the
// pointer). A click runs the handlers bound in `onClick`, in order.
class Button : public Component {
 public:
  std::vector<Binding> onClick;

  bool IsInteractable() const { return isInteractable_; }
  void SetInteractable(bool interactable) { isInteractable_ = interactable; }
  // Runs the bindings when the button is interactable and active and enabled; otherwise nothing.
  void Click();

  static ComponentType Describe();

 private:
  bool isInteractable_ = true;
};

}  // namespace ink
