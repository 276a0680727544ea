/*
 * Ties the atlas, glyph cache, list builder and GL side into one frame path. Construction fills
 * the atlas with the art; after that Build rewrites the single draw list held here and Submit
 * hands that list and the atlas to the GL side. Submit draws whatever the list holds, so a Build
 * must come first for the picture to be current.
 */
#include "platform/render/scene_renderer.hpp"

#include <string>
#include <vector>

#include "platform/base/log.hpp"
#include "platform/render/art_library.hpp"

namespace ink {

void AddArt(TextureAtlas& atlas, std::span<const ArtImage> art, Log& log) {
  std::vector<TextureAtlas::Picture> pictures;
  pictures.reserve(art.size());
  for (const ArtImage& image : art) {
    // Each picture points at its image's name instead of copying it, so `art` must stay alive
    // until AddNamed returns.
    pictures.push_back({&image.name, image.width, image.height, image.rgba, image.sliceBorder});
  }
  std::vector<std::string> leftOut;
  atlas.AddNamed(pictures, leftOut);
  for (const std::string& name : leftOut) {
    log.Warning("Art \"" + name + "\" does not fit in the texture atlas; drawn as a white rectangle");
  }
}

SceneRenderer::SceneRenderer(const SceneRendererDef& def, Log& log)
    : atlas_(def.atlasSize),
      glyphs_(atlas_, log, def.fonts),
      builder_(atlas_, glyphs_, def.drawers),
      gl_(def.isGles, def.atlasSize) {
  AddArt(atlas_, def.art, log);
}

SceneRenderer::~SceneRenderer() = default;

const DrawList& SceneRenderer::Build(Engine& engine, int targetPixelHeight) {
  builder_.Build(engine, targetPixelHeight, list_);
  return list_;
}

void SceneRenderer::Submit(const PixelRect& viewport, int drawableWidth, int drawableHeight) {
  gl_.Submit(atlas_, list_, viewport, drawableWidth, drawableHeight);
}

void SceneRenderer::Draw(Engine& engine, const PixelRect& viewport, int drawableWidth, int drawableHeight) {
  Build(engine, viewport.height);
  Submit(viewport, drawableWidth, drawableHeight);
}

}  // namespace ink
