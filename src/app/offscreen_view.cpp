/*
 * Renders an engine's scene into an offscreen framebuffer, from which it can be read back or saved
 * as a PNG. Draw builds the draw list from the engine, Send issues it and Finish ends the frame.
 * Callers of Submit or Send must have built a list first, since these take no engine and draw what
 * the renderer holds.
 */
#include "app/offscreen_view.hpp"

#include "platform/render/png_file.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/ui_drawers.hpp"

namespace ink {

// The framebuffer takes the engine's screen size here, once, and later draws keep using that size.
OffscreenView::OffscreenView(Engine& engine, const std::filesystem::path& artDir, bool isGlesOnly)
    : context_(GlContextDef{.isGlesOnly = isGlesOnly, .videoDriver = "offscreen"}),
      art_(ArtLibrary::Load(artDir)),
      renderer_(SceneRendererDef{.isGles = context_.IsGles(),
                                 .art = art_.Images(),
                                 .atlasSize = 2048,
                                 .fonts = {},
                                 .drawers = UiDrawers()},
                engine.GetLog()),
      target_(engine.Screen().width, engine.Screen().height) {}

OffscreenView::~OffscreenView() {
  context_.MakeCurrent();  // the GL objects are released in this context
}

void OffscreenView::Draw(Engine& engine) {
  renderer_.Build(engine, target_.Height());
  Submit();
}

void OffscreenView::Submit() {
  Send();
  Finish();
}

void OffscreenView::Send() {
  // Done on every send, because another GL context may have become current in between.
  context_.MakeCurrent();
  target_.Bind();
  renderer_.Submit(PixelRect{0, 0, target_.Width(), target_.Height()}, target_.Width(), target_.Height());
}

void OffscreenView::Finish() {
  target_.EndFrame();
}

void OffscreenView::Capture(Engine& engine, std::vector<std::uint8_t>& rgba) {
  Draw(engine);
  target_.ReadPixels(rgba);
}

bool OffscreenView::WriteScreenshot(Engine& engine, const std::filesystem::path& file) {
  std::vector<std::uint8_t> rgba;
  Capture(engine, rgba);
  return WritePng(file, target_.Width(), target_.Height(), rgba);
}

}  // namespace ink
