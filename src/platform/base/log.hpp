#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ink {

enum class LogLevel { Message, Warning, Error };

const char* LogLevelName(LogLevel level);

// The debug log. Messages go to standard error and to every listener (the headless trace listens).
// The game's only diagnostics are these messages; nothing is shown to the player.
class Log {
 public:
  using Listener = std::function<void(LogLevel, std::string_view)>;

  void Message(std::string_view text) { Write(LogLevel::Message, text); }
  void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }
  void Write(LogLevel level, std::string_view text);

  // Standard error output can be silenced (tests); listeners still hear every line.
  void SetEcho(bool echo) { isEchoing_ = echo; }
  void SetListener(Listener listener) { listener_ = std::move(listener); }

 private:
  Listener listener_;
  bool isEchoing_ = true;
};

}  // namespace ink
