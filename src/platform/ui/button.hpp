#pragma once

#include <vector>

#include "platform/data/registry.hpp"
#include "platform/ui/selectable.hpp"

namespace ink {

// A UI button. A click runs the handlers bound in `onClick`, in order.
class Button : public Selectable {
 public:
  std::vector<Binding> onClick;

  // Runs the bindings when the button is interactable and active and enabled; otherwise nothing.
  void Click() override;

  static ComponentType Describe();
};

}  // namespace ink
