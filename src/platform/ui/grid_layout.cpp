/*
 * Puts the object's children into cells through SetPlacement, then sets its own height from the
 * rows they filled.
 */
#include "platform/ui/grid_layout.hpp"

#include <algorithm>

#include "platform/scene/scene_object.hpp"
#include "platform/ui/rect_transform.hpp"

namespace ink {

void GridLayout::Arrange() {
  RectTransform* own = Object().Get<RectTransform>();
  if (own == nullptr) {
    return;
  }
  // At least one column, since index is divided by this below.
  const int columns = std::max(1, columnCount);
  const float blockWidth =
      static_cast<float>(columns) * cellSize.x + static_cast<float>(columns - 1) * spacing.x;
  // Four columns of 200 with 20 between make 860, so a width of 1080 leaves 110. A block wider
  // than the object gives a negative value and overhangs both sides equally.
  const float left = (own->Size().x - blockWidth) / 2;
  int index = 0;
  SceneObject& object = Object();
  for (std::size_t i = 0; i < object.ChildCount(); ++i) {
    SceneObject& child = *object.Child(i);
    RectTransform* rect = child.Get<RectTransform>();
    // Skipped children don't advance index, so the others close up without a gap.
    if (rect == nullptr || !child.IsActiveSelf() || child.IsPendingDestroy()) {
      continue;
    }
    const int row = index / columns, column = index % columns;
    ++index;
    // Centred pivots: a cell scaled by an animation grows about its middle.
    rect->SetPlacement({0, 1}, {0, 1}, {0.5f, 0.5f},
                       {left + static_cast<float>(column) * (cellSize.x + spacing.x) + cellSize.x / 2,
                        -(padding + static_cast<float>(row) * (cellSize.y + spacing.y) + cellSize.y / 2)},
                       cellSize);
  }
  // Rounds up: 9 children in 4 columns give 12 / 4 = 3 rows; no children give 0.
  const int rows = (index + columns - 1) / columns;
  // Three rows of 200 with 20 between and a padding of 20 make 680. The anchors' share of the
  // height, Size less SizeDelta, is taken off below because sizeDelta is added to it.
  const float height = 2 * padding + static_cast<float>(rows) * cellSize.y +
                       static_cast<float>(std::max(0, rows - 1)) * spacing.y;
  // Only the height is the grid's: the width stays as the anchors and the data make it.
  own->SetSizeDelta({own->SizeDelta().x, height - (own->Size().y - own->SizeDelta().y)});
}

ComponentType GridLayout::Describe() {
  return ComponentType::Of<GridLayout>("GridLayout")
      .Field("cellSize", &GridLayout::cellSize, Range{0, 100000})
      .Field("spacing", &GridLayout::spacing, Range{0, 100000})
      .Field("columnCount", &GridLayout::columnCount, Range{1, 1000})
      .Field("padding", &GridLayout::padding, Range{0, 100000});
}

}  // namespace ink
