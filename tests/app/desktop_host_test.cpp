// The desktop host on SDL's offscreen driver: window events reach the game as they would from a
// real window (pointer through the letterbox, keys, background and foreground, closing), and a frame
// draws the phone screen letterboxed into the window. Skips when no GL context can be made.
#include "app/desktop_host.hpp"

#include <epoxy/gl.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/input/input.hpp"
#include "support/files.hpp"
#include "support/sdl_events.hpp"

namespace ink {
namespace {

using support::Finger;
using support::Key;
using support::Mouse;
using support::Window;

class DesktopHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    CommandLineOptions options;
    options.window = ScreenSize{400, 480};  // wider than the phone: bars left and right
    options.session.firstScene = "0";
    options.session.storePath = dir_.Path() / "progress.db";
    try {
      host_ = std::make_unique<DesktopHost>(options);
    } catch (const GlError& e) {
      GTEST_SKIP() << "no GL context: " << e.what();
    }
  }

  Engine& GetEngine() { return host_->Session().GetEngine(); }
  Input& GetInput() { return GetEngine().Get<Input>(); }
  // Hands an event to the host and latches the input as a frame would.
  bool Send(const SDL_Event& event) {
    const bool goesOn = host_->HandleEvent(event);
    GetInput().BeginFrame();
    return goesOn;
  }

  support::ScratchDir dir_{"desktop"};
  std::unique_ptr<DesktopHost> host_;
};

TEST_F(DesktopHostTest, MouseAndTouchFeedOnePointerThroughTheLetterbox) {
  // 400 x 480 holds a 270 x 480 phone screen from x = 65.
  EXPECT_EQ(host_->Letterbox(), (PixelRect{65, 0, 270, 480}));
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 200, 240));
  EXPECT_TRUE(GetInput().PointerWentDown());
  EXPECT_NEAR(GetInput().PointerPosition().x, 540, 3);
  EXPECT_NEAR(GetInput().PointerPosition().y, 960, 3);
  Send(Mouse(SDL_MOUSEMOTION, 65, 0));
  EXPECT_TRUE(GetInput().PointerHeld());
  EXPECT_NEAR(GetInput().PointerPosition().x, 0, 1e-3f);
  EXPECT_NEAR(GetInput().PointerPosition().y, 0, 1e-3f);
  Send(Mouse(SDL_MOUSEBUTTONUP, 65, 0));
  EXPECT_TRUE(GetInput().PointerWentUp());

  // The mouse events SDL makes from a touch are left out: the finger events are the touch.
  Send(Mouse(SDL_MOUSEBUTTONDOWN, 200, 240, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
  EXPECT_FALSE(GetInput().PointerWentDown());
  Send(Finger(SDL_FINGERDOWN, 0.5f, 0.25f, 7));
  EXPECT_TRUE(GetInput().PointerWentDown());
  EXPECT_NEAR(GetInput().PointerPosition().y, 480, 3);
  Send(Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 8));  // a second finger is not the pointer
  Send(Finger(SDL_FINGERMOTION, 0.9f, 0.9f, 8));
  EXPECT_NEAR(GetInput().PointerPosition().y, 480, 3);
  Send(Finger(SDL_FINGERUP, 0.5f, 0.5f, 7));
  EXPECT_TRUE(GetInput().PointerWentUp());
  EXPECT_NEAR(GetInput().PointerPosition().y, 960, 3);
}

TEST_F(DesktopHostTest, LosingTheFocusCancelsAHeldPointer) {
  Send(Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 7));
  ASSERT_TRUE(GetInput().PointerHeld());
  Send(Window(SDL_WINDOWEVENT_FOCUS_LOST));
  EXPECT_TRUE(GetInput().PointerWasCancelled());
  EXPECT_FALSE(GetInput().PointerHeld());
  Send(Finger(SDL_FINGERUP, 0.5f, 0.5f, 7));
  EXPECT_FALSE(GetInput().PointerWentUp()) << "the cancelled touch does not release";
}

TEST_F(DesktopHostTest, KeysBackgroundAndClosing) {
  Send(Key(SDLK_ESCAPE));
  EXPECT_TRUE(GetInput().KeyPressed(Key::Escape));
  Send(Key(SDLK_AC_BACK));
  EXPECT_TRUE(GetInput().KeyPressed(Key::Escape));
  Send(Key(SDLK_SPACE));
  EXPECT_TRUE(GetInput().KeyPressed(Key::Space));
  EXPECT_FALSE(GetInput().KeyPressed(Key::Escape));

  Send(Window(SDL_WINDOWEVENT_MINIMIZED));
  EXPECT_TRUE(GetEngine().IsApplicationPaused());
  Send(Window(SDL_WINDOWEVENT_RESTORED));
  EXPECT_FALSE(GetEngine().IsApplicationPaused());
  SDL_Event background{};
  background.type = SDL_APP_WILLENTERBACKGROUND;
  Send(background);
  EXPECT_TRUE(GetEngine().IsApplicationPaused());
  background.type = SDL_APP_DIDENTERFOREGROUND;
  Send(background);
  EXPECT_FALSE(GetEngine().IsApplicationPaused());

  EXPECT_FALSE(Send(Window(SDL_WINDOWEVENT_CLOSE)));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(Send(quit));
}

TEST_F(DesktopHostTest, InTheBackgroundNoGameTimePasses) {
  host_->Frame(0.05);
  const double time = GetEngine().Time();
  const std::int64_t frame = GetEngine().FrameCount();
  for (const SDL_Event& leave : {Window(SDL_WINDOWEVENT_MINIMIZED), [] {
                                   SDL_Event event{};
                                   event.type = SDL_APP_WILLENTERBACKGROUND;
                                   return event;
                                 }()}) {
    host_->HandleEvent(leave);
    for (int i = 0; i < 3; ++i) {
      host_->Frame(0.05);
    }
    EXPECT_EQ(GetEngine().Time(), time);
    EXPECT_EQ(GetEngine().FrameCount(), frame);
    host_->HandleEvent(Window(SDL_WINDOWEVENT_RESTORED));
  }
  host_->Frame(0.05);
  EXPECT_NEAR(GetEngine().Time(), time + 0.05, 1e-9) << "it resumes where it stood";
  EXPECT_EQ(GetEngine().FrameCount(), frame + 1);
}

TEST_F(DesktopHostTest, AFrameDrawsThePhoneScreenBetweenBlackBars) {
  const double before = GetEngine().Time();
  host_->Frame(5.0);  // a stall: the game hears at most kMaxFrameSeconds
  EXPECT_NEAR(GetEngine().Time() - before, DesktopHost::kMaxFrameSeconds, 1e-9);
  for (int i = 0; i < 20; ++i) {  // past the fade-in
    host_->Frame(0.1);
  }
  GetEngine().RunFrame(1.0 / 60);  // drawn by the hook; read before the swap
  std::vector<unsigned char> pixels(400 * 480 * 4);
  glReadPixels(0, 0, 400, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  const auto at = [&](int x, int y) { return pixels.data() + ((479 - y) * 400 + x) * 4; };
  for (const int x : {10, 390}) {
    EXPECT_EQ(at(x, 240)[0] + at(x, 240)[1] + at(x, 240)[2], 0) << "a bar at x = " << x;
  }
  const unsigned char* field = at(200, 150);
  EXPECT_GT(field[0] + field[1] + field[2], 200) << "the gray field inside the letterbox";
}

}  // namespace
}  // namespace ink
