/*
 * Holds what a sprite draws and passes each setter's value through one template, which writes the
 * field and tells the object about it. Bounds derives the world box from the object's transform on
 * each call, so nothing here has to be refreshed when the object moves. Describe ties the fields
 * to their names.
 */
#include "platform/render/sprite_renderer.hpp"

#include <utility>

#include "platform/scene/scene_object.hpp"

namespace ink {

template <class T>
void SpriteRenderer::Set(T& field, T value) {
  // An equal value ends here without a notice, so setting the same colour every frame does not
  // make the renderer look at this subtree again.
  if (field == value) {
    return;
  }
  field = std::move(value);
  NoteDrawnChange();
}

void SpriteRenderer::SetSprite(std::string sprite) {
  Set(sprite_, std::move(sprite));
}

void SpriteRenderer::SetColor(Color color) {
  Set(color_, color);
}

void SpriteRenderer::SetSize(Vec2 size) {
  Set(size_, size);
}

void SpriteRenderer::SetSortingOrder(int order) {
  Set(sortingOrder_, order);
}

void SpriteRenderer::SetMaskInteraction(MaskInteraction interaction) {
  Set(maskInteraction_, interaction);
}

void SpriteRenderer::SetDrawMode(SpriteDrawMode mode) {
  Set(drawMode_, mode);
}

void SpriteRenderer::SetPixelsPerUnit(float pixelsPerUnit) {
  Set(pixelsPerUnit_, pixelsPerUnit);
}

Rect SpriteRenderer::Bounds() const {
  return Object().WorldBoundsOfBox(size_);
}

ComponentType SpriteRenderer::Describe() {
  return ComponentType::Of<SpriteRenderer>("SpriteRenderer")
      .Field("sprite", &SpriteRenderer::sprite_)
      .AnimatedField("color", &SpriteRenderer::color_, &SpriteRenderer::GetColor, &SpriteRenderer::SetColor)
      .Field("size", &SpriteRenderer::size_, Range{0, 10000})
      .Field("sortingOrder", &SpriteRenderer::sortingOrder_)
      .Field("maskInteraction", &SpriteRenderer::maskInteraction_)
      .Field("drawMode", &SpriteRenderer::drawMode_)
      .Field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit_, Range{0.001, 100000});
}

}  // namespace ink
