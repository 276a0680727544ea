#pragma once

// Counts heap allocations while counting is on: every operator new, and every malloc, calloc and
// realloc (C libraries such as Box2D, SDL and the GL driver allocate with those), each one sorted by
// who made it. The program that includes this must link allocation_counter.cpp, which replaces the
// global allocation functions. Under AddressSanitizer the sanitizer owns malloc, so only operator new
// is counted there (and everything counts as the game's).
namespace ink::support {

struct AllocationCounts {
  // On the thread that started counting, outside the GL driver: the game's own (its libraries
  // included).
  long long game = 0;
  // On that thread inside the GL driver (a call stack through libGL, EGL, the gallium driver, LLVM,
  // libepoxy or libdrm): what a GL call costs, which the game does not control.
  long long driver = 0;
  // On any other thread: the driver's rasteriser threads, the sound mixer.
  long long otherThreads = 0;

  long long Total() const { return game + driver + otherThreads; }
};

// Starts counting on the calling thread; the counts start from 0.
void StartCountingAllocations();
// Stops counting and returns the game's allocations counted since the start (the driver's and other
// threads' left out).
long long StopCountingAllocations();
// Stops counting and returns every count since the start.
AllocationCounts StopCountingAllocationsByOwner();

}  // namespace ink::support
