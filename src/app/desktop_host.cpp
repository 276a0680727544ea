/*
 * Runs the game in an SDL window: it opens the display, feeds window events to the engine and
 * paces and draws the frames. RunDesktop holds SDL's video subsystem, builds a DesktopHost and
 * turns the expected failures into messages and exit code 1. Run then loops: HandleEvent passes
 * input to the engine, Frame advances the session, the session calls back into Draw through the
 * hook set in the constructor, and Frame swaps the buffers. Drawing and pointer positions share
 * one letterbox. While the engine is paused the loop waits for events instead of running frames.
 */
#include "app/desktop_host.hpp"

#include <epoxy/gl.h>

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/data/data_error.hpp"
#include "platform/input/input.hpp"
#include "platform/input/sdl_pointer.hpp"
#include "platform/services/desktop_notifications.hpp"
#include "platform/services/vibrator_sdl.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/ui_drawers.hpp"

namespace ink {

namespace {

// Of the display's usable area, the share a window sized to fit may take.
constexpr double kFitShare = 0.9;

// Frames a second when the display tells no refresh rate and cannot pace frames itself.
constexpr int kFallbackRefresh = 60;
constexpr int kReminderCheckMilliseconds = 1000;  // how often a minimised game looks for due reminders

// SDL drivers that open no window anyone can see.
bool ShowsNothing(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy";
}

// The phone screen scaled to fit the display (or the size asked for), in screen coordinates.
ScreenSize WindowSize(const CommandLineOptions& options) {
  if (options.window) {
    return *options.window;
  }
  const ScreenSize screen = options.session.screen;
  SDL_Rect usable{0, 0, screen.width, screen.height};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    return screen;
  }
  const double scale =
      std::min({kFitShare * usable.h / screen.height, kFitShare * usable.w / screen.width, 1.0});
  // For a 1080x1920 screen on a usable area of 1920x1000, the height ratio is 0.9 * 1000 / 1920 =
  // 0.46875 and the width ratio 1.6, so the window is 506x900. The cap of 1.0 means a small screen
  // is not enlarged, and the floor of one pixel keeps an extreme shape from rounding to 0.
  return {std::max(1, static_cast<int>(screen.width * scale)),
          std::max(1, static_cast<int>(screen.height * scale))};
}

// Copies the session options and fills in what the window needs. The vibrator pointer is borrowed,
// so the vibrator must outlive the session.
SessionOptions DesktopSession(const CommandLineOptions& options, Vibrator* vibrator) {
  SessionOptions session = options.session;
  if (!session.storePath) {
    session.storePath = PrefStore::DefaultPath();
  }
  session.vibrator = vibrator;
  return session;
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here:
// hostLog_ must come before vibrator_, and vibrator_ before session_, which receives its raw
// pointer.
DesktopHost::DesktopHost(const CommandLineOptions& options)
    : context_([&] {
        const ScreenSize size = WindowSize(options);
        return std::make_unique<GlContext>(GlContextDef{.title = "inkbounce",
                                                        .width = size.width,
                                                        .height = size.height,
                                                        .isVisible = true,
                                                        .isResizable = true,
                                                        .isHighDpi = true,
                                                        .videoDriver = nullptr});
      }()),
      vibrator_(std::make_unique<SdlVibrator>(hostLog_)),
      session_(std::make_unique<GameSession>(DesktopSession(options, vibrator_.get()))),
      art_(ArtLibrary::Load(options.session.dataDir / "art")) {
  hostLog_.Message("Drawing with " + context_->Description());
  isVsynced_ = context_->EnableVsync();
  if (!isVsynced_) {
    hostLog_.Warning("The display driver cannot wait for the refresh; frames are paced by the clock");
  }
  renderer_ = std::make_unique<SceneRenderer>(SceneRendererDef{.isGles = context_->IsGles(),
                                                               .art = art_.Images(),
                                                               .atlasSize = 2048,
                                                               .fonts = {},
                                                               .drawers = UiDrawers()},
                                              hostLog_);
  UpdateLetterbox();
  session_->SetDrawHook([this](Engine& engine) { Draw(engine); });
}

// The hook goes first, so the session cannot call into a host being torn down. The renderer is
// reset by hand because its GL objects must go while the context still exists and is current.
DesktopHost::~DesktopHost() {
  session_->SetDrawHook(nullptr);
  context_->MakeCurrent();  // the renderer's GL objects are released in this context
  renderer_.reset();
}

void DesktopHost::UpdateLetterbox() {
  context_->DrawableSize(drawableWidth_, drawableHeight_);
  letterbox_ = FitLetterbox(session_->GetEngine().Screen(), drawableWidth_, drawableHeight_);
}

Vec2 DesktopHost::WindowToScreen(float x, float y) const {
  // Window events come in screen coordinates; the letterbox is in drawable pixels (more on HiDPI).
  int windowW = 0, windowH = 0, drawableW = 0, drawableH = 0;
  SDL_GetWindowSize(context_->Window(), &windowW, &windowH);
  context_->DrawableSize(drawableW, drawableH);
  // A window 800 units wide with 1600 drawable pixels gives sx = 2, so x = 100 becomes pixel 200.
  // A window of zero size uses 1 and avoids dividing by zero.
  const float sx = windowW > 0 ? static_cast<float>(drawableW) / static_cast<float>(windowW) : 1;
  const float sy = windowH > 0 ? static_cast<float>(drawableH) / static_cast<float>(windowH) : 1;
  return DrawableToScreen(letterbox_, session_->GetEngine().Screen(), {x * sx, y * sy});
}

// Returns false when the game should end. Run stops at the first such event, leaving the rest of
// the queue unread.
bool DesktopHost::HandleEvent(const SDL_Event& event) {
  Engine& engine = session_->GetEngine();
  Input& input = engine.Get<Input>();
  int windowW = 0, windowH = 0;
  SDL_GetWindowSize(context_->Window(), &windowW, &windowH);
  const Vec2 windowSize{static_cast<float>(windowW), static_cast<float>(windowH)};
  if (const std::optional<PointerEvent> pointer = pointer_.Translate(event, windowSize)) {
    input.Feed({pointer->kind, WindowToScreen(pointer->position.x, pointer->position.y)});
  }
  switch (event.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      return false;
    case SDL_APP_WILLENTERBACKGROUND:
      engine.SetApplicationPaused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      engine.SetApplicationPaused(false);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          return false;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          engine.SetApplicationPaused(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          engine.SetApplicationPaused(false);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          UpdateLetterbox();
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEWHEEL:
      input.FeedWheel(event.wheel.preciseY);
      break;
    case SDL_KEYDOWN:
      // A held key sends repeats; dropping them makes one press count once.
      if (event.key.repeat != 0) {
        break;
      }
      switch (event.key.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
          input.FeedKey(Key::Escape);
          break;
        case SDLK_SPACE:
          input.FeedKey(Key::Space);
          break;
        case SDLK_F11: {
          // SDL_WINDOW_FULLSCREEN_DESKTOP includes the bit of SDL_WINDOW_FULLSCREEN, so a non-zero
          // result means either full-screen mode.
          const bool isFullscreen =
              (SDL_GetWindowFlags(context_->Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
          SDL_SetWindowFullscreen(context_->Window(), isFullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          break;
        }
        default:
          break;
      }
      break;
    default:
      break;
  }
  return true;
}

// Clamping keeps a long stall from reaching the game as one huge step; the game then loses that
// time rather than catching up. The buffers are swapped only when the session reports that it ran
// a frame.
void DesktopHost::Frame(double seconds) {
  // The draw hook draws; a frame in the background runs nothing and shows nothing new.
  if (session_->Frame(std::clamp(seconds, 0.0, kMaxFrameSeconds))) {
    context_->SwapBuffers();
  }
}

void DesktopHost::Draw(Engine& engine) {
  UpdateLetterbox();
  context_->MakeCurrent();
  // Framebuffer 0 is the window itself; binding it sends the picture there whatever was bound
  // before.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  renderer_->Draw(engine, letterbox_, drawableWidth_, drawableHeight_);
}

void DesktopHost::Run() {
  Engine& engine = session_->GetEngine();
  const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
  Uint64 last = SDL_GetPerformanceCounter();
  for (;;) {
    SDL_Event event;
    if (engine.IsApplicationPaused()) {
      // In the background the game stands still; wait for the window to come back, showing the
      // reminders that come due meanwhile.
      session_->Notifications().DeliverDue();
      // Wakes at an event or after the time limit, so due reminders are looked for about once a
      // second even when no events come.
      if (SDL_WaitEventTimeout(&event, kReminderCheckMilliseconds) != 0 && !HandleEvent(event)) {
        return;
      }
      // Restarts the clock so the time spent paused is not counted into the first frame after it.
      last = SDL_GetPerformanceCounter();
      continue;
    }
    // The whole queue is emptied first, so the frame sees all the input that has arrived.
    while (SDL_PollEvent(&event) != 0) {
      if (!HandleEvent(event)) {
        return;
      }
    }
    Uint64 now = SDL_GetPerformanceCounter();
    if (!isVsynced_) {
      // No refresh to wait for: sleep the rest of a refresh period instead of spinning.
      SDL_DisplayMode mode{};
      const int hz = SDL_GetWindowDisplayMode(context_->Window(), &mode) == 0 && mode.refresh_rate > 0
                         ? mode.refresh_rate
                         : kFallbackRefresh;
      // At 60 Hz a period is about 16.7 ms; if 5 ms have passed, 11.7 are left and the delay is
      // 11, the fraction being cut off. The clock is read again so that the sleep counts towards
      // the frame's time.
      const double left = 1.0 / hz - static_cast<double>(now - last) / ticks;
      if (left > 0) {
        SDL_Delay(static_cast<Uint32>(left * 1000));
        now = SDL_GetPerformanceCounter();
      }
    }
    Frame(static_cast<double>(now - last) / ticks);
    last = now;
  }
}

int RunDesktop(const CommandLineOptions& options, std::ostream& err) {
  const auto noDisplay = [&](std::string_view why) {
    err << "inkbounce: no display to open a window on (" << why << ").\n"
        << "To run without a window: inkbounce --headless --script FILE [--trace FILE|-]\n";
    return 1;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return noDisplay(SDL_GetError());
  }
  // Held for the whole run; the window takes its own reference.
  struct VideoReference {
    // Declared before the host is built, so it is destroyed after the host and also on each early
    // return below.
    ~VideoReference() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
  } video;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || ShowsNothing(driver)) {
    return noDisplay(std::string("SDL's video driver \"") + (driver != nullptr ? driver : "") +
                     "\" shows nothing");
  }
  try {
    DesktopHost host(options);
    host.Run();
  } catch (const GlError& e) {
    err << "inkbounce: cannot open the game's window: " << e.what() << "\n"
        << "To run without a window: inkbounce --headless --script FILE [--trace FILE|-]\n";
    return 1;
  } catch (const DataError& e) {
    err << "inkbounce: the game data could not be loaded: " << e.what() << "\n";
    return 1;
  } catch (const std::invalid_argument& e) {
    err << "inkbounce: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace ink
