// SDL's events into the pointer's stream: each case is a run of events given to one translator, with
// the pointer event (or none) that each one makes.
#include "platform/input/sdl_pointer.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/sdl_events.hpp"

namespace ink {

// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the namespace of
// PointerEvent and not move into the unnamed one below. A failed comparison then reads like "Down
// (200, 120)" instead of a dump of bytes.
void PrintTo(const PointerEvent& event, std::ostream* out) {
  // The event's kind is used as the index, so this list has to keep the order of the enumerators
  // in PointerEvent::Kind.
  static const char* const kKinds[] = {"Down", "Move", "Up", "Cancel"};
  *out << kKinds[static_cast<int>(event.kind)] << " (" << event.position.x << ", " << event.position.y << ")";
}

namespace {

// Finger positions are fractions of this size: 0.5 across and 0.25 down give (400 * 0.5, 480 *
// 0.25) = (200, 120). The two sides differ, so swapped axes would show.
constexpr Vec2 kWindow{400, 480};

using support::App;
using support::Finger;
using support::Mouse;
using support::Window;

using Kind = PointerEvent::Kind;
// An empty optional, the expected result of an event that makes no pointer event.
const std::optional<PointerEvent> kNone;
PointerEvent Down(float x, float y) {
  return {Kind::Down, {x, y}};
}
PointerEvent Move(float x, float y) {
  return {Kind::Move, {x, y}};
}
PointerEvent Up(float x, float y) {
  return {Kind::Up, {x, y}};
}
// Built with a default position, although the presses it ends were elsewhere, for example at (200,
// 240).
const PointerEvent kCancel{Kind::Cancel, {}};

// One event fed in and what the translator must return for it.
struct Step {
  SDL_Event event;
  std::optional<PointerEvent> made;
};
// The steps of a case run on one translator, so an expectation can depend on the steps before it:
// a finger going up gives Up or nothing depending on whether that finger is the pointer.
struct Case {
  std::string name;
  std::vector<Step> steps;
};

TEST(SdlPointerTest, EventsMakeThePointersStream) {
  const Case cases[] = {
      {"the left mouse button is the pointer; the mouse moves it pressed or not",
       {{Mouse(SDL_MOUSEMOTION, 5, 6), Move(5, 6)},
        {Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), Down(10, 20)},
        {Mouse(SDL_MOUSEMOTION, 30, 40), Move(30, 40)},
        {Mouse(SDL_MOUSEBUTTONUP, 30, 40), Up(30, 40)}}},
      {"other mouse buttons are not",
       {{Mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_RIGHT), kNone},
        {Mouse(SDL_MOUSEBUTTONUP, 10, 20, SDL_BUTTON_RIGHT), kNone}}},
      {"a release with no press of its own is nothing", {{Mouse(SDL_MOUSEBUTTONUP, 10, 20), kNone}}},
      {"the mouse events SDL makes from a touch are left out",
       {{Mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), kNone},
        {Mouse(SDL_MOUSEMOTION, 30, 40, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), kNone},
        {Mouse(SDL_MOUSEBUTTONUP, 30, 40, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), kNone}}},
      {"the first finger is the pointer, at its fraction of the window, until it lifts",
       {{Finger(SDL_FINGERDOWN, 0.5f, 0.25f, 7), Down(200, 120)},
        {Finger(SDL_FINGERDOWN, 0.9f, 0.9f, 8), kNone},
        {Finger(SDL_FINGERMOTION, 0.9f, 0.9f, 8), kNone},
        {Finger(SDL_FINGERUP, 0.9f, 0.9f, 8), kNone},
        {Finger(SDL_FINGERMOTION, 0.25f, 0.5f, 7), Move(100, 240)},
        {Finger(SDL_FINGERUP, 0.5f, 0.5f, 7), Up(200, 240)},
        {Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 8), Down(40, 48)}}},
      {"losing the focus cancels a held touch, and the rest of that touch is dropped",
       {{Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 7), Down(200, 240)},
        {Window(SDL_WINDOWEVENT_FOCUS_LOST), kCancel},
        {Finger(SDL_FINGERMOTION, 0.25f, 0.5f, 7), kNone},
        {Finger(SDL_FINGERUP, 0.25f, 0.5f, 7), kNone},
        {Finger(SDL_FINGERDOWN, 0.25f, 0.5f, 8), Down(100, 240)}}},
      {"a touch the system never ends frees the pointer for the next finger",
       {{Finger(SDL_FINGERDOWN, 0.5f, 0.5f, 7), Down(200, 240)},
        {App(SDL_APP_WILLENTERBACKGROUND), kCancel},
        {Finger(SDL_FINGERDOWN, 0.25f, 0.5f, 8), Down(100, 240)}}},
      {"hiding or minimising the window cancels a held mouse press; its release is dropped",
       {{Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), Down(10, 20)},
        {Window(SDL_WINDOWEVENT_HIDDEN), kCancel},
        {Mouse(SDL_MOUSEBUTTONUP, 10, 20), kNone},
        {Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), Down(10, 20)},
        {Window(SDL_WINDOWEVENT_MINIMIZED), kCancel}}},
      {"with nothing held there is nothing to cancel",
       {{Window(SDL_WINDOWEVENT_FOCUS_LOST), kNone},
        {App(SDL_APP_WILLENTERBACKGROUND), kNone},
        {Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), Down(10, 20)},
        {Mouse(SDL_MOUSEBUTTONUP, 10, 20), Up(10, 20)},
        {Window(SDL_WINDOWEVENT_FOCUS_LOST), kNone}}},
      {"other window and app events are no pointer events",
       {{Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), Down(10, 20)},
        {Window(SDL_WINDOWEVENT_FOCUS_GAINED), kNone},
        {Window(SDL_WINDOWEVENT_SIZE_CHANGED), kNone},
        {App(SDL_APP_DIDENTERFOREGROUND), kNone},
        {Mouse(SDL_MOUSEBUTTONUP, 10, 20), Up(10, 20)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new translator for each case keeps a press left held by one case out of the next. It has
    // to live outside the inner loop, because the steps build on its state.
    SdlPointerTranslator translator;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("event " + std::to_string(i));
      // Two empty optionals compare equal, so kNone fails as soon as an event is made. EXPECT lets
      // the remaining steps run after a mismatch.
      EXPECT_EQ(translator.Translate(c.steps[i].event, kWindow), c.steps[i].made);
    }
  }
}

}  // namespace
}  // namespace ink
