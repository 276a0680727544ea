#pragma once

#include <cstdint>

namespace ink {

// The local date and time, as seconds since the Unix epoch (whole seconds). Lent to the engine by the
// host; tests lend a FixedClock so that "now" is what they say.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t NowSeconds() const = 0;
};

// The system's clock.
class SystemClock final : public Clock {
 public:
  std::int64_t NowSeconds() const override;
};

// A clock that says what it is told.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(std::int64_t now) : now_(now) {}
  std::int64_t NowSeconds() const override { return now_; }
  void Set(std::int64_t now) { now_ = now; }

 private:
  std::int64_t now_;
};

}  // namespace ink
