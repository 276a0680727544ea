#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <vector>

#include "platform/base/constants.hpp"

namespace ink {

class Component;
class Scheduler;

// A timed sequence: a coroutine member function of a Component that returns Routine.
//
//   Routine SceneFader::FadeIn() {
//     for (float t = 1; t > 0;) { ...; co_await NextFrame(); }
//   }
//
// Contract:
// - It starts eagerly: the body runs up to its first co_await inside the call that starts it. One
//   started while its component's object is inactive (in OnDisable or OnDestroy, say) does not run
//   at all: a warning is logged and the Routine names a sequence that is not running.
// - It awaits game seconds (`co_await Wait(0.5f)`) or one frame (`co_await NextFrame()`).
// - It belongs to the component whose member it is, and stops without running its remaining steps
//   when that component's object is deactivated or destroyed, or when it is stopped by reference.
// - The scheduler owns the coroutine frame and destroys it only while it is suspended: a sequence
//   stopped while it runs (it deactivated its own object, say) finishes its current step and is
//   destroyed at its next co_await.
// - Never make a capturing lambda a coroutine: the captures die with the lambda.
class Routine {
 public:
  struct promise_type {
    template <class Self, class... Args>
    requires std::is_base_of_v<Component, std::remove_cvref_t<Self>>
    explicit promise_type(Self& self, Args&&...) : owner(&self) {}

    // Runs the body at once unless the owner's object is inactive.
    struct StartGate {
      bool isAllowed;
      bool await_ready() const noexcept { return isAllowed; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };

    Routine get_return_object();
    StartGate initial_suspend();
    std::suspend_always final_suspend() noexcept;
    void return_void() noexcept {}
    void unhandled_exception() { std::terminate(); }

    Component* owner;
    Scheduler* scheduler = nullptr;
    std::uint64_t id = 0;
  };

  Routine() = default;
  // The id of the running sequence; 0 names none. Ids are never reused within a run.
  std::uint64_t Id() const { return id_; }

 private:
  explicit Routine(std::uint64_t id) : id_(id) {}
  std::uint64_t id_ = 0;
};

// co_await Wait(seconds): resume once that much game time has passed (at the sequence step of a frame).
struct Wait {
  explicit Wait(double s) : seconds(s) {}
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> handle) const;
  void await_resume() const noexcept {}
};

// co_await NextFrame(): resume at the sequence step of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> handle) const;
  void await_resume() const noexcept {}
};

// Runs the sequences of one engine. Game time is in seconds, compared with kTimeEpsilon. A steady
// frame (no sequence starting) allocates nothing.
class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  // Resumes, in start order, every sequence whose wait is over at `time` and frame `frame`. Only
  // sequences that were waiting when the tick began are resumed; each is re-checked just before its
  // resumption, so one stopped by an earlier sequence of the same tick does not run.
  void Tick(double time, std::int64_t frame);
  // Stops every sequence owned by `owner` (called on deactivation and destruction). Suspended
  // frames are destroyed at once, while the owner still exists; a running one at its next co_await.
  void StopOwnedBy(const Component* owner);
  void Stop(std::uint64_t id);
  bool IsRunning(std::uint64_t id) const;
  std::size_t RunningCount() const;
  // Destroys every suspended frame now. Only for the engine's teardown.
  void Clear();

  void SetClock(double time, std::int64_t frame) {
    time_ = time;
    frame_ = frame;
  }

 private:
  friend struct Routine::promise_type;
  friend struct Wait;
  friend struct NextFrame;

  struct Entry {
    std::coroutine_handle<Routine::promise_type> handle;  // null once the frame is destroyed
    const Component* owner = nullptr;
    std::uint64_t id = 0;
    double wakeTime = 0;
    std::int64_t wakeFrame = 0;
    bool isSuspended = false;  // waiting at a co_await (false while running and once finished)
    bool isDone = false;       // finished, or stopped
  };

  std::uint64_t Register(std::coroutine_handle<Routine::promise_type> handle, const Component* owner);
  // Entries are kept in start order, so in increasing id order.
  Entry* Find(std::uint64_t id);
  const Entry* Find(std::uint64_t id) const;
  // Marks the entry stopped and destroys its frame if it is suspended.
  void Finish(std::size_t index);
  // Removes finished entries whose frames are suspended (destroying those frames).
  void Collect();

  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
  double time_ = 0;
  std::int64_t frame_ = 0;
};

}  // namespace ink
