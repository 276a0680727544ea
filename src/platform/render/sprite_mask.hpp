#pragma once

#include <string>

#include "platform/base/rect.hpp"
#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// Limits sprites to (or keeps them out of) the shape of its art. A mask acts on the sprites whose
// sorting order lies in its range (back, front] and whose mask interaction is VisibleInside or
// VisibleOutside; other sprites ignore it. The mask itself is never drawn. With `isCustomRange` off the
// range is every sorting order. The shape is the art's alpha, drawn like a sprite of `size` local units
// at the object's transform.
class SpriteMask : public Component {
 public:
  std::string sprite;  // the art whose shape masks
  Vec2 size{1, 1};     // local units, before the object's scale
  bool isCustomRange = false;
  int frontSortingOrder = 0;  // inclusive
  int backSortingOrder = 0;   // exclusive

  // Whether this mask acts on a sprite of the given sorting order.
  bool AffectsOrder(int sortingOrder) const {
    return !isCustomRange || (sortingOrder > backSortingOrder && sortingOrder <= frontSortingOrder);
  }
  // The world-space box around the mask's shape.
  Rect Bounds() const;

  static ComponentType Describe();
};

}  // namespace ink
