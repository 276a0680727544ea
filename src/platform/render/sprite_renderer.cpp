#include "platform/render/sprite_renderer.hpp"

#include "platform/scene/scene_object.hpp"

namespace ink {

Rect SpriteRenderer::Bounds() const {
  return Object().WorldBoundsOfBox(size);
}

ComponentType SpriteRenderer::Describe() {
  return ComponentType::Of<SpriteRenderer>("SpriteRenderer")
      .Field("sprite", &SpriteRenderer::sprite)
      .AnimatedField("color", &SpriteRenderer::color)
      .Field("size", &SpriteRenderer::size, Range{0, 10000})
      .Field("sortingOrder", &SpriteRenderer::sortingOrder)
      .Field("maskInteraction", &SpriteRenderer::maskInteraction)
      .Field("drawMode", &SpriteRenderer::drawMode)
      .Field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit, Range{0.001, 100000});
}

}  // namespace ink
