#pragma once

#include <optional>

#include "platform/base/rect.hpp"
#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// An anchored UI rectangle. The parent rectangle is the parent object's Canvas or, failing that, its
// RectTransform. Within it, all in the parent's UI units:
//   - the anchors span the area from anchorMin to anchorMax (fractions 0..1 of the parent rectangle);
//   - the rectangle's size is that area's size plus sizeDelta (so sizeDelta is the plain size when the
//     anchors meet in one point);
//   - the pivot (fractions 0..1 of this rectangle) lies at anchoredPosition from the point of the
//     anchor area that the pivot names.
// The layout places the object's origin on the pivot (its local x and y; z, rotation and scale stay
// as the data has them), so children and colliders work in UI units scaled by the canvas. It runs at
// creation and after every setter below, for this element and every element under it (a new
// anchored position moves only this element: what lies under it keeps its place in it). An element
// with no parent rectangle is free: its size is sizeDelta around its pivot and its transform is left
// alone. The rectangle is kept from the last layout, so reading it costs nothing.
class RectTransform : public Component {
 public:
  Vec2 AnchorMin() const { return anchorMin_; }
  Vec2 AnchorMax() const { return anchorMax_; }
  Vec2 Pivot() const { return pivot_; }
  Vec2 AnchoredPosition() const { return anchoredPosition_; }
  Vec2 SizeDelta() const { return sizeDelta_; }
  void SetAnchorMin(Vec2 anchor);
  void SetAnchorMax(Vec2 anchor);
  void SetPivot(Vec2 pivot);
  void SetAnchoredPosition(Vec2 position);
  void SetSizeDelta(Vec2 size);
  // All five at once, with one layout (the grid's cells).
  void SetPlacement(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta);

  // The rectangle in its own UI units, relative to its pivot (the object's origin).
  Rect LocalRect() const;
  Vec2 Size() const { return LocalRect().Size(); }
  // The world-space box around the rectangle (exact while the element is not rotated).
  Rect WorldRect() const;
  Vec2 WorldCenter() const { return WorldRect().Center(); }

  // Places this element and every element below it; the setters call it. Call it after moving an
  // element under another parent.
  void Layout();

  static ComponentType Describe();

 protected:
  void OnCreate() override { Layout(); }

 private:
  // The parent rectangle in the parent's UI units, or none for a free element.
  std::optional<Rect> ParentRect() const;
  // The rectangle these fields give within `parent` (none: free).
  Rect ComputeRect(const std::optional<Rect>& parent) const;
  // Lays this element out in `parent` (its parent's rectangle), then the elements under it.
  void LayoutIn(const std::optional<Rect>& parent);
  void PlaceSelf(const std::optional<Rect>& parent);

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchoredPosition_;
  Vec2 sizeDelta_{100, 100};
  Rect rect_{};             // from the last layout
  bool isLaidOut_ = false;  // rect_ holds a layout's result
};

}  // namespace ink
