#include "platform/scene/routine.hpp"

#include <algorithm>

#include "platform/scene/component.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

Routine Routine::promise_type::get_return_object() {
  scheduler = &owner->GetEngine().GetScheduler();
  id = scheduler->Register(std::coroutine_handle<promise_type>::from_promise(*this), owner);
  return Routine(id);
}

Routine::promise_type::StartGate Routine::promise_type::initial_suspend() {
  // A sequence on an inactive object would never be stopped by a deactivation (and one started in
  // OnDestroy would outlive its owner), so it does not start.
  if (owner->Object().IsActiveInHierarchy()) {
    return {true};
  }
  if (Scheduler::Entry* entry = scheduler->Find(id)) {
    entry->isDone = true;
    entry->isSuspended = true;  // collected with the other finished frames
  }
  owner->GetEngine().GetLog().Warning("A sequence could not be started because the object '" +
                                      owner->Object().Path() + "' is inactive");
  return {false};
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

Scheduler::~Scheduler() {
  Clear();
}

std::uint64_t Scheduler::Register(std::coroutine_handle<Routine::promise_type> handle,
                                  const Component* owner) {
  const std::uint64_t id = nextId_++;
  entries_.push_back({.handle = handle, .owner = owner, .id = id});
  return id;
}

Scheduler::Entry* Scheduler::Find(std::uint64_t id) {
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                                   [](const Entry& e, std::uint64_t v) { return e.id < v; });
  return it != entries_.end() && it->id == id ? &*it : nullptr;
}

const Scheduler::Entry* Scheduler::Find(std::uint64_t id) const {
  return const_cast<Scheduler*>(this)->Find(id);
}

void Scheduler::Tick(double time, std::int64_t frame) {
  SetClock(time, frame);
  // Entries are addressed by index: a resumed sequence may start others (appending, and possibly
  // moving the vector) or stop others (which only marks them). Entries are erased only below.
  const std::size_t count = entries_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& entry = entries_[i];
    if (entry.isDone || !entry.isSuspended || frame < entry.wakeFrame ||
        time + kTimeEpsilon < entry.wakeTime) {
      continue;
    }
    entry.isSuspended = false;
    const auto handle = entry.handle;
    handle.resume();
  }
  Collect();
}

void Scheduler::Finish(std::size_t index) {
  Entry& entry = entries_[index];
  entry.isDone = true;
  if (entry.isSuspended && entry.handle) {
    const auto handle = entry.handle;
    entry.handle = {};
    handle.destroy();  // may run destructors of the sequence's locals; `entry` is not touched after
  }
}

void Scheduler::StopOwnedBy(const Component* owner) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].owner == owner) {
      Finish(i);
    }
  }
}

void Scheduler::Stop(std::uint64_t id) {
  if (Entry* entry = Find(id)) {
    Finish(static_cast<std::size_t>(entry - entries_.data()));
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
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].isDone) {
      Finish(i);
    }
  }
  // A frame is destroyed only while it is suspended; one stopped while running goes at its next wait.
  std::erase_if(entries_, [](const Entry& entry) { return entry.isDone && !entry.handle; });
}

void Scheduler::Clear() {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Finish(i);
  }
  std::erase_if(entries_, [](const Entry& entry) { return !entry.handle; });
}

}  // namespace ink
