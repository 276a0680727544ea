/*
 * Claims one haptic device at construction and holds it until destruction; a null haptic_ turns
 * Vibrate into a no-op.
 */
#include "platform/services/vibrator_sdl.hpp"

#include <SDL.h>

#include <string>

namespace ink {

SdlVibrator::SdlVibrator(Log& log) {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
    log.Warning(std::string("Vibration is off: ") + SDL_GetError());
    return;
  }
  isSubsystemUp_ = true;
  for (int i = 0; i < SDL_NumHaptics() && haptic_ == nullptr; ++i) {
    SDL_Haptic* haptic = SDL_HapticOpen(i);
    if (haptic == nullptr) {
      continue;
    }
    // SDL_HapticRumblePlay needs rumble initialised first, so a device failing either call is
    // closed and the next index tried.
    if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
      haptic_ = haptic;
    } else {
      SDL_HapticClose(haptic);
    }
  }
  if (haptic_ == nullptr) {
    log.Warning("Vibration is off: no haptic device that can rumble");
  }
}

SdlVibrator::~SdlVibrator() {
  if (haptic_ != nullptr) {
    SDL_HapticClose(haptic_);
  }
  // SDL counts subsystem starts, so only a successful one is undone.
  if (isSubsystemUp_) {
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  }
}

void SdlVibrator::Vibrate(int milliseconds) {
  // Without the sign check, -1 would cast to 4294967295, SDL's infinite duration.
  if (haptic_ != nullptr && milliseconds > 0) {
    SDL_HapticRumblePlay(haptic_, 1.0f, static_cast<Uint32>(milliseconds));
  }
}

}  // namespace ink
