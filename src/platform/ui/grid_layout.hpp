#pragma once

#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// Lays the active children of its object (those with a RectTransform) out in rows of
// `columnCount` cells of `cellSize`, `spacing` apart, in child order from the top left, the block
// centred across the object's width and `padding` below its top; then makes its own RectTransform as
// tall as the rows (plus `padding` above and below), so a scroll view's content grows with its
// children. UI units. Arranges before the first frame; whoever adds or removes children afterwards
// calls Arrange.
class GridLayout : public Component {
 public:
  Vec2 cellSize{200, 200};
  Vec2 spacing{20, 20};
  int columnCount = 4;
  float padding = 20;

  void Arrange();

  static ComponentType Describe();

 protected:
  void OnStart() override { Arrange(); }
};

}  // namespace ink
