#pragma once

#include <span>

#include "platform/render/component_drawer.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/draw_list_builder.hpp"
#include "platform/render/gl_renderer.hpp"
#include "platform/render/glyph_cache.hpp"
#include "platform/render/letterbox.hpp"
#include "platform/render/texture_atlas.hpp"

namespace ink {

class Engine;
class Log;
struct ArtImage;

// Places the art in the atlas; art that does not fit is reported to `log` (and draws white).
void AddArt(TextureAtlas& atlas, std::span<const ArtImage> art, Log& log);

struct SceneRendererDef {
  bool isGles = false;            // the kind of the current GL context
  std::span<const ArtImage> art;  // copied into the atlas at construction
  int atlasSize = 2048;           // texels a side
  FontFiles fonts;
  // Components of the types the renderer does not draw itself, drawn by the layers above it (the
  // UI's images and texts); the bindings are copied, the drawers must outlive the renderer.
  std::span<const DrawerBinding> drawers;
};

// Draws an engine's scene: the atlas (art and glyphs), the draw-list builder and the GL renderer, in
// two steps a caller can time apart: Build (CPU only: walks the scene into the draw list) and Submit
// (the GL calls). Made, used and destroyed with a GL context current. Hook it into a frame with
// Engine::SetDrawHook. `log` hears art that does not fit and fonts that do not open, and must outlive
// the renderer.
class SceneRenderer {
 public:
  // Throws GlError when the GL side cannot be set up.
  SceneRenderer(const SceneRendererDef& def, Log& log);
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;
  ~SceneRenderer();

  // Builds the draw list of the engine's scene for a target `targetPixelHeight` pixels high. No GL call.
  const DrawList& Build(Engine& engine, int targetPixelHeight);
  // Draws the list built last into the bound framebuffer (`drawableWidth` x `drawableHeight` pixels)
  // inside `viewport`; the rest is black.
  void Submit(const PixelRect& viewport, int drawableWidth, int drawableHeight);
  // Build, then Submit, filling `viewport`.
  void Draw(Engine& engine, const PixelRect& viewport, int drawableWidth, int drawableHeight);

  const RenderStats& LastFrame() const { return gl_.LastFrame(); }
  const DrawList& List() const { return list_; }  // the one built last
  TextureAtlas& Atlas() { return atlas_; }

 private:
  TextureAtlas atlas_;
  GlyphCache glyphs_;
  DrawListBuilder builder_;
  DrawList list_;
  GlRenderer gl_;
};

}  // namespace ink
