/*
 * Opens an SDL window with a GL context, trying desktop GL first and OpenGL ES second, and wraps
 * the few window calls that drawing needs. Each attempt builds its own window and tears it down on
 * failure, leaving a reason that the constructor joins into one error. Once construction succeeds,
 * the destructor releases the context, the window and the video subsystem in that order.
 */
#include "platform/render/gl_context.hpp"

// epoxy before any SDL header that could pull in the system GL headers.
#include <epoxy/gl.h>

#include <SDL.h>

namespace ink {

namespace {

constexpr int kStencilBits = 8;

std::string SdlFailure(const char* what) {
  std::string message = what;
  // SDL keeps one latest error per thread, so this has to run straight after the failing call,
  // before any cleanup can replace the text.
  message += ": ";
  message += SDL_GetError();
  return message;
}

}  // namespace

GlContext::GlContext(const GlContextDef& def) {
  // SDL picks its driver while the subsystem starts, so the hint has to come before that.
  if (def.videoDriver != nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, def.videoDriver);  // refused when the environment names one
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    throw GlError(SdlFailure("no video output (SDL could not start its video subsystem)"));
  }
  std::string coreFailure, esFailure;
  if (def.isGlesOnly) {
    coreFailure = "not asked for";
  }
  // Short-circuiting sets the order: the ES attempt runs when desktop GL was skipped or has
  // failed, and the error is raised when ES fails as well.
  if ((def.isGlesOnly || !TryCreate(def, false, coreFailure)) && !TryCreate(def, true, esFailure)) {
    // A constructor that throws never reaches its destructor, so the subsystem reference is given
    // back here.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw GlError("no OpenGL 3.3 core context (" + coreFailure + ") and no OpenGL ES 3.0 context (" +
                  esFailure + ")");
  }
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  description_ =
      std::string(version != nullptr ? version : "?") + " (" + (renderer != nullptr ? renderer : "?") + ")";
}

bool GlContext::TryCreate(const GlContextDef& def, bool gles, std::string& failure) {
  // Attributes persist between windows; resetting them keeps the first attempt's settings out of
  // the second.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  // Must be asked for before the window exists: without it masks fail silently.
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, kStencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  Uint32 flags = SDL_WINDOW_OPENGL | (def.isVisible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
  if (def.isResizable) {
    flags |= SDL_WINDOW_RESIZABLE;
  }
  if (def.isHighDpi) {
    flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  }
  window_ = SDL_CreateWindow(def.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, def.width, def.height,
                             flags);
  if (window_ == nullptr) {
    failure = SdlFailure("no window");
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (context_ == nullptr) {
    failure = SdlFailure("no context");
  } else if (SDL_GL_MakeCurrent(window_, context_) != 0) {
    failure = SdlFailure("cannot make the context current");
  } else if (epoxy_is_desktop_gl() == gles || epoxy_gl_version() < (gles ? 30 : 33)) {
    // Epoxy reports versions as major times ten plus minor, so 33 stands for 3.3 and a desktop
    // context of 32 ends here, as does one of the wrong kind. Epoxy asks the current context,
    // which is why this test follows SDL_GL_MakeCurrent.
    failure = "the driver gave version " + std::to_string(epoxy_gl_version() / 10) + "." +
              std::to_string(epoxy_gl_version() % 10);
  } else {
    isGles_ = gles;
    return true;
  }
  if (context_ != nullptr) {
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
  }
  // The window goes too, since its pixel format was fixed by the attributes set before it was
  // made.
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  return false;
}

GlContext::~GlContext() {
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlContext::DrawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(window_, &width, &height);
}

void GlContext::MakeCurrent() const {
  SDL_GL_MakeCurrent(window_, context_);
}

void GlContext::SwapBuffers() const {
  SDL_GL_SwapWindow(window_);
}

bool GlContext::EnableVsync() const {
  // An interval of -1 asks for adaptive sync, which not all drivers offer; plain sync is the
  // fallback.
  return SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
}

}  // namespace ink
