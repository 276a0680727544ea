#pragma once

// The preference store's durability trials, shared by its tests and its benchmark (bench/store.cpp):
// a writer killed with SIGKILL at a random moment must lose no write that had returned, and must leave
// no state that a run of the writer cannot leave.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace ink {
class PrefStore;
}

namespace ink::support {

// Removes a store file and its journals.
void RemoveStoreFiles(const std::filesystem::path& path);

// Runs `trials` durability trials on the store at `path`, with kill moments drawn from `seed`. In each,
// a child process opens the store and writes "Counter" = its stored value + 1, + 2, ..., reporting
// each value whose write has returned; it is killed with SIGKILL at the drawn moment (possibly while
// it is still creating or opening the store). The store must then reopen cleanly (on disk, with no
// warning) and hold the last value reported, or the one after it (whose write may have committed
// just before the kill). Every tenth trial starts from no file and kills early, so some kills land
// while the store is being created or set up. Returns the first failure (with its trial and kill
// moment), or an empty text.
std::string RunKillTrials(const std::filesystem::path& path, int trials, unsigned seed);

// A writer of steps for KillWriterTrials: each step is a fixed group of writes (a purchase, say).
struct KillTrialDef {
  std::filesystem::path store;
  int trials = 20;
  unsigned seed = 1;
  // The kill comes at a moment drawn uniformly from 0 to this after the writer reported step 0.
  std::chrono::microseconds maxKillAfter{20000};
  // Runs in a child process that starts from no store file: sets up (opening the store at `store`),
  // calls `report(0)`, then runs its steps, calling `report(n)` once step n (from 1) has returned. It
  // may return after its last step; the child then waits to be killed.
  std::function<void(const std::filesystem::path& store, const std::function<void(int)>& report)> write;
  // After the kill, with the store reopened: an empty text when it holds what the writer leaves after
  // `lastReported` steps, or after one step more (which may have committed just before the kill);
  // otherwise what is wrong.
  std::function<std::string(const PrefStore& store, int lastReported)> check;
};

// Runs the trials of `def`. Each must end with the writer killed after reporting step 0, and the store
// reopening cleanly (on disk, with no warning) in a state `check` accepts. Returns the first failure
// (with its trial and kill moment), or an empty text; also a failure when no kill ever landed after a
// step had returned.
std::string RunKillTrials(const KillTrialDef& def);

}  // namespace ink::support
