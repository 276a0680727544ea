#pragma once

#include <memory>
#include <utility>

#include "platform/audio/audio_device.hpp"
#include "platform/audio/clip_library.hpp"

namespace ink {

// The game's sound: the clips, synthesised at start-up, and the output they play on. The host makes
// one per game session and lends it to the engine (Engine::Lend), which the audio players reach
// it through; it must outlive the engine and every player.
class AudioSystem {
 public:
  // `log` receives the warning about a missing output; it must outlive every play. Without
  // `hasOutput` the game runs silent and opens no device.
  // The clips may be shared with other systems (they are only read).
  AudioSystem(std::shared_ptr<const ClipLibrary> clips, Log& log, bool hasOutput = true)
      : clips_(std::move(clips)), device_(log, hasOutput) {}

  const ClipLibrary& Clips() const { return *clips_; }
  AudioDevice& Device() { return device_; }

 private:
  std::shared_ptr<const ClipLibrary> clips_;
  AudioDevice device_;
};

}  // namespace ink
