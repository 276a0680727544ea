#pragma once

#include <SDL.h>

#include <optional>

#include "platform/base/vec.hpp"
#include "platform/input/input.hpp"

namespace ink {

// Turns SDL's mouse, touch, window and app events into the primary pointer's stream. Positions are
// in the window's own coordinates (SDL's screen coordinates, origin top-left); the host maps them
// into the game's screen.
// - The left mouse button is the pointer. The mouse events SDL makes up from touches are left out:
//   the finger events carry the touch. The mouse moves the pointer pressed or not.
// - The first finger down is the pointer until it lifts; other fingers are ignored.
// - A held pointer is cancelled when the system takes the screen from the game: the window loses
//   the focus, is hidden or minimised, or the app is about to go to the background (a call coming
//   in). SDL 2.26 reports no cancel of a touch itself; these are the events it has for that. After
//   a cancel, the rest of the cancelled press (its moves while held, its release) is dropped.
class SdlPointerTranslator {
 public:
  // The pointer event that `event` makes, if any. `windowSize` is the window's size in its own
  // coordinates: finger positions come as fractions of it.
  std::optional<PointerEvent> Translate(const SDL_Event& event, Vec2 windowSize);

 private:
  bool isMouseDown_ = false;
  bool hasPrimaryFinger_ = false;
  SDL_FingerID primaryFinger_ = 0;
};

}  // namespace ink
