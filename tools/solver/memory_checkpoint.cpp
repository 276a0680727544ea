#include "solver/memory_checkpoint.hpp"

#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <malloc.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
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
struct Found {
  std::uintptr_t begin;
  std::uintptr_t end;
  bool isAnonymous;  // no file behind it: its writes can be tracked
};

template <std::size_t N>
std::size_t WritableRegions(std::array<Found, N>& out, std::uintptr_t leftBegin, std::uintptr_t leftEnd) {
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
  const auto add = [&](std::uintptr_t begin, std::uintptr_t end, bool isAnonymous) {
    if (begin >= end) {
      return;
    }
    if (count == N) {
      errno = 0;
      Fail("more than " + std::to_string(N) + " writable maps");
    }
    out[count] = {begin, end, isAnonymous};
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
    const bool isAnonymous = path.empty() || path == "[heap]";
    add(begin, std::min<std::uintptr_t>(end, std::max<std::uintptr_t>(begin, leftBegin)), isAnonymous);
    add(std::max<std::uintptr_t>(begin, leftEnd), end, isAnonymous);
  }
  return count;
}

// Write tracking: an anonymous region registered with a userfaultfd in asynchronous write-protect
// mode, and the pagemap's scan for the pages written since they were protected. The kernel's
// interface, declared here as it stands (the build's headers may predate it).
constexpr unsigned long long kFeatureWriteProtectAsync = 1ULL << 15;
constexpr unsigned long long kPageIsWritten = 1ULL << 1;
struct PmScanArg {
  std::uint64_t size;
  std::uint64_t flags;
  std::uint64_t start;
  std::uint64_t end;
  std::uint64_t walkEnd;
  std::uint64_t vec;
  std::uint64_t vecLength;
  std::uint64_t maxPages;
  std::uint64_t categoryInverted;
  std::uint64_t categoryMask;
  std::uint64_t categoryAnyofMask;
  std::uint64_t returnMask;
};
constexpr unsigned long kPagemapScan = _IOWR('f', 16, PmScanArg);

// A userfaultfd set up for asynchronous write protection; -1 where the kernel offers none (or it is
// not allowed), and every region is then copied whole.
int OpenWriteTracker() {
  const int fd = static_cast<int>(syscall(SYS_userfaultfd, O_CLOEXEC | O_NONBLOCK));
  if (fd < 0) {
    return -1;
  }
  uffdio_api api{.api = UFFD_API, .features = kFeatureWriteProtectAsync, .ioctls = 0};
  if (ioctl(fd, UFFDIO_API, &api) != 0 || (api.features & kFeatureWriteProtectAsync) == 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Registers [begin, end) for write protection and protects it; false when the kernel refuses (a
// region it cannot track).
bool Track(int tracker, std::uintptr_t begin, std::uintptr_t end) {
  uffdio_register reg{
      .range = {.start = begin, .len = end - begin}, .mode = UFFDIO_REGISTER_MODE_WP, .ioctls = 0};
  uffdio_writeprotect protect{.range = {.start = begin, .len = end - begin},
                              .mode = UFFDIO_WRITEPROTECT_MODE_WP};
  return ioctl(tracker, UFFDIO_REGISTER, &reg) == 0 && ioctl(tracker, UFFDIO_WRITEPROTECT, &protect) == 0;
}

// The runs of pages in [from, end) written since they were protected at the capture, at most kWrittenRuns of
// them; `next` is where the scan stopped (end when it saw everything).
std::size_t WrittenPages(int pagemap, std::uintptr_t from, std::uintptr_t end, WrittenRun* runs,
                         std::uintptr_t* next) {
  PmScanArg scan{.size = sizeof(PmScanArg),
                 .flags = 0,
                 .start = from,
                 .end = end,
                 .walkEnd = 0,
                 .vec = reinterpret_cast<std::uintptr_t>(runs),
                 .vecLength = kWrittenRuns,
                 .maxPages = 0,
                 .categoryInverted = 0,
                 .categoryMask = kPageIsWritten,
                 .categoryAnyofMask = 0,
                 .returnMask = kPageIsWritten};
  const long found = ioctl(pagemap, kPagemapScan, &scan);
  if (found < 0) {
    Fail("cannot scan the pages written");
  }
  *next = found == 0 ? end : static_cast<std::uintptr_t>(scan.walkEnd);
  return static_cast<std::size_t>(found);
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
  if (tracker_ >= 0) {
    close(tracker_);  // ends the write tracking of every region registered with it
  }
  if (pagemap_ >= 0) {
    close(pagemap_);
  }
  if (storage_ != nullptr) {
    munmap(storage_, storageBytes_);
  }
  tracker_ = -1;
  pagemap_ = -1;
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
  std::array<Found, kMaxRegions> found;
  const std::uintptr_t kept = reinterpret_cast<std::uintptr_t>(kept_);
  const std::size_t count = WritableRegions(found, kept, kept + keptBytes_);
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < count; ++i) {
    bytes += found[i].end - found[i].begin;
  }
  const std::size_t tableBytes = count * sizeof(Region) + kWrittenRuns * sizeof(WrittenRun);
  const std::size_t storageBytes = tableBytes + bytes;
  void* storage = MapAnonymous(storageBytes);
  if (storage == nullptr) {
    Fail("cannot map " + std::to_string(storageBytes) + " bytes for the copy");
  }
  const int tracker = OpenWriteTracker();
  const int pagemap = tracker >= 0 ? open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC) : -1;
  // The members first: the copy below holds them as they will stand, so a rewind leaves them so.
  storage_ = storage;
  storageBytes_ = storageBytes;
  regionCount_ = count;
  bytes_ = bytes;
  tracker_ = tracker;
  pagemap_ = pagemap;
  programBreak_ = sbrk(0);
  auto* table = static_cast<Region*>(storage);
  auto* copy = static_cast<unsigned char*>(storage) + tableBytes;
  // The anonymous regions are write-protected before they are copied: a write marks its page (the
  // kernel lifts the protection itself), so a page not marked still holds what the copy holds, and a
  // rewind copies back only the pages marked. A page stays marked once written: the pages a use
  // writes are nearly the same from one use to the next, and copying one back costs less than the
  // fault that would mark it again. The regions backed by files are copied back whole.
  for (std::size_t i = 0; i < count; ++i) {
    const bool isTracked =
        pagemap >= 0 && found[i].isAnonymous && Track(tracker, found[i].begin, found[i].end);
    table[i] = {found[i].begin, found[i].end, copy, isTracked};
    copy += found[i].end - found[i].begin;
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(table[i].copy, reinterpret_cast<const void*>(table[i].begin), table[i].end - table[i].begin);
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
  const int pagemap = pagemap_;
  auto* const runs =
      reinterpret_cast<WrittenRun*>(static_cast<unsigned char*>(storage_) + count * sizeof(Region));
  std::size_t written = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const Region& region = table[i];
    if (!region.isTracked) {
      std::memcpy(reinterpret_cast<void*>(region.begin), region.copy, region.end - region.begin);
      written += region.end - region.begin;
      continue;
    }
    for (std::uintptr_t from = region.begin; from < region.end;) {
      const std::size_t found = WrittenPages(pagemap, from, region.end, runs, &from);
      for (std::size_t k = 0; k < found; ++k) {
        const std::uintptr_t begin = runs[k].start;
        const std::size_t size = runs[k].end - runs[k].start;
        std::memcpy(reinterpret_cast<void*>(begin), region.copy + (begin - region.begin), size);
        written += size;
      }
    }
  }
  lastRewindBytes_ = written;
}

}  // namespace ink::solver
