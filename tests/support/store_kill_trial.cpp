#include "support/store_kill_trial.hpp"

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

struct KilledWriter {
  std::string problem;    // empty when the writer was killed as planned
  int lastReported = -1;  // the last step it reported; -1: none
};

// Forks a child that runs `write` with a reporting function, kills it with SIGKILL `killAfter` after
// it was started (or after its first report, when `isTimedFromFirstReport`), and collects the last
// step it reported.
KilledWriter KillWriter(const std::function<void(const std::function<void(int)>&)>& write,
                        std::chrono::microseconds killAfter, bool isTimedFromFirstReport) {
  int reports[2];
  if (pipe(reports) != 0) {
    return {.problem = "pipe failed"};
  }
  const pid_t child = fork();
  if (child < 0) {
    return {.problem = "fork failed"};
  }
  if (child == 0) {
    close(reports[0]);
    write([&](int step) {
      if (::write(reports[1], &step, sizeof step) != sizeof step) {
        _exit(1);
      }
    });
    for (;;) {
      pause();
    }
  }
  close(reports[1]);
  KilledWriter result;
  if (isTimedFromFirstReport) {
    int step = 0;
    if (read(reports[0], &step, sizeof step) == sizeof step) {
      result.lastReported = step;
    }
  }
  std::this_thread::sleep_for(killAfter);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // Each report is one write of at most PIPE_BUF bytes, so it is read whole.
  for (int step = 0; read(reports[0], &step, sizeof step) == sizeof step;) {
    result.lastReported = step;
  }
  close(reports[0]);
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
    result.problem = "the writer ended before it was killed (status " + std::to_string(status) + ")";
  } else if (isTimedFromFirstReport && result.lastReported < 0) {
    result.problem = "the writer was killed before it was set up";
  }
  return result;
}

// Reopens the store after a kill; null, with `problem` set, when it does not reopen cleanly.
std::unique_ptr<PrefStore> Reopen(const std::filesystem::path& path, RecordedLog& log, std::string& problem) {
  std::unique_ptr<PrefStore> store = PrefStore::Open(path, log.log);
  if (!store->IsPersistent() || !log.problems.empty()) {
    problem =
        "reopening after the kill failed: " + (log.problems.empty() ? "in memory" : log.problems.front());
    return nullptr;
  }
  return store;
}

// One counter trial, killing the writer `killAfter` after it was started. `counter` is the value the
// store holds before the trial and is set to the value it holds after. Returns what went wrong, or an
// empty text.
std::string RunKillTrial(const std::filesystem::path& path, std::chrono::microseconds killAfter,
                         int& counter) {
  const KilledWriter killed = KillWriter(
      [&](const std::function<void(int)>& report) {
        Log log;
        log.SetEcho(false);
        std::unique_ptr<PrefStore> store = PrefStore::Open(path, log);
        for (int value = store->GetInt("Counter") + 1;; ++value) {
          store->SetInt("Counter", value);
          report(value);
        }
      },
      killAfter, false);
  if (!killed.problem.empty()) {
    return killed.problem;
  }
  const int lastReported = std::max(killed.lastReported, counter);
  RecordedLog log;
  std::string problem;
  std::unique_ptr<PrefStore> store = Reopen(path, log, problem);
  if (store == nullptr) {
    return problem;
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

std::string RunKillTrials(const KillTrialDef& def) {
  std::mt19937 random(def.seed);
  bool hasKilledAfterAStep = false;
  for (int trial = 0; trial < def.trials; ++trial) {
    RemoveStoreFiles(def.store);
    const auto killAfter = std::chrono::microseconds(
        std::uniform_int_distribution<long long>(0, def.maxKillAfter.count())(random));
    const std::string where = "trial " + std::to_string(trial) + ", killed " +
                              std::to_string(killAfter.count()) + " us after set-up";
    const KilledWriter killed = KillWriter(
        [&](const std::function<void(int)>& report) { def.write(def.store, report); }, killAfter, true);
    if (!killed.problem.empty()) {
      return where + ": " + killed.problem;
    }
    RecordedLog log;
    std::string problem;
    std::unique_ptr<PrefStore> store = Reopen(def.store, log, problem);
    if (store == nullptr) {
      return where + ": " + problem;
    }
    problem = def.check(*store, killed.lastReported);
    if (!problem.empty()) {
      return where + ", after step " + std::to_string(killed.lastReported) + " had returned: " + problem;
    }
    hasKilledAfterAStep = hasKilledAfterAStep || killed.lastReported > 0;
  }
  return hasKilledAfterAStep ? "" : "no kill landed after a step had returned";
}

}  // namespace ink::support
