// The level solver's checkpoint: a rewind gives back the process's memory as it stood at the capture
// (heap and data, written once or again after a rewind), leaves the kept bytes alone, frees what was
// made after the capture, and refuses to rewind a heap that outgrew its reserve. Nothing is asserted
// between a capture and a rewind: the test's own records would be rewound with everything else.
#include "solver/memory_checkpoint.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace ink::solver {
namespace {

int gCounter = 1;  // in the program's data

// The process runs one thread: ctest starts a process per test, but a whole-binary run may leave
// threads of earlier tests behind.
bool RunsAlone() {
  std::size_t threads = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    ++threads;
  }
  return threads == 1;
}

class MemoryCheckpointTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemoryCheckpoint::IsAvailable()) {
      GTEST_SKIP() << "the checkpoint cannot copy this build's allocator";
    }
    if (!RunsAlone()) {
      GTEST_SKIP() << "the checkpoint needs the process's only thread";
    }
    MemoryCheckpoint::ReserveHeap(std::size_t{64} << 20);
  }
};

TEST_F(MemoryCheckpointTest, ARewindGivesBackHeapAndDataAsCapturedEveryTime) {
  // Large enough to span many pages, so that writes far apart land on pages of their own.
  auto values = std::make_unique<std::vector<int>>(1 << 18);
  std::iota(values->begin(), values->end(), 0);
  MemoryCheckpoint checkpoint(16);
  gCounter = 1;
  checkpoint.Capture();
  struct Seen {
    int counter;
    int first;
    int middle;
    int last;
    char kept;
  };
  Seen seen[3] = {};
  // Round 0 writes the start, round 1 the start again and the end, round 2 only the middle: a page
  // written back once must still be written back when written again, and a page first written after
  // a rewind must be too.
  for (int round = 0; round < 3; ++round) {
    checkpoint.Rewind();
    seen[round] = {gCounter, (*values)[0], (*values)[values->size() / 2], values->back(),
                   checkpoint.Kept()[0]};
    gCounter = 100 + round;
    if (round < 2) {
      (*values)[0] = -1;
    }
    if (round == 1) {
      values->back() = -1;
    }
    if (round == 2) {
      (*values)[values->size() / 2] = -1;
    }
    checkpoint.Kept()[0] = static_cast<char>('a' + round);
    // Made after the capture: the rewind frees it with everything else.
    static_cast<void>(new std::vector<int>(1000, round));
  }
  checkpoint.Rewind();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(seen[round].counter, 1);
    EXPECT_EQ(seen[round].first, 0);
    EXPECT_EQ(seen[round].middle, static_cast<int>(values->size() / 2));
    EXPECT_EQ(seen[round].last, static_cast<int>(values->size()) - 1);
    EXPECT_EQ(seen[round].kept, round == 0 ? '\0' : static_cast<char>('a' + round - 1));
  }
  EXPECT_EQ(gCounter, 1);
  EXPECT_EQ((*values)[0], 0);
  EXPECT_EQ(values->back(), static_cast<int>(values->size()) - 1);
  EXPECT_EQ(checkpoint.Kept()[0], 'c');
  EXPECT_GT(checkpoint.Bytes(), checkpoint.LastRewindBytes());
  // The heap is whole after the rewinds: it still allocates and frees.
  std::vector<std::unique_ptr<std::vector<int>>> more;
  for (int i = 0; i < 1000; ++i) {
    more.push_back(std::make_unique<std::vector<int>>(static_cast<std::size_t>(i), i));
  }
  EXPECT_EQ(more.back()->size(), 999U);
}

TEST_F(MemoryCheckpointTest, AHeapThatOutgrewItsReserveIsNotRewound) {
  MemoryCheckpoint::ReserveHeap(std::size_t{1} << 20);
  MemoryCheckpoint checkpoint(0);
  checkpoint.Capture();
  // Beyond what the heap holds free (blocks under the size the allocator would map on their own):
  // the allocator moves the program break.
  std::vector<void*> blocks;
  for (int i = 0; i < 5; ++i) {
    blocks.push_back(std::malloc(std::size_t{30} << 20));
  }
  EXPECT_THROW(checkpoint.Rewind(), std::runtime_error);
  for (void* block : blocks) {
    std::free(block);
  }
}

TEST_F(MemoryCheckpointTest, RewindBeforeAnyCaptureIsAnError) {
  MemoryCheckpoint checkpoint(0);
  EXPECT_FALSE(checkpoint.IsCaptured());
  EXPECT_THROW(checkpoint.Rewind(), std::runtime_error);
}

}  // namespace
}  // namespace ink::solver
