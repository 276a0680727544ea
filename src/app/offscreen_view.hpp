#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/art_library.hpp"
#include "platform/render/gl_context.hpp"
#include "platform/render/offscreen_target.hpp"
#include "platform/render/scene_renderer.hpp"

namespace ink {

class Engine;

// The game drawn with no window: a hidden GL context on SDL's offscreen driver (EGL, no display
// needed), the renderer with the game's art and a framebuffer of the virtual screen's size. The
// headless driver makes one only for scripts that take screenshots (or when asked to draw every
// frame), so plain headless runs never touch GL. Must be destroyed before the engine it was made for.
class OffscreenView {
 public:
  // Throws GlError when no GL context can be made, DataError when the art does not load.
  // `isGlesOnly` asks for an OpenGL ES context even where desktop GL exists.
  OffscreenView(Engine& engine, const std::filesystem::path& artDir, bool isGlesOnly = false);
  OffscreenView(const OffscreenView&) = delete;
  OffscreenView& operator=(const OffscreenView&) = delete;
  ~OffscreenView();

  // Draws the engine's scene as it stands into the framebuffer, and ends the frame as a swap would
  // (at most one frame in flight).
  void Draw(Engine& engine);
  // Draws the list built last (Renderer().Build) into the framebuffer and ends the frame: the GL
  // half of Draw, Send then Finish.
  void Submit();
  // Hands the list built last to the driver: every GL call of the frame, the frame not ended.
  void Send();
  // Ends the frame Send began, as a swap would: flushed, and the frame before it waited for.
  void Finish();
  // Draws, then reads the picture back: RGBA, top row first, Width() x Height().
  void Capture(Engine& engine, std::vector<std::uint8_t>& rgba);
  // Draws and writes a PNG; false when the file cannot be written.
  bool WriteScreenshot(Engine& engine, const std::filesystem::path& file);

  bool IsGles() const { return context_.IsGles(); }
  // The GL version and renderer the context got.
  const std::string& GlDescription() const { return context_.Description(); }
  int Width() const { return target_.Width(); }
  int Height() const { return target_.Height(); }
  SceneRenderer& Renderer() { return renderer_; }

 private:
  // Declared in the order they must be made; the GL objects go before the context.
  GlContext context_;
  ArtLibrary art_;
  SceneRenderer renderer_;
  OffscreenTarget target_;
};

}  // namespace ink
