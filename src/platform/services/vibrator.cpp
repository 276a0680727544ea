/*
 * Hands a vibration request, its duration unchecked, to the trace first and then to the engine's
 * Vibrator.
 */
#include "platform/services/vibrator.hpp"

#include "platform/scene/engine.hpp"

namespace ink {

void Vibrate(Engine& engine, int milliseconds) {
  if (TraceSink* trace = engine.GetTrace()) {
    trace->OnVibrate(milliseconds);
  }
  if (Vibrator* vibrator = engine.Find<Vibrator>()) {
    vibrator->Vibrate(milliseconds);
  }
}

}  // namespace ink
