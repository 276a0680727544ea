#include "platform/ui/ui_drawers.hpp"

#include <array>
#include <typeinfo>

#include "platform/render/draw_sink.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/camera_view.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/overlay_order.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_system.hpp"

namespace ink {

namespace {

// The component of exactly type T on an object, or null: typeid tests, since the drawers ask for
// every element of every frame.
template <class T>
const T* Exact(const SceneObject& object) {
  for (const auto& component : object.Components()) {
    const Component& c = *component;
    if (typeid(c) == typeid(T)) {
      return static_cast<const T*>(&c);
    }
  }
  return nullptr;
}

bool Overlaps(const Rect& p, const Rect& q) {
  return p.min.x <= q.max.x && q.min.x <= p.max.x && p.min.y <= q.max.y && q.min.y <= p.max.y;
}

// Where a UI element on `rect` draws: its overlay order from the nearest OverlayOrder, and the clip
// of the nearest scroll view at or above it. None when the clip hides it whole.
std::optional<DrawPlace> OverlayPlace(const RectTransform& rect) {
  DrawPlace place{.layer = DrawPlace::Layer::Overlay};
  bool hasOrder = false;
  for (const SceneObject* at = &rect.Object(); at != nullptr && (!hasOrder || place.clip == nullptr);
       at = at->Parent()) {
    if (!hasOrder) {
      if (const auto* order = Exact<OverlayOrder>(*at)) {
        place.sortingOrder = order->sortingOrder;
        hasOrder = true;
      }
    }
    if (place.clip == nullptr && Exact<ScrollView>(*at) != nullptr) {
      if (const auto* viewport = Exact<RectTransform>(*at)) {
        place.clip = viewport;
        place.clipToWorld = at->LocalToWorld();
        place.clipRect = viewport->LocalRect();
      }
    }
  }
  if (place.clip != nullptr && &rect != place.clip) {
    const Rect clipWorld = Rect::Bounding(place.clipRect, [&](Vec2 p) { return place.clipToWorld.Apply(p); });
    if (!Overlaps(rect.WorldRect(), clipWorld)) {
      return std::nullopt;  // scrolled out of the view
    }
  }
  return place;
}

class TextDrawer final : public ComponentDrawer {
 public:
  std::optional<DrawPlace> Place(const Component& component) const override {
    const auto& text = static_cast<const Text&>(component);
    if (text.GetText().empty() || text.color.a <= 0) {
      return std::nullopt;
    }
    if (const RectTransform* rect = Exact<RectTransform>(text.Object())) {
      return OverlayPlace(*rect);
    }
    return DrawPlace{.layer = DrawPlace::Layer::World, .sortingOrder = text.sortingOrder};
  }

  void Draw(const Component& component, const Affine2& toWorld, DrawSink& sink) const override {
    const auto& text = static_cast<const Text&>(component);
    TextBlock block{text.GetText(), text.fontSize, text.alignment, std::nullopt};
    if (const RectTransform* rect = Exact<RectTransform>(text.Object())) {
      block.box = rect->LocalRect();
    }
    sink.AddText(toWorld, block, text.color);
  }
};

// A button's picture shows its state: faded while it cannot be pressed, darker while held down.
Color ButtonTint(const Image& image) {
  Color color = image.GetColor();
  const Button* button = image.Object().Get<Button>();
  if (button == nullptr) {
    return color;
  }
  if (!button->IsInteractable()) {
    color.a *= 0.4f;
  } else if (const UiSystem* ui = image.GetEngine().Find<UiSystem>(); ui != nullptr && ui->Held() == button) {
    color.r *= 0.7f;
    color.g *= 0.7f;
    color.b *= 0.7f;
  }
  return color;
}

class ImageDrawer final : public ComponentDrawer {
 public:
  std::optional<DrawPlace> Place(const Component& component) const override {
    const auto& image = static_cast<const Image&>(component);
    const RectTransform* rect = Exact<RectTransform>(image.Object());
    if (image.GetColor().a <= 0 || rect == nullptr) {
      return std::nullopt;
    }
    return OverlayPlace(*rect);
  }

  void Draw(const Component& component, const Affine2& toWorld, DrawSink& sink) const override {
    const auto& image = static_cast<const Image&>(component);
    const Rect local = Exact<RectTransform>(image.Object())->LocalRect();
    const AtlasRegion& region = image.Sprite().empty() ? sink.White() : sink.Region(image.Sprite());
    if (region.IsSliced()) {
      // UI art is drawn at one art pixel per UI unit: its corners keep that size.
      const std::array<int, 4>& b = region.sliceBorder;
      sink.AddSliced(toWorld, local,
                     {static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]),
                      static_cast<float>(b[3])},
                     region, ButtonTint(image));
      return;
    }
    sink.AddQuad(toWorld, local, region.u0, region.v0, region.u1, region.v1, ButtonTint(image));
  }
};

class CameraViewDrawer final : public ComponentDrawer {
 public:
  std::optional<DrawPlace> Place(const Component& component) const override {
    const auto& view = static_cast<const CameraView&>(component);
    const RectTransform* rect = Exact<RectTransform>(view.Object());
    const SceneObject* eye = view.eye.Get();
    if (rect == nullptr || eye == nullptr) {
      return std::nullopt;
    }
    std::optional<DrawPlace> place = OverlayPlace(*rect);
    if (!place) {
      return place;
    }
    // The view clips to its own rectangle (a scroll view above it would be lost: views are not
    // placed in scrolled lists).
    place->clip = &view;
    place->clipToWorld = view.Object().LocalToWorld();
    place->clipRect = rect->LocalRect();
    const SceneObject* subject = view.subject.Get();
    if (subject != nullptr && subject->IsActiveInHierarchy()) {
      // World point p shows at centre + (p - eye) * scale, the picture's height being the rectangle's.
      const Rect box = rect->WorldRect();
      const float scale = box.Size().y / (2 * view.orthographicSize);
      const Vec2 centre = box.Center();
      const Vec2 from = eye->Position().xy();
      place->viewSubject = subject;
      place->viewToTarget = Affine2{.a = scale,
                                    .b = 0,
                                    .c = 0,
                                    .d = scale,
                                    .tx = centre.x - scale * from.x,
                                    .ty = centre.y - scale * from.y};
    }
    return place;
  }

  void Draw(const Component& component, const Affine2& toWorld, DrawSink& sink) const override {
    const auto& view = static_cast<const CameraView&>(component);
    if (view.backgroundColor.a > 0) {
      const AtlasRegion& white = sink.White();
      sink.AddQuad(toWorld, Exact<RectTransform>(view.Object())->LocalRect(), white.u0, white.v0, white.u1,
                   white.v1, view.backgroundColor);
    }
  }
};

}  // namespace

std::span<const DrawerBinding> UiDrawers() {
  static const TextDrawer text;
  static const ImageDrawer image;
  static const CameraViewDrawer cameraView;
  static const std::array<DrawerBinding, 3> bindings{
      {{&typeid(Text), &text}, {&typeid(Image), &image}, {&typeid(CameraView), &cameraView}}};
  return bindings;
}

}  // namespace ink
