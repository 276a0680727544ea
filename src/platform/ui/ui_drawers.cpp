#include "platform/ui/ui_drawers.hpp"

#include <array>

#include "platform/render/draw_sink.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_system.hpp"

namespace ink {

namespace {

class TextDrawer final : public ComponentDrawer {
 public:
  std::optional<DrawPlace> Place(const Component& component) const override {
    const auto& text = static_cast<const Text&>(component);
    if (text.GetText().empty() || text.color.a <= 0) {
      return std::nullopt;
    }
    if (text.Object().Get<RectTransform>() != nullptr) {
      return DrawPlace{.layer = DrawPlace::Layer::Overlay};
    }
    return DrawPlace{.layer = DrawPlace::Layer::World, .sortingOrder = text.sortingOrder};
  }

  void Draw(const Component& component, const Affine2& toWorld, DrawSink& sink) const override {
    const auto& text = static_cast<const Text&>(component);
    TextBlock block{text.GetText(), text.fontSize, text.alignment, std::nullopt, text.verticalAlignment};
    if (const RectTransform* rect = text.Object().Get<RectTransform>()) {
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
    if (image.GetColor().a <= 0 || image.Object().Get<RectTransform>() == nullptr) {
      return std::nullopt;
    }
    return DrawPlace{.layer = DrawPlace::Layer::Overlay};
  }

  void Draw(const Component& component, const Affine2& toWorld, DrawSink& sink) const override {
    const auto& image = static_cast<const Image&>(component);
    const Rect local = image.Object().Get<RectTransform>()->LocalRect();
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

}  // namespace

std::span<const DrawerBinding> UiDrawers() {
  static const TextDrawer text;
  static const ImageDrawer image;
  static const std::array<DrawerBinding, 2> bindings{{{&typeid(Text), &text}, {&typeid(Image), &image}}};
  return bindings;
}

}  // namespace ink
