/*
 * Scrolls content by drag, fling, wheel or bar and keeps the bar in step. The position lives in
 * the content's anchored y; the view's movements go through SetOffset, which clamps it and then
 * updates the bar. The view enters itself in the bar's view_ at creation, and the bar scrolls the
 * view through that pointer. OnUpdate runs the fling once a drag has ended.
 */
#include "platform/ui/scroll_view.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene/engine.hpp"
#include "platform/scene/scene_object.hpp"

namespace ink {

namespace {
// A fling slower than this stops, UI units per second.
constexpr float kStopSpeed = 1;
}  // namespace

void Scrollbar::SetValue(float value) {
  value_ = std::clamp(value, 0.0f, 1.0f);
  PlaceHandle();
  // The tolerance skips a scroll that would change nothing but would still stop a fling. The view
  // answers through SyncBar, which doesn't call SetValue, so the two can't loop.
  if (view_ != nullptr && std::abs(view_->NormalizedPosition() - value_) > 1e-6f) {
    view_->SetNormalizedPosition(value_);
  }
}

void Scrollbar::SetHandleSize(float share) {
  share = std::clamp(share, 0.0f, 1.0f);
  if (share != handleSize_) {
    handleSize_ = share;
    PlaceHandle();
  }
}

void Scrollbar::PlaceHandle() {
  RectTransform* h = handle.Get();
  if (h == nullptr) {
    return;
  }
  // The handle spans its share of the bar; value 1 puts it at the top.
  const float bottom = value_ * (1 - handleSize_);
  // Value 0.5 with a share of 0.2 spans 0.4 to 0.6. Unchanged anchors are left alone because each
  // setter runs a layout, and SyncBar comes here on idle updates too.
  if (h->AnchorMin() != Vec2{0, bottom} || h->AnchorMax() != Vec2{1, bottom + handleSize_}) {
    h->SetAnchorMin({0, bottom});
    h->SetAnchorMax({1, bottom + handleSize_});
  }
}

ComponentType Scrollbar::Describe() {
  return ComponentType::Of<Scrollbar>("Scrollbar")
      .Field("handle", &Scrollbar::handle)
      .Field("value", &Scrollbar::value_, Range{0, 1})
      .Field("handleSize", &Scrollbar::handleSize_, Range{0, 1});
}

void ScrollView::OnCreate() {
  if (Scrollbar* bar = scrollbar.Get()) {
    bar->view_ = this;
  }
}

void ScrollView::OnDestroy() {
  // Another view may have taken the bar over since; its claim must stay.
  if (Scrollbar* bar = scrollbar.Get(); bar != nullptr && bar->view_ == this) {
    bar->view_ = nullptr;
  }
}

float ScrollView::MaxOffset() const {
  const RectTransform* c = content.Get();
  const RectTransform* view = Object().Get<RectTransform>();
  if (c == nullptr || view == nullptr) {
    return 0;
  }
  // Content 1500 high in a viewport of 600 can scroll 900.
  return std::max(0.0f, c->Size().y - view->Size().y);
}

float ScrollView::Offset() const {
  const RectTransform* c = content.Get();
  return c != nullptr ? c->AnchoredPosition().y : 0;
}

float ScrollView::NormalizedPosition() const {
  const float range = MaxOffset();
  // Offset 225 of 900 gives 0.75; the check avoids dividing by zero when the content fits.
  return range > 0 ? 1 - Offset() / range : 1;
}

void ScrollView::SetNormalizedPosition(float value) {
  // A running fling would otherwise carry the content on from the new position.
  velocity_ = 0;
  SetOffset((1 - std::clamp(value, 0.0f, 1.0f)) * MaxOffset());
}

void ScrollView::SetOffset(float offset) {
  RectTransform* c = content.Get();
  if (c == nullptr) {
    return;
  }
  offset = std::clamp(offset, 0.0f, MaxOffset());
  if (c->AnchoredPosition().y != offset) {
    c->SetAnchoredPosition({c->AnchoredPosition().x, offset});
  }
  SyncBar();
}

void ScrollView::SyncBar() {
  Scrollbar* bar = scrollbar.Get();
  if (bar == nullptr) {
    return;
  }
  const RectTransform* c = content.Get();
  const RectTransform* view = Object().Get<RectTransform>();
  if (c != nullptr && view != nullptr && c->Size().y > 0) {
    bar->SetHandleSize(view->Size().y / c->Size().y);
  }
  // Written directly, since SetValue could scroll the view again and clear velocity_.
  bar->value_ = NormalizedPosition();
  bar->PlaceHandle();
}

float ScrollView::UnitsPerWorld() const {
  const float worldPerUnit = Object().LossyScale().y;
  // A scale of 0.01 gives 100 units per world unit; at scale zero a drag moves nothing.
  return worldPerUnit != 0 ? 1 / worldPerUnit : 0;
}

void ScrollView::BeginDrag(Vec2 world) {
  isDragging_ = true;
  velocity_ = 0;
  dragStartOffset_ = Offset();
  dragStartY_ = lastDragY_ = world.y;
  lastDragTime_ = GetEngine().Time();
}

void ScrollView::Drag(Vec2 world) {
  if (!isDragging_) {
    return;
  }
  const double now = GetEngine().Time();
  const float units = (world.y - lastDragY_) * UnitsPerWorld();
  const double dt = now - lastDragTime_;
  // A move with the same time as the last gives no speed, but still scrolls below.
  if (dt > 0) {
    // The fling takes the speed of the latest moves, smoothed over frames.
    const float speed = units / static_cast<float>(dt);
    // Speeds of 600 and then 200 give 400.
    velocity_ = velocity_ == 0 ? speed : (velocity_ + speed) / 2;
  }
  lastDragY_ = world.y;
  lastDragTime_ = now;
  // Measured from the drag's start, so after overshooting an end the content stays there until the
  // pointer has come back by the overshoot.
  SetOffset(dragStartOffset_ + (world.y - dragStartY_) * UnitsPerWorld());
}

void ScrollView::EndDrag() {
  isDragging_ = false;
  if (GetEngine().Time() - lastDragTime_ > 0.1) {
    velocity_ = 0;  // held still before the release: no fling
  }
}

void ScrollView::Wheel(float steps) {
  velocity_ = 0;
  // Positive steps scroll towards the start.
  SetOffset(Offset() - steps * wheelStep);
}

void ScrollView::OnUpdate() {
  if (!isDragging_ && velocity_ != 0) {
    const float dt = GetEngine().DeltaTime();
    const float before = Offset();
    SetOffset(before + velocity_ * dt);
    // The power makes the slowing independent of frame rate: two half-second steps leave the same
    // share as one full second.
    velocity_ *= std::pow(decelerationRate, dt);
    const float after = Offset();
    // Without the dt check, a frame of zero length would pass for reaching an end.
    if (std::abs(velocity_) < kStopSpeed || (after == before && dt > 0)) {
      velocity_ = 0;  // slowed down, or stopped by an end
    }
  } else {
    SyncBar();  // the content may have grown or the bar been moved by the data
  }
}

ComponentType ScrollView::Describe() {
  return ComponentType::Of<ScrollView>("ScrollView")
      .Field("content", &ScrollView::content)
      .Field("scrollbar", &ScrollView::scrollbar)
      .Field("decelerationRate", &ScrollView::decelerationRate, Range{0, 1})
      .Field("wheelStep", &ScrollView::wheelStep, Range{0, 100000});
}

}  // namespace ink
