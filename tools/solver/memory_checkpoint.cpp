#include "solver/memory_checkpoint.hpp"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INK_CHECKPOINT_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define INK_CHECKPOINT_UNDER_ASAN 1
#endif

namespace ink::solver {
namespace {

constexpr std::size_t kMaxRegions = 4096;
// glibc's largest mmap threshold (32 MB on 64-bit): below it, every block comes from the heap.
constexpr int kMmapThresholdMax = 32 * 1024 * 1024;

std::uintptr_t PageSize() {
  return static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
}

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("memory checkpoint: " + what +
                           (errno != 0 ? ": " + std::string(std::strerror(errno)) : ""));
}

void* MapAnonymous(std::size_t bytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
}

// The end of the heap's part in use: the allocator's top block starts there and runs to the break,
// so only its header (on the page there) needs copying.
std::uintptr_t HeapInUseEnd() {
  const std::uintptr_t top = reinterpret_cast<std::uintptr_t>(sbrk(0)) - mallinfo2().keepcost;
  const std::uintptr_t page = PageSize();
  return (top + page) & ~(page - 1);
}

// The private writable maps of the process, without the stack and the kernel's pages, the heap cut
// at its part in use and `left` cut out; returns how many were written to `out`.
template <std::size_t N>
std::size_t WritableRegions(std::array<std::uintptr_t[2], N>& out, std::uintptr_t leftBegin,
                            std::uintptr_t leftEnd) {
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    Fail("cannot read /proc/self/maps");
  }
  std::string text;
  char buffer[8192];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      close(fd);
      Fail("cannot read /proc/self/maps");
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  std::size_t count = 0;
  const auto add = [&](std::uintptr_t begin, std::uintptr_t end) {
    if (begin >= end) {
      return;
    }
    if (count == N) {
      errno = 0;
      Fail("more than " + std::to_string(N) + " writable maps");
    }
    out[count][0] = begin;
    out[count][1] = end;
    ++count;
  };
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t lineEnd = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, lineEnd - at);
    at = lineEnd + 1;
    unsigned long begin = 0;
    unsigned long end = 0;
    char perms[5] = {};
    int pathAt = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx %4s %*s %*s %*s %n", &begin, &end, perms, &pathAt) < 3) {
      errno = 0;
      Fail("unexpected line in /proc/self/maps: \"" + line + "\"");
    }
    const std::string_view path =
        pathAt > 0 ? std::string_view(line).substr(static_cast<std::size_t>(pathAt)) : std::string_view{};
    if (perms[0] != 'r' || perms[1] != 'w' || perms[3] != 'p' || path == "[stack]" || path == "[vvar]" ||
        path == "[vvar_vclock]" || path == "[vdso]" || path == "[vsyscall]") {
      continue;
    }
    if (path == "[heap]") {
      end = std::min<unsigned long>(end, HeapInUseEnd());
    }
    // The kept bytes are one map of their own, but the kernel may show it joined to a neighbour.
    add(begin, std::min<std::uintptr_t>(end, std::max<std::uintptr_t>(begin, leftBegin)));
    add(std::max<std::uintptr_t>(begin, leftEnd), end);
  }
  return count;
}

}  // namespace

bool MemoryCheckpoint::IsAvailable() {
#if defined(INK_CHECKPOINT_UNDER_ASAN)
  return false;
#else
  return true;
#endif
}

void MemoryCheckpoint::ReserveHeap(std::size_t padBytes) {
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, kMmapThresholdMax);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  mallopt(M_TOP_PAD, static_cast<int>(std::min<std::size_t>(padBytes, std::numeric_limits<int>::max())));
}

MemoryCheckpoint::MemoryCheckpoint(std::size_t keptBytes) : keptBytes_(keptBytes) {
  if (keptBytes_ > 0) {
    kept_ = static_cast<char*>(MapAnonymous(keptBytes_));
    if (kept_ == nullptr) {
      Fail("cannot map " + std::to_string(keptBytes_) + " kept bytes");
    }
  }
}

MemoryCheckpoint::~MemoryCheckpoint() {
  Release();
  if (kept_ != nullptr) {
    munmap(kept_, keptBytes_);
  }
}

void MemoryCheckpoint::Release() {
  if (storage_ != nullptr) {
    munmap(storage_, storageBytes_);
  }
  storage_ = nullptr;
  storageBytes_ = 0;
  regionCount_ = 0;
  bytes_ = 0;
}

void MemoryCheckpoint::Capture() {
  Release();
  std::size_t threads = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    ++threads;
  }
  if (threads != 1) {
    errno = 0;
    Fail(std::to_string(threads) + " threads run; a rewind needs the only one");
  }
  std::fflush(stdout);
  // The table is filled on the stack, before anything below allocates: the heap's extent is then
  // the one copied.
  static_assert(sizeof(Region) == 2 * sizeof(std::uintptr_t));
  std::array<std::uintptr_t[2], kMaxRegions> found;
  const std::uintptr_t kept = reinterpret_cast<std::uintptr_t>(kept_);
  const std::size_t count = WritableRegions(found, kept, kept + keptBytes_);
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < count; ++i) {
    bytes += found[i][1] - found[i][0];
  }
  const std::size_t tableBytes = count * sizeof(Region);
  const std::size_t storageBytes = tableBytes + bytes;
  void* storage = MapAnonymous(storageBytes);
  if (storage == nullptr) {
    Fail("cannot map " + std::to_string(storageBytes) + " bytes for the copy");
  }
  // The members first: the copy below holds them as they will stand, so a rewind leaves them so.
  storage_ = storage;
  storageBytes_ = storageBytes;
  regionCount_ = count;
  bytes_ = bytes;
  programBreak_ = sbrk(0);
  auto* table = static_cast<Region*>(storage);
  auto* copy = static_cast<unsigned char*>(storage) + tableBytes;
  for (std::size_t i = 0; i < count; ++i) {
    table[i] = {found[i][0], found[i][1]};
    const std::size_t size = found[i][1] - found[i][0];
    std::memcpy(copy, reinterpret_cast<const void*>(found[i][0]), size);
    copy += size;
  }
}

void MemoryCheckpoint::Rewind() {
  if (storage_ == nullptr) {
    errno = 0;
    Fail("nothing captured to rewind to");
  }
  if (sbrk(0) != programBreak_) {
    errno = 0;
    Fail("the heap grew past its reserve since the capture");
  }
  std::fflush(stdout);
  // Read into locals first: the members themselves may lie in a region written back below.
  const Region* const table = static_cast<const Region*>(storage_);
  const std::size_t count = regionCount_;
  const unsigned char* copy = static_cast<const unsigned char*>(storage_) + count * sizeof(Region);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t size = table[i].end - table[i].begin;
    std::memcpy(reinterpret_cast<void*>(table[i].begin), copy, size);
    copy += size;
  }
}

}  // namespace ink::solver
