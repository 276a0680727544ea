#pragma once

#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// The UI elements under this object (itself included, up to the next OverlayOrder below) draw in
// the overlay by `sortingOrder`: over every element of a lower order, whatever the scene order;
// elements of one order keep scene order. Elements under none have order 0. A menu prefab that the
// level lists before its HUD still covers the HUD this way, and the scene fader covers both.
class OverlayOrder : public Component {
 public:
  int sortingOrder = 0;

  static ComponentType Describe();
};

}  // namespace ink
