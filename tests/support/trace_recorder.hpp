#pragma once

// What the engine reports, kept for a test to read: a trace sink that records the events tests look
// at, and a log that prints nothing and keeps its lines.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/log.hpp"
#include "platform/base/trace_sink.hpp"

namespace ink::support {

// Log lines in the order they were written, kept three ways.
struct LogLines {
  void Add(LogLevel level, std::string_view text);

  std::vector<std::string> lines;     // every line, as "warning: text" (the level's name first)
  std::vector<std::string> warnings;  // the texts of the warnings
  std::vector<std::string> problems;  // the texts of the warnings and the errors
};

// Records the scenes loaded, the log, the store's writes, the animation events and the sounds.
class TraceRecorder : public TraceSink, public LogLines {
 public:
  struct Anim {
    std::string path, name;
    bool isTrigger;  // false: a state was played; true: a trigger was set
    friend bool operator==(const Anim&, const Anim&) = default;
  };
  struct Sound {
    std::string name, op;
    float pitch, volume;
    friend bool operator==(const Sound&, const Sound&) = default;
  };

  void OnScene(std::string_view name) override { scenes.emplace_back(name); }
  void OnLog(LogLevel level, std::string_view message) override { Add(level, message); }
  void OnPrefInt(std::string_view key, long long value) override;
  void OnPrefText(std::string_view key, std::string_view value) override;
  void OnPrefClear() override { prefs.emplace_back("clear"); }
  void OnAnim(std::string_view path, std::string_view name, bool isTrigger) override;
  void OnSound(std::string_view name, std::string_view op, float pitch, float volume) override;

  std::vector<std::string> scenes;
  std::vector<std::string> prefs;  // "int Coins=35", "text LockedTrails=100001", "clear"
  std::vector<Anim> anims;
  std::vector<Sound> sounds;
};

// A log that writes nothing to standard error and keeps every line it is given.
class RecordedLog : public LogLines {
 public:
  RecordedLog();
  // The log's listener holds this object's address.
  RecordedLog(const RecordedLog&) = delete;
  RecordedLog& operator=(const RecordedLog&) = delete;

  Log log;
};

}  // namespace ink::support
