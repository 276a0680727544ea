#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/trace_sink.hpp"

namespace ink {

class Engine;

// One trace record: keys in the order they were written ("t", "frame", "event", then the kind's fields).
using TraceRecord = nlohmann::ordered_json;

// Turns the engine's observable events into trace records, keeps them in memory (the driver's
// expectations and the tests read them) and, when given a stream, writes each as one line of JSON
// Lines as it happens.
//
// Each record holds the game time `t` (seconds, rounded to the microsecond), the `frame` number, the
// `event` kind and the kind's fields, named in camelCase; vectors are arrays. Every other float is
// written with 6 significant digits and -0 as 0, so that the same run gives a byte-identical trace and
// float noise below that precision does not show. Texts that are not valid UTF-8 are written with
// U+FFFD in place of the bad bytes.
class TraceWriter : public TraceSink {
 public:
  // `out` may be null; it must outlive the writer.
  explicit TraceWriter(std::ostream* out = nullptr) : out_(out) {}

  // The clock records are stamped with; null before there is an engine (t 0, frame 0). Unsetting it
  // keeps its last reading, so records written while the engine is torn down carry the final time.
  // The engine must outlive the writer or be unset first.
  void SetClock(const Engine* engine);

  void OnScene(std::string_view name) override;
  void OnLog(LogLevel level, std::string_view message) override;
  void OnPrefInt(std::string_view key, long long value) override;
  void OnPrefText(std::string_view key, std::string_view value) override;
  void OnPrefClear() override;
  void OnAnim(std::string_view objectPath, std::string_view name, bool isTrigger) override;
  void OnSound(std::string_view name, std::string_view op, float pitch, float volume) override;
  void OnVibrate(int milliseconds) override;
  void OnAd(std::string_view kind, std::string_view op) override;
  void OnNotifyChannel(std::string_view id, std::string_view name) override;
  void OnNotifySchedule(std::string_view title, std::string_view text, std::int64_t fireTime) override;
  void OnNotifyCancel() override;
  // A dump record; `objects` is the list of object states.
  void OnDump(TraceRecord objects);

  const std::vector<TraceRecord>& Records() const { return records_; }
  // Pushes the lines written so far to the stream.
  void Flush();
  // A record as the single line it is written as (without the newline).
  static std::string Line(const TraceRecord& record);

 private:
  void Emit(std::string_view event, TraceRecord fields);

  std::ostream* out_;
  const Engine* clock_ = nullptr;
  double lastTime_ = 0;  // the clock's reading when it was last unset
  std::int64_t lastFrame_ = 0;
  std::vector<TraceRecord> records_;
};

}  // namespace ink
