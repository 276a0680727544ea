#include "support/allocation_counter.hpp"

#include <dlfcn.h>
#include <execinfo.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INK_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(INK_UNDER_ASAN)
#define INK_COUNTS_MALLOC 0
#else
#define INK_COUNTS_MALLOC 1
// glibc's own allocator, which the replacements below forward to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);
}
#endif

namespace {

std::atomic<bool> gIsCounting{false};
std::atomic<long long> gGame{0};
std::atomic<long long> gDriver{0};
std::atomic<long long> gOtherThreads{0};
thread_local bool tIsCountingThread = false;
thread_local bool tIsSorting = false;  // inside the sorting below: its own calls are not counted

// The shared objects of the GL stack, by a part of their file name.
bool IsDriverObject(const char* file) {
  if (file == nullptr) {
    return false;
  }
  for (const char* part : {"libGL", "libEGL", "libgallium", "libLLVM", "_dri", "libglapi", "libepoxy",
                           "libdrm", "libgbm", "mesa"}) {
    if (std::strstr(file, part) != nullptr) {
      return true;
    }
  }
  return false;
}

// Whether the allocation being made comes through the GL driver: any caller on the stack in one of
// its shared objects. Only the load addresses already sorted are remembered (a fixed table: sorting
// must not allocate).
bool IsInDriver() {
  struct Known {
    const void* base;
    bool isDriver;
  };
  static std::array<Known, 64> known{};
  static std::atomic<std::size_t> knownCount{0};
  constexpr int kDepth = 24;
  void* frames[kDepth];
  const int depth = backtrace(frames, kDepth);
  for (int i = 1; i < depth; ++i) {
    Dl_info info{};
    if (dladdr(frames[i], &info) == 0) {
      continue;
    }
    bool isDriver = false;
    bool isKnown = false;
    const std::size_t count = knownCount.load(std::memory_order_acquire);
    for (std::size_t k = 0; k < count; ++k) {
      if (known[k].base == info.dli_fbase) {
        isDriver = known[k].isDriver;
        isKnown = true;
        break;
      }
    }
    if (!isKnown) {
      isDriver = IsDriverObject(info.dli_fname);
      if (count < known.size()) {
        known[count] = {info.dli_fbase, isDriver};
        knownCount.store(count + 1, std::memory_order_release);
      }
    }
    if (isDriver) {
      return true;
    }
  }
  return false;
}

void Count() {
  if (!gIsCounting.load(std::memory_order_relaxed) || tIsSorting) {
    return;
  }
  if (!tIsCountingThread) {
    gOtherThreads.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  tIsSorting = true;
  (IsInDriver() ? gDriver : gGame).fetch_add(1, std::memory_order_relaxed);
  tIsSorting = false;
}

void* RawAllocate(std::size_t size) {
#if INK_COUNTS_MALLOC
  return __libc_malloc(size);
#else
  return std::malloc(size);
#endif
}

void RawFree(void* p) {
#if INK_COUNTS_MALLOC
  __libc_free(p);
#else
  std::free(p);
#endif
}

void* Allocate(std::size_t size) {
  Count();
  if (void* p = RawAllocate(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}

}  // namespace

namespace ink::support {

void StartCountingAllocations() {
  // The first backtrace loads the unwinder, which allocates: done before counting.
  void* frame[1];
  backtrace(frame, 1);
  gGame.store(0);
  gDriver.store(0);
  gOtherThreads.store(0);
  tIsCountingThread = true;
  gIsCounting.store(true);
}

AllocationCounts StopCountingAllocationsByOwner() {
  gIsCounting.store(false);
  tIsCountingThread = false;
  return {gGame.load(), gDriver.load(), gOtherThreads.load()};
}

long long StopCountingAllocations() {
  return StopCountingAllocationsByOwner().game;
}

}  // namespace ink::support

#if INK_COUNTS_MALLOC
extern "C" {
void* malloc(std::size_t size) noexcept {
  Count();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  Count();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  Count();
  return __libc_realloc(p, size);
}
void free(void* p) noexcept {
  __libc_free(p);
}
}
#endif

// The replacements pair malloc with free; GCC 12 at -O3 mistakes the pairing for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void operator delete(void* p) noexcept {
  RawFree(p);
}
void operator delete[](void* p) noexcept {
  RawFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
  RawFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  RawFree(p);
}
// The nothrow forms too (std::stable_sort's buffer): otherwise a sanitizer's own nothrow allocation
// would reach the free above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  RawFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  RawFree(p);
}
#pragma GCC diagnostic pop
