/*
 * Builds one JSON record per engine event, keeps it in memory and, when a stream is set, writes it
 * as a line. The On... methods only choose the event name and fields; all of them go through Emit,
 * which rounds the fields, stamps time and frame, then writes and stores the record. The clock may
 * be swapped or unset between events.
 */
#include "app/trace_writer.hpp"

#include <charconv>
#include <cmath>

#include "platform/scene/engine.hpp"

namespace ink {

namespace {

// Six significant digits, and no negative zero.
double RoundFloat(double value) {
  if (!std::isfinite(value)) {
    return value;  // written as null by the JSON writer
  }
  char text[32];
  // Rounding goes through decimal text: a float 0.1f widened to 0.10000000149 prints as "0.1" and
  // reads back as the double 0.1.
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6).ptr;
  double rounded = 0;
  std::from_chars(text, end, rounded);
  // -0.0 compares equal to 0, so this drops its sign.
  return rounded == 0 ? 0.0 : rounded;
}

void RoundFloats(TraceRecord& value) {
  if (value.is_number_float()) {
    value = RoundFloat(value.get<double>());
  } else if (value.is_structured()) {
    for (auto& item : value) {
      RoundFloats(item);
    }
  }
}

}  // namespace

void TraceWriter::SetClock(const Engine* engine) {
  // The outgoing engine is read here, so it must still be alive when the clock is replaced or
  // unset.
  if (clock_ != nullptr) {
    lastTime_ = clock_->Time();
    lastFrame_ = clock_->FrameCount();
  }
  clock_ = engine;
}

void TraceWriter::Emit(std::string_view event, TraceRecord fields) {
  // Runs before the time is added: six significant digits would turn a time of 12345.678901 into
  // 12345.7.
  RoundFloats(fields);
  const double time = std::round((clock_ != nullptr ? clock_->Time() : lastTime_) * 1e6) / 1e6;
  TraceRecord record = {{"t", time == 0 ? 0.0 : time},
                        {"frame", clock_ != nullptr ? clock_->FrameCount() : lastFrame_},
                        {"event", event}};
  for (auto& [key, value] : fields.items()) {
    // New keys go after the three stamps; a field named "t", "frame" or "event" would overwrite
    // its stamp.
    record[key] = std::move(value);
  }
  if (out_ != nullptr) {
    *out_ << Line(record) << '\n';
  }
  records_.push_back(std::move(record));
}

std::string TraceWriter::Line(const TraceRecord& record) {
  // Indent -1 keeps the record on one line.
  return record.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
}

void TraceWriter::Flush() {
  if (out_ != nullptr) {
    out_->flush();
  }
}

void TraceWriter::OnScene(std::string_view name) {
  Emit("scene", {{"name", name}});
}

void TraceWriter::OnLog(LogLevel level, std::string_view message) {
  Emit("log", {{"level", LogLevelName(level)}, {"message", message}});
}

void TraceWriter::OnPrefInt(std::string_view key, long long value) {
  Emit("pref", {{"key", key}, {"value", value}});
}

void TraceWriter::OnPrefText(std::string_view key, std::string_view value) {
  Emit("pref", {{"key", key}, {"value", value}});
}

void TraceWriter::OnPrefClear() {
  Emit("pref", {{"clear", true}});
}

void TraceWriter::OnAnim(std::string_view objectPath, std::string_view name, bool isTrigger) {
  Emit("anim", {{"path", objectPath}, {isTrigger ? "trigger" : "state", name}});
}

void TraceWriter::OnSound(std::string_view name, std::string_view op, float pitch, float volume) {
  Emit("sound", {{"name", name}, {"op", op}, {"pitch", pitch}, {"volume", volume}});
}

void TraceWriter::OnVibrate(int milliseconds) {
  Emit("vibrate", {{"ms", milliseconds}});
}

void TraceWriter::OnAd(std::string_view kind, std::string_view op) {
  Emit("ad", {{"kind", kind}, {"op", op}});
}

void TraceWriter::OnNotifyChannel(std::string_view id, std::string_view name) {
  Emit("notify", {{"op", "channel"}, {"id", id}, {"name", name}});
}

void TraceWriter::OnNotifySchedule(std::string_view title, std::string_view text, std::int64_t fireTime) {
  Emit("notify", {{"op", "schedule"}, {"title", title}, {"text", text}, {"fireTime", fireTime}});
}

void TraceWriter::OnNotifyCancel() {
  Emit("notify", {{"op", "cancel"}});
}

void TraceWriter::OnDump(TraceRecord objects) {
  Emit("dump", {{"objects", std::move(objects)}});
}

}  // namespace ink
