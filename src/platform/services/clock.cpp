/*
 * Reads the system clock in whole seconds, dropping the fraction: 12.9 gives 12.
 */
#include "platform/services/clock.hpp"

#include <chrono>

namespace ink {

std::int64_t SystemClock::NowSeconds() const {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace ink
