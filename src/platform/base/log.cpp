/*
 * Sends each log line to standard error while echo is on, then to the listener if one is set.
 */
#include "platform/base/log.hpp"

#include <cstdio>

namespace ink {

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Message:
      return "message";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "message";
}

void Log::Write(LogLevel level, std::string_view text) {
  if (isEchoing_) {
    // A string_view need not end in a null, so its length bounds the print.
    std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
  }
  if (listener_) {
    listener_(level, text);
  }
}

}  // namespace ink
