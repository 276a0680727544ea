// Linked into the solver's programs only: the wall clock as gettimeofday reports it, read from the
// kernel's coarse clock (its resolution is one scheduler tick, a few milliseconds). The physics
// library times every step and island for its profile, which nothing in the game or the solver
// reads; at some twenty reads a step those reads were an eighth of a shot's cost. Outcomes never
// depend on the wall clock (the game follows its own clock), and the solver's own timings use the
// monotonic clock, which this leaves alone.
#include <sys/time.h>
#include <time.h>

extern "C" int gettimeofday(struct timeval* __restrict tv, void* __restrict tz) noexcept {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) {
    return -1;
  }
  tv->tv_sec = now.tv_sec;
  tv->tv_usec = static_cast<suseconds_t>(now.tv_nsec / 1000);
  if (tz != nullptr) {
    // As the C library does: an obsolete time zone argument gets zeros.
    *static_cast<struct timezone*>(tz) = {};
  }
  return 0;
}
