#pragma once

#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/rect_transform.hpp"

namespace ink {

class ScrollView;

// A vertical scroll bar: a value from 0 (the end of the list) to 1 (its start, at the top) that
// places `handle` (a RectTransform under the bar's own) along the bar. Setting the value scrolls the
// view it belongs to; scrolling the view sets the value.
class Scrollbar : public Component {
 public:
  Ref<RectTransform> handle;

  float Value() const { return value_; }
  // Clamps to 0..1, moves the handle and scrolls the view.
  void SetValue(float value);
  // The handle's share of the bar (0..1): the visible part of the list.
  void SetHandleSize(float share);

  static ComponentType Describe();

 protected:
  void OnCreate() override { PlaceHandle(); }

 private:
  friend class ScrollView;
  void PlaceHandle();

  float value_ = 1;
  float handleSize_ = 0.2f;
  ScrollView* view_ = nullptr;  // the view that named this bar; cleared when it goes
};

// A vertical scroll view on a RectTransform (the viewport): `content` (a RectTransform under it,
// anchored to the viewport's top, with its pivot at its top) moves up and down inside it, and
// everything under the viewport draws only inside its rectangle (the renderer's stencil). The content
// is dragged with the pointer (UiSystem routes the drag) and flung on release: it keeps the drag's
// speed, slowing by `decelerationRate` per second, and stops at either end. The mouse wheel over the
// viewport scrolls `wheelStep` UI units a step. Offsets and speeds are UI units (of the viewport).
class ScrollView : public Component {
 public:
  Ref<RectTransform> content;
  Ref<Scrollbar> scrollbar;         // none: no bar
  float decelerationRate = 0.135f;  // share of the fling speed left after one second
  float wheelStep = 120;            // UI units per wheel step

  // How far the content is scrolled up from its start, UI units, 0 .. MaxOffset().
  float Offset() const;
  float MaxOffset() const;
  // 1 at the start (top), 0 at the end; 1 when the content fits.
  float NormalizedPosition() const;
  void SetNormalizedPosition(float value);
  float Velocity() const { return velocity_; }

  // The pointer's drag, in world units (UiSystem calls these).
  void BeginDrag(Vec2 world);
  void Drag(Vec2 world);
  void EndDrag();
  bool IsDragging() const { return isDragging_; }
  void Wheel(float steps);

  static ComponentType Describe();

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  // UI units of the viewport per world unit, along y.
  float UnitsPerWorld() const;
  void SetOffset(float offset);
  void SyncBar();

  bool isDragging_ = false;
  float dragStartOffset_ = 0;
  float dragStartY_ = 0;  // world
  float lastDragY_ = 0;   // world
  double lastDragTime_ = 0;
  float velocity_ = 0;  // UI units per second, positive scrolling up
};

}  // namespace ink
