#pragma once

#include <SDL.h>

namespace ink::support {

// SDL events as the system would send them, for tests of the code that turns them into input.
inline SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x, e.motion.y = y, e.motion.which = which;
  } else {
    e.button.x = x, e.button.y = y, e.button.button = button, e.button.which = which;
  }
  return e;
}
// A touch at (x, y), 0..1 of the window.
inline SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.x = x, e.tfinger.y = y, e.tfinger.fingerId = id;
  return e;
}
inline SDL_Event Key(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  return e;
}
inline SDL_Event Window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}
inline SDL_Event App(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

}  // namespace ink::support
