#pragma once

#include <cstddef>
#include <cstdint>

namespace ink::solver {

// A run of written pages, as the kernel's pagemap scan reports it.
struct WrittenRun {
  std::uint64_t start;
  std::uint64_t end;
  std::uint64_t categories;
};
// How many runs one scan reports at most (the storage holds room for them).
constexpr std::size_t kWrittenRuns = 256;

// A copy of the process's private writable memory (every library's and the program's data, the
// used part of the heap, the anonymous maps), taken at one moment and written back by Rewind(): the
// process's memory then stands exactly as it stood at the capture, as a fork parked at that moment
// would, without the cost of a process per use. The stack, the registers and the kernel's side (open
// files, maps, the program break) are not part of it.
//
// The contract of a rewind, which the caller keeps:
//  - one thread only (Capture throws otherwise);
//  - nothing made on the heap after the capture is used after a rewind, and nothing outside the
//    heap points into what was made after it: the rewind frees it all at once. A result that must
//    outlive a rewind goes to a stack variable or to Kept();
//  - stdout is flushed before the capture and before each rewind (its buffer state is rewound too);
//  - no file is opened or mapped, no library loaded, between the capture and a rewind.
// The heap keeps its size: ReserveHeap, called first thing in main, makes the allocator take all its
// memory from the program break with a large pad and never give it back. Rewind throws when the break
// moved anyway (a use that needed more than the reserve).
class MemoryCheckpoint {
 public:
  // False in builds whose allocator keeps state the checkpoint cannot copy (the sanitizers' shadow
  // memory); callers then play every use in fresh state.
  static bool IsAvailable();
  // Sets up the allocator so that the heap grows only from the program break, by at least
  // `padBytes` at a time, and never shrinks. Call it before anything large is allocated.
  static void ReserveHeap(std::size_t padBytes);

  // Maps `keptBytes` that no capture copies (zeroed); throws std::runtime_error when it cannot.
  explicit MemoryCheckpoint(std::size_t keptBytes);
  MemoryCheckpoint(const MemoryCheckpoint&) = delete;
  MemoryCheckpoint& operator=(const MemoryCheckpoint&) = delete;
  ~MemoryCheckpoint();

  // Bytes that survive rewinds, valid for the checkpoint's life.
  char* Kept() { return kept_; }
  std::size_t KeptBytes() const { return keptBytes_; }

  // Takes the copy; a second capture replaces the first. Throws std::runtime_error when the maps
  // cannot be read, another thread runs or the storage cannot be mapped.
  void Capture();
  bool IsCaptured() const { return storage_ != nullptr; }
  // Writes the copy back. Throws std::runtime_error when the program break moved since the capture.
  void Rewind();
  // Bytes of the copy, and the bytes the last rewind wrote back: where the kernel tracks writes,
  // the pages written since the capture, else all of them.
  std::size_t Bytes() const { return bytes_; }
  std::size_t LastRewindBytes() const { return lastRewindBytes_; }

 private:
  struct Region {
    std::uintptr_t begin;
    std::uintptr_t end;
    unsigned char* copy;  // in the storage
    bool isTracked;       // write-protected: only its written pages are copied back
  };
  void Release();

  char* kept_ = nullptr;
  std::size_t keptBytes_ = 0;
  // One anonymous map, outside every captured region: the region table, then the copies.
  void* storage_ = nullptr;
  std::size_t storageBytes_ = 0;
  std::size_t regionCount_ = 0;
  std::size_t bytes_ = 0;
  std::size_t lastRewindBytes_ = 0;
  void* programBreak_ = nullptr;
  int tracker_ = -1;  // the userfaultfd the tracked regions are registered with (kept open: closing ends it)
  int pagemap_ = -1;  // /proc/self/pagemap, scanned for the written pages
};

}  // namespace ink::solver
