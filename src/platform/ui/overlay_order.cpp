/*
 * Registers sortingOrder as a data field, without a range.
 */
#include "platform/ui/overlay_order.hpp"

namespace ink {

ComponentType OverlayOrder::Describe() {
  return ComponentType::Of<OverlayOrder>("OverlayOrder").Field("sortingOrder", &OverlayOrder::sortingOrder);
}

}  // namespace ink
