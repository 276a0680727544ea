#include "platform/ui/button.hpp"

namespace ink {

void Button::Click() {
  if (!IsClickable()) {
    return;
  }
  // By index: a handler may change the list (a binding to a removed object just does nothing).
  for (std::size_t i = 0; i < onClick.size(); ++i) {
    onClick[i].Invoke();
  }
}

ComponentType Button::Describe() {
  return ComponentType::Of<Button>("Button")
      .Field("isInteractable", &Button::isInteractable_)
      .Field("onClick", &Button::onClick);
}

}  // namespace ink
