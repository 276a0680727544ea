/*
 * Turns engine reports into plain strings and records that tests can compare, appended in arrival
 * order. Add is the shared path for log lines: TraceRecorder's OnLog calls it, and RecordedLog
 * routes its own Log there through a listener.
 */
#include "support/trace_recorder.hpp"

namespace ink::support {

void LogLines::Add(LogLevel level, std::string_view text) {
  lines.push_back(std::string(LogLevelName(level)) + ": " + std::string(text));
  if (level == LogLevel::Warning) {
    warnings.emplace_back(text);
  }
  // A warning lands in both lists, any other level but Message only in this one.
  if (level != LogLevel::Message) {
    problems.emplace_back(text);
  }
}

void TraceRecorder::OnPrefInt(std::string_view key, long long value) {
  prefs.push_back("int " + std::string(key) + "=" + std::to_string(value));
}

void TraceRecorder::OnPrefText(std::string_view key, std::string_view value) {
  prefs.push_back("text " + std::string(key) + "=" + std::string(value));
}

void TraceRecorder::OnAnim(std::string_view path, std::string_view name, bool isTrigger) {
  anims.push_back({std::string(path), std::string(name), isTrigger});
}

void TraceRecorder::OnSound(std::string_view name, std::string_view op, float pitch, float volume) {
  sounds.push_back({std::string(name), std::string(op), pitch, volume});
}

RecordedLog::RecordedLog() {
  log.SetEcho(false);
  log.SetListener([this](LogLevel level, std::string_view text) { Add(level, text); });
}

}  // namespace ink::support
