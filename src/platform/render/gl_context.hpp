#pragma once

#include <stdexcept>
#include <string>

struct SDL_Window;

namespace ink {

// No GL context could be made (no display, no driver, too old a GL); the message says why.
class GlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GlContextDef {
  const char* title = "inkbounce";
  int width = 64, height = 64;  // the window, in screen coordinates
  bool isVisible = false;       // hidden: drawing goes to an OffscreenTarget
  bool isResizable = false;
  bool isHighDpi = false;   // a drawable of the display's real pixels (SDL_WINDOW_ALLOW_HIGHDPI)
  bool isGlesOnly = false;  // skip desktop GL: the phones' kind of context (and its tests)
  // The SDL video driver to ask for (e.g. "offscreen" for headless pictures, EGL with no display);
  // null leaves SDL's choice. The SDL_VIDEODRIVER environment variable wins either way.
  const char* videoDriver = nullptr;
};

// An SDL window with a current OpenGL context: GL 3.3 core where the driver has it, else OpenGL ES
// 3.0, each with an 8-bit stencil buffer (sprite masks need it). Holds a reference on SDL's video
// subsystem for its lifetime. One per window; GL calls need it current on the calling thread.
class GlContext {
 public:
  // Throws GlError with SDL's reason when no window or context of either kind can be made.
  explicit GlContext(const GlContextDef& def);
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;
  ~GlContext();

  SDL_Window* Window() const { return window_; }
  bool IsGles() const { return isGles_; }
  // "OpenGL ES 3.2 Mesa 22.3.6 (llvmpipe ...)": for logs.
  const std::string& Description() const { return description_; }
  // The window's drawable in pixels (more than its size in screen coordinates on a HiDPI display).
  void DrawableSize(int& width, int& height) const;
  void MakeCurrent() const;
  void SwapBuffers() const;
  // Waits for the display's refresh on each swap (adaptive where the driver has it); false when the
  // driver cannot.
  bool EnableVsync() const;

 private:
  // One attempt with the given profile; false (with the window torn down) when it fails.
  bool TryCreate(const GlContextDef& def, bool gles, std::string& failure);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool isGles_ = false;
  std::string description_;
};

}  // namespace ink
