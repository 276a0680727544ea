#include "support/store_kill_trial.hpp"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "platform/base/log.hpp"
#include "platform/store/pref_store.hpp"
#include "support/trace_recorder.hpp"

namespace ink::support {

void RemoveStoreFiles(const std::filesystem::path& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::path file = path;
    file += suffix;
    std::filesystem::remove(file);
  }
}

namespace {

// One trial, killing the writer `killAfter` after it was started. `counter` is the value the store
// holds before the trial and is set to the value it holds after. Returns what went wrong, or an empty
// text.
std::string RunKillTrial(const std::filesystem::path& path, std::chrono::microseconds killAfter,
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

  RecordedLog log;
  std::unique_ptr<PrefStore> store = PrefStore::Open(path, log.log);
  if (!store->IsPersistent() || !log.problems.empty()) {
    return "reopening after the kill failed: " + (log.problems.empty() ? "in memory" : log.problems.front());
  }
  const int stored = store->GetInt("Counter");
  if (stored < lastReported || stored > lastReported + 1) {
    return "after the kill the store holds " + std::to_string(stored) + ", but " +
           std::to_string(lastReported) + " had been written";
  }
  counter = stored;
  return {};
}

}  // namespace

std::string RunKillTrials(const std::filesystem::path& path, int trials, unsigned seed) {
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

}  // namespace ink::support
