/*
 * Turns anchors, pivot and size delta into a rectangle and a local position. The setters store
 * their values and start a layout, which computes the rectangle from the parent's, keeps it in
 * rect_, moves the object and passes the rectangle down to the children. Reads use rect_ once a
 * layout has run.
 */
#include "platform/ui/rect_transform.hpp"

#include "platform/scene/scene_object.hpp"
#include "platform/ui/canvas.hpp"

namespace ink {

namespace {
// Each axis has its own fraction; fractions outside 0..1 give points beyond a and b.
Vec2 Lerp(Vec2 a, Vec2 b, Vec2 t) {
  return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
}  // namespace

void RectTransform::SetAnchorMin(Vec2 anchor) {
  anchorMin_ = anchor;
  Layout();
}

void RectTransform::SetAnchorMax(Vec2 anchor) {
  anchorMax_ = anchor;
  Layout();
}

void RectTransform::SetPivot(Vec2 pivot) {
  pivot_ = pivot;
  Layout();
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  anchoredPosition_ = position;
  // rect_ isn't valid before the first layout, so moving the object alone wouldn't be enough.
  if (!isLaidOut_) {
    Layout();
    return;
  }
  PlaceSelf(ParentRect());  // the size is unchanged, and so is everything under this element
}

void RectTransform::SetPlacement(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                                 Vec2 sizeDelta) {
  anchorMin_ = anchorMin;
  anchorMax_ = anchorMax;
  pivot_ = pivot;
  anchoredPosition_ = anchoredPosition;
  sizeDelta_ = sizeDelta;
  Layout();
}

void RectTransform::SetSizeDelta(Vec2 size) {
  sizeDelta_ = size;
  Layout();
}

std::optional<Rect> RectTransform::ParentRect() const {
  const SceneObject* parent = Object().Parent();
  if (parent == nullptr) {
    return std::nullopt;
  }
  // The canvas is asked first, so a parent that has both components gives the canvas's rectangle,
  // as ComputeRect does.
  if (const auto* canvas = parent->Get<Canvas>()) {
    return canvas->LocalRect();
  }
  if (const auto* rect = parent->Get<RectTransform>()) {
    return rect->LocalRect();
  }
  return std::nullopt;
}

Rect RectTransform::LocalRect() const {
  // Before the first layout the rectangle is worked out on demand and not stored; ParentRect may
  // ask the parent the same in turn, so creation order between parent and child doesn't matter
  // here.
  return isLaidOut_ ? rect_ : ComputeRect(ParentRect());
}

Rect RectTransform::ComputeRect(const std::optional<Rect>& parent) const {
  if (const auto* canvas = Object().Get<Canvas>()) {
    return canvas->LocalRect();  // the canvas decides its own rectangle
  }
  Vec2 size = sizeDelta_;
  if (parent) {
    // In a parent 1080 wide, anchors 0 and 1 with a sizeDelta of -40 give a width of 1040.
    size += Lerp(parent->min, parent->max, anchorMax_) - Lerp(parent->min, parent->max, anchorMin_);
  }
  // The origin is the pivot: a width of 100 with pivot 0.5 runs from -50 to 50.
  const Vec2 min{-size.x * pivot_.x, -size.y * pivot_.y};
  return {min, min + size};
}

Rect RectTransform::WorldRect() const {
  const Affine2 toWorld = Object().LocalToWorld();
  return Rect::Bounding(LocalRect(), [&](Vec2 p) { return toWorld.Apply(p); });
}

void RectTransform::PlaceSelf(const std::optional<Rect>& parent) {
  if (Object().Get<Canvas>() != nullptr) {
    return;  // the canvas places its own object
  }
  if (!parent) {
    return;
  }
  const Vec2 areaMin = Lerp(parent->min, parent->max, anchorMin_);
  const Vec2 areaMax = Lerp(parent->min, parent->max, anchorMax_);
  // With a parent from -540 to 540, anchors 0 and 1, pivot 0.5 and an anchored position of 10, the
  // origin lands at 10.
  const Vec2 pivotAt = Lerp(areaMin, areaMax, pivot_) + anchoredPosition_;
  SceneObject& object = Object();
  object.SetLocalPosition({pivotAt.x, pivotAt.y, object.LocalPosition().z});
}

void RectTransform::Layout() {
  LayoutIn(ParentRect());
}

void RectTransform::LayoutIn(const std::optional<Rect>& parent) {
  rect_ = ComputeRect(parent);
  isLaidOut_ = true;
  PlaceSelf(parent);
  // Only elements under this one depend on its rectangle; an object without a RectTransform starts
  // free elements, which depend on nothing above them.
  SceneObject& object = Object();
  const std::optional<Rect> own = rect_;
  // Children get the fresh rectangle handed to them instead of looking it up through ParentRect.
  for (std::size_t i = 0; i < object.ChildCount(); ++i) {
    if (auto* child = object.Child(i)->Get<RectTransform>()) {
      child->LayoutIn(own);
    }
  }
}

ComponentType RectTransform::Describe() {
  return ComponentType::Of<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin_)
      .Field("anchorMax", &RectTransform::anchorMax_)
      .Field("pivot", &RectTransform::pivot_)
      .Field("anchoredPosition", &RectTransform::anchoredPosition_)
      .Field("sizeDelta", &RectTransform::sizeDelta_, Range{-100000, 100000});
}

}  // namespace ink
