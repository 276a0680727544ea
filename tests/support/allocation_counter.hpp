#pragma once

// Counts heap allocations made through the global operator new while counting is on. The program
// that includes this must link allocation_counter.cpp, which replaces the global allocation functions.
namespace ink::support {

void StartCountingAllocations();
// Stops counting and returns the allocations counted since the start.
long long StopCountingAllocations();

}  // namespace ink::support
