#pragma once

namespace ink {

// The device's vibration motor, as the host provides it. Game code vibrates through
// Engine::Vibrate, which also reports every vibration to the trace.
class Vibrator {
 public:
  virtual ~Vibrator() = default;
  // Runs the motor for `milliseconds`; a device that cannot vibrate does nothing.
  virtual void Vibrate(int milliseconds) = 0;
};

}  // namespace ink
