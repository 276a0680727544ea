#pragma once

#include "platform/base/log.hpp"
#include "platform/services/vibrator.hpp"

struct _SDL_Haptic;

namespace ink {

// Vibration through SDL's haptic layer: the first haptic device that can rumble (a phone's motor, a
// game pad). Made by the desktop run only, since it starts SDL's haptic subsystem; a machine with no
// such device gets a vibrator that does nothing, and one warning in the log.
class SdlVibrator final : public Vibrator {
 public:
  explicit SdlVibrator(Log& log);
  SdlVibrator(const SdlVibrator&) = delete;
  SdlVibrator& operator=(const SdlVibrator&) = delete;
  ~SdlVibrator() override;

  // Rumbles at full strength for `milliseconds`; nothing without a device.
  void Vibrate(int milliseconds) override;
  bool HasDevice() const { return haptic_ != nullptr; }

 private:
  _SDL_Haptic* haptic_ = nullptr;
  bool isSubsystemUp_ = false;
};

}  // namespace ink
