#pragma once

#include <memory>
#include <ostream>

#include "app/command_line.hpp"
#include "app/game_session.hpp"
#include "platform/base/log.hpp"
#include "platform/input/sdl_pointer.hpp"
#include "platform/render/art_library.hpp"
#include "platform/render/gl_context.hpp"
#include "platform/render/letterbox.hpp"
#include "platform/render/scene_renderer.hpp"

namespace ink {

class SdlVibrator;

// The game in a desktop window: the virtual phone screen letterboxed into a resizable, HiDPI-aware
// window, drawn at the display's refresh (vsync) with the real frame time. Mouse and touch both feed
// the one pointer (SdlPointerTranslator: a press is cancelled when the window loses the focus or the
// app goes to the background), mapped through the letterbox into screen pixels; Escape and the
// phone's back key are the game's back key, Space is Space, F11 switches full screen. Minimising the
// window (or the system sending the app to the background) pauses the app until it is restored;
// closing quits.
class DesktopHost {
 public:
  // The longest frame the game is told about: a stall (a dragged window, a breakpoint) runs as this
  // long, and the physics' own cap takes care of the rest.
  static constexpr double kMaxFrameSeconds = 0.1;

  // Opens the window, its GL context, the renderer and the game. Throws GlError (no window or GL),
  // DataError (the game's data or art), std::invalid_argument (unusable options).
  explicit DesktopHost(const CommandLineOptions& options);
  DesktopHost(const DesktopHost&) = delete;
  DesktopHost& operator=(const DesktopHost&) = delete;
  ~DesktopHost();

  // Runs frames until the window is closed. Throws DataError when a scene's data fails to load.
  void Run();
  // Hands one window event to the game; false when it asks to quit.
  bool HandleEvent(const SDL_Event& event);
  // Latches the input and runs (and draws) one frame of `seconds`, clamped to kMaxFrameSeconds;
  // nothing while the app is in the background (GameSession::Frame).
  void Frame(double seconds);

  GameSession& Session() { return *session_; }
  // Where the virtual screen lies in the window's drawable, as last drawn or resized.
  const PixelRect& Letterbox() const { return letterbox_; }

 private:
  // A window point (screen coordinates) in virtual-screen pixels.
  Vec2 WindowToScreen(float x, float y) const;
  void UpdateLetterbox();
  void Draw(Engine& engine);

  Log hostLog_;  // the vibrator's and the renderer's messages (the engine's own log reaches the trace)
  std::unique_ptr<GlContext> context_;
  std::unique_ptr<SdlVibrator> vibrator_;
  std::unique_ptr<GameSession> session_;
  ArtLibrary art_;
  std::unique_ptr<SceneRenderer> renderer_;
  PixelRect letterbox_;
  int drawableWidth_ = 0, drawableHeight_ = 0;
  bool isVsynced_ = false;  // swaps wait for the display's refresh
  SdlPointerTranslator pointer_;
};

// The program's run without --headless: plays in a window until it is closed. With no display (or
// a driver that shows nothing, such as SDL's offscreen one) it says how to run headless instead.
// Returns the exit code: 0 after the window was closed, 1 with no display or when the game fails.
int RunDesktop(const CommandLineOptions& options, std::ostream& err);

}  // namespace ink
