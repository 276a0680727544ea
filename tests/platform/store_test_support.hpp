#pragma once

// Helpers shared by the preference store's tests and its benchmark (bench/store.cpp): a scratch folder,
// a log that keeps its warnings, and the SIGKILL durability trial.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/log.hpp"
#include "platform/store/pref_store.hpp"

namespace ink::store_test {

// A fresh folder under the system's temporary folder, removed with everything in it on destruction.
class ScratchDir {
 public:
  explicit ScratchDir(std::string_view purpose) {
    static std::atomic<int> counter = 0;
    path_ =
        std::filesystem::temp_directory_path() / ("inkbounce-" + std::string(purpose) + "-" +
                                                  std::to_string(getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A silent log that keeps every warning it is given.
struct CapturedLog {
  CapturedLog() {
    log.SetEcho(false);
    log.SetListener([this](LogLevel level, std::string_view text) {
      if (level != LogLevel::Message) {
        warnings.emplace_back(text);
      }
    });
  }
  CapturedLog(const CapturedLog&) = delete;
  CapturedLog& operator=(const CapturedLog&) = delete;

  Log log;
  std::vector<std::string> warnings;
};

// Removes a store file and its journals.
inline void RemoveStoreFiles(const std::filesystem::path& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::path file = path;
    file += suffix;
    std::filesystem::remove(file);
  }
}

// One durability trial. A child process opens the store at `path` and writes "Counter" = its stored
// value + 1, + 2, ..., sending through a pipe each value whose SetInt has returned; it is killed with
// SIGKILL `killAfter` after it was started (possibly while it is still creating or opening the store).
// The store is then reopened here: it must open cleanly (no warning, on disk) and hold the last value
// reported, or the one after it (whose write may have committed just before the kill).
// `counter` is the value the store holds before the trial and is set to the value it holds after.
// Returns what went wrong, or an empty text.
inline std::string RunKillTrial(const std::filesystem::path& path, std::chrono::microseconds killAfter,
                                int& counter) {
  int reports[2];
  if (pipe(reports) != 0) {
    return "pipe failed";
  }
  const pid_t child = fork();
  if (child < 0) {
    return "fork failed";
  }
  if (child == 0) {
    close(reports[0]);
    Log log;
    log.SetEcho(false);
    std::unique_ptr<PrefStore> store = PrefStore::Open(path, log);
    for (int value = store->GetInt("Counter") + 1;; ++value) {
      store->SetInt("Counter", value);
      if (write(reports[1], &value, sizeof value) != sizeof value) {
        _exit(1);
      }
    }
  }
  close(reports[1]);
  std::this_thread::sleep_for(killAfter);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  int lastReported = counter;
  // Each report is one write of at most PIPE_BUF bytes, so it is read whole.
  for (int value = 0; read(reports[0], &value, sizeof value) == sizeof value;) {
    lastReported = value;
  }
  close(reports[0]);
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
    return "the writer ended before it was killed (status " + std::to_string(status) + ")";
  }

  CapturedLog log;
  std::unique_ptr<PrefStore> store = PrefStore::Open(path, log.log);
  if (!store->IsPersistent() || !log.warnings.empty()) {
    return "reopening after the kill failed: " + (log.warnings.empty() ? "in memory" : log.warnings.front());
  }
  const int stored = store->GetInt("Counter");
  if (stored < lastReported || stored > lastReported + 1) {
    return "after the kill the store holds " + std::to_string(stored) + ", but " +
           std::to_string(lastReported) + " had been written";
  }
  counter = stored;
  return {};
}

// Runs `trials` kill trials on the store at `path` with kill moments drawn from `seed`. Every tenth trial
// starts from no file and kills early, so some kills land while the store is being created or set up.
// Returns the first failure (with its trial and kill moment), or an empty text.
inline std::string RunKillTrials(const std::filesystem::path& path, int trials, unsigned seed) {
  std::mt19937 random(seed);
  int counter = 0;
  int writesReturned = 0;
  for (int trial = 0; trial < trials; ++trial) {
    const bool isFresh = trial % 10 == 0;
    if (isFresh) {
      RemoveStoreFiles(path);
      counter = 0;
    }
    const auto killAfter =
        std::chrono::microseconds(std::uniform_int_distribution<>(0, isFresh ? 4000 : 15000)(random));
    const int before = counter;
    const std::string problem = RunKillTrial(path, killAfter, counter);
    if (!problem.empty()) {
      return "trial " + std::to_string(trial) + ", killed after " + std::to_string(killAfter.count()) +
             " us: " + problem;
    }
    writesReturned += counter - before;
  }
  return writesReturned > 0 ? "" : "no write ever returned before a kill";
}

}  // namespace ink::store_test
