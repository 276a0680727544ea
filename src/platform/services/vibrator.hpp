#pragma once

namespace ink {

class Engine;

// The device's vibration motor, as the host provides it (lent to the engine as a system; a device
// without one lends none). Game code vibrates through Vibrate below, which also reports every
// vibration to the trace.
class Vibrator {
 public:
  virtual ~Vibrator() = default;
  // Runs the motor for `milliseconds`; a device that cannot vibrate does nothing.
  virtual void Vibrate(int milliseconds) = 0;
};

// Vibrates the session's device for `milliseconds` (when it has a vibrator) and reports it to the
// trace either way.
void Vibrate(Engine& engine, int milliseconds);

}  // namespace ink
