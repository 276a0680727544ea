#include "platform/scene/routine.hpp"

#include <algorithm>

#include "platform/scene/component.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

namespace {
// Game time is a sum of frame times; compare with room for the rounding of that sum.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

Routine Routine::promise_type::get_return_object() {
  scheduler = &owner->GetEngine().GetScheduler();
  id = scheduler->Register(std::coroutine_handle<promise_type>::from_promise(*this), owner);
  return Routine(id);
}

std::suspend_always Routine::promise_type::final_suspend() noexcept {
  if (Scheduler::Entry* entry = scheduler->Find(id)) {
    entry->isDone = true;
    entry->isSuspended = true;
  }
  return {};
}

void Wait::await_suspend(std::coroutine_handle<Routine::promise_type> handle) const {
  Scheduler& scheduler = *handle.promise().scheduler;
  if (Scheduler::Entry* entry = scheduler.Find(handle.promise().id)) {
    entry->wakeTime = scheduler.time_ + seconds;
    entry->wakeFrame = scheduler.frame_ + 1;  // a wait always lasts into a later frame's sequence step
    entry->isSuspended = true;
  }
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> handle) const {
  Scheduler& scheduler = *handle.promise().scheduler;
  if (Scheduler::Entry* entry = scheduler.Find(handle.promise().id)) {
    entry->wakeTime = 0;
    entry->wakeFrame = scheduler.frame_ + 1;
    entry->isSuspended = true;
  }
}

Scheduler::~Scheduler() { Clear(); }

std::uint64_t Scheduler::Register(std::coroutine_handle<Routine::promise_type> handle, const Component* owner) {
  const std::uint64_t id = nextId_++;
  entries_.push_back({.handle = handle, .owner = owner, .id = id});
  return id;
}

Scheduler::Entry* Scheduler::Find(std::uint64_t id) {
  for (Entry& entry : entries_) {
    if (entry.id == id) {
      return &entry;
    }
  }
  return nullptr;
}

const Scheduler::Entry* Scheduler::Find(std::uint64_t id) const {
  return const_cast<Scheduler*>(this)->Find(id);
}

void Scheduler::Tick(double time, std::int64_t frame) {
  SetClock(time, frame);
  isTicking_ = true;
  // Only sequences that were waiting when the tick began are resumed. Each entry is re-read before
  // its resumption, so one stopped by an earlier sequence of this tick does not run.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& entry = entries_[i];
    if (entry.isDone || !entry.isSuspended || frame < entry.wakeFrame || time + kTimeEpsilon < entry.wakeTime) {
      continue;
    }
    entry.isSuspended = false;
    const auto handle = entry.handle;  // `entry` may move if the sequence starts another one
    handle.resume();
  }
  isTicking_ = false;
  Collect();
}

void Scheduler::StopOwnedBy(const Component* owner) {
  for (Entry& entry : entries_) {
    if (entry.owner == owner) {
      entry.isDone = true;
    }
  }
}

void Scheduler::Stop(std::uint64_t id) {
  if (Entry* entry = Find(id)) {
    entry->isDone = true;
  }
}

bool Scheduler::IsRunning(std::uint64_t id) const {
  const Entry* entry = Find(id);
  return entry != nullptr && !entry->isDone;
}

std::size_t Scheduler::RunningCount() const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.isDone; }));
}

void Scheduler::Collect() {
  // A frame is destroyed only while it is suspended; one stopped while running goes at its next wait.
  std::erase_if(entries_, [](const Entry& entry) {
    if (entry.isDone && entry.isSuspended) {
      entry.handle.destroy();
      return true;
    }
    return false;
  });
}

void Scheduler::Clear() {
  for (Entry& entry : entries_) {
    entry.isDone = true;
  }
  Collect();
}

}  // namespace ink
