/*
 * Checks coroutine sequences that belong to scene components: when they start, which frame resumes
 * them and what ends them. A typical test puts a Sequencer on an object, starts sequences through
 * it, steps the engine with Frames and compares the shared log. Because Recorder hooks write to
 * the same log, it also shows where a resumption falls among a frame's updates, disables and
 * destroys. The scheduler is asked separately what is still running, since a log without new lines
 * can't tell a stopped sequence from a waiting one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/scene/engine.hpp"
#include "platform/scene/routine.hpp"
#include "scene_test_support.hpp"

namespace ink::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Sequences that note their steps in the shared log as "label.step".
class Sequencer : public Component {
 public:
  // The log is held by reference, so it must outlive the component; the label is the component's
  // own.
  Sequencer(HookLog& log, std::string label) : log_(log), label_(std::move(label)) {}

  void Note(const std::string& step) { log_.push_back(label_ + "." + step); }

  // begin, a wait of `seconds` (negative: one frame), end.
  Routine WaitThenNote(double seconds) {
    Note("begin");
    if (seconds < 0) {
      co_await NextFrame();
    } else {
      co_await Wait(seconds);
    }
    Note("end");
  }
  // "0", "1", ... one a frame, `count` of them, then "done".
  Routine CountFrames(int count) {
    for (int i = 0; i < count; ++i) {
      Note(std::to_string(i));
      co_await NextFrame();
    }
    Note("done");
  }
  // begin; next frame: act, `action`, acted (one step); next frame: after.
  Routine ActNextFrame(std::function<void()> action) {
    Note("begin");
    co_await NextFrame();
    Note("act");
    // The parameter was taken by value and so lives in the coroutine frame, which keeps the
    // callable valid after the caller's temporary is gone. What the callable captures by reference
    // must last until this step as well.
    action();
    Note("acted");
    co_await NextFrame();
    Note("after");
  }
  // `action` in the eager part, then a frame, then after.
  Routine ActAtOnce(std::function<void()> action) {
    action();
    co_await NextFrame();
    Note("after");
  }
  // Holds a local whose destructor reads this component: the frame must go while its owner exists.
  Routine Guarded(double seconds) {
    // Built when the body starts and destroyed either after "end" or when the suspended frame is
    // destroyed. "freed" without "end" therefore means that the sequence was cut short.
    const Guard guard{*this};
    co_await Wait(seconds);
    Note("end");
  }

 private:
  struct Guard {
    Sequencer& owner;
    ~Guard() { owner.Note("freed"); }
  };

  HookLog& log_;
  std::string label_;
};

class RoutineTest : public ::testing::Test, public EngineFixture {
 protected:
  // An object with a Sequencer (and, when `isRecorded`, a Recorder), both labelled `name`.
  Sequencer& MakeSequencer(const std::string& name, SceneObject* parent = nullptr, bool isRecorded = false) {
    // Components go on while the object is still detached, so attaching brings them all into the
    // scene together. The reference to the Sequencer is taken before the move and stays good,
    // because moving the owning pointer does not move the object.
    auto object = engine.NewObject(name);
    if (isRecorded) {
      object->Add<Recorder>(log, name);
    }
    Sequencer& sequencer = object->Add<Sequencer>(log, name);
    engine.Attach(std::move(object), parent);
    return sequencer;
  }
  Scheduler& Sequences() { return engine.GetScheduler(); }
  // Matches whole lines, so "S.end" is not found inside another label's line.
  long Count(const std::string& line) const { return std::count(log.begin(), log.end(), line); }
};

TEST_F(RoutineTest, StartsEagerlyAndRunsToItsFirstAwait) {
  Sequencer& s = MakeSequencer("S");
  const Routine waiting = s.WaitThenNote(0.5);
  EXPECT_THAT(log, ElementsAre("S.begin"));
  // The await has suspended the sequence, so it counts as running although the call has already
  // returned.
  EXPECT_TRUE(Sequences().IsRunning(waiting.Id()));

  const Routine instant = s.CountFrames(0);  // no await: done within the call
  EXPECT_THAT(log, ElementsAre("S.begin", "S.done"));
  EXPECT_FALSE(Sequences().IsRunning(instant.Id()));
  // A sequence that finishes within its call still gets an id of its own, so asking about it can't
  // be mistaken for asking about the waiting one.
  EXPECT_NE(instant.Id(), waiting.Id());
  EXPECT_EQ(Sequences().RunningCount(), 1u);
}

TEST_F(RoutineTest, WaitResumesAfterExactlyTheFramesItsTimeTakes) {
  struct Case {
    const char* name;
    double frameSeconds;
    double waitSeconds;
    int framesBefore;  // frames run before the sequence starts
    bool isStartedInStep;
    int expectedFrames;
  };
  // The expected count is the wait divided by the frame time, even where rounding leaves the sum
  // slightly low. As a float, 1/50 is a little under 0.02, so 25 frames add up to just less than
  // 0.5; the wait must still end on frame 25, not 26.
  const Case cases[] = {
      {"half a second at 60 fps (30 x 1/60 < 0.5 in double)", 1.0 / 60, 0.5, 0, false, 30},
      {"the same from a later start", 1.0 / 60, 0.5, 7, false, 30},
      {"started inside a per-frame step", 1.0 / 60, 0.5, 4, true, 30},
      {"float frames at 50 fps that sum short", static_cast<double>(1.0f / 50), 0.5, 3, false, 25},
      {"float frames at 60 fps", static_cast<double>(1.0f / 60), 1.0, 0, false, 60},
      {"one frame's time", 1.0 / 60, 1.0 / 60, 2, false, 1},
      {"zero still waits for the next frame", 1.0 / 60, 0.0, 2, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine and log for each case, so no elapsed time or "S.end" line carries over from the
    // one before.
    EngineFixture fixture;
    auto object = fixture.engine.NewObject("S");
    Sequencer& s = object->Add<Sequencer>(fixture.log, "S");
    Recorder& starter = object->Add<Recorder>(fixture.log, "S");
    fixture.engine.Attach(std::move(object));
    fixture.Frames(c.framesBefore, c.frameSeconds);
    if (c.isStartedInStep) {
      starter.onUpdate = [&] {
        s.WaitThenNote(c.waitSeconds);
        // Cleared so that later frames don't start further sequences.
        starter.onUpdate = nullptr;
      };
    } else {
      s.WaitThenNote(c.waitSeconds);
    }
    int frames = 0;
    // The limit turns a sequence that never ends into a failed count instead of a test that hangs.
    while (std::find(fixture.log.begin(), fixture.log.end(), "S.end") == fixture.log.end() && frames < 1000) {
      fixture.Frames(1, c.frameSeconds);
      ++frames;
    }
    // When started inside a step, the loop's first frame is the one that starts the sequence, and
    // it doesn't count towards the wait: 31 frames run, less 1, gives 30.
    EXPECT_EQ(frames - (c.isStartedInStep ? 1 : 0), c.expectedFrames);
  }
}

TEST_F(RoutineTest, NextFrameResumesOnceAFrame) {
  Sequencer& s = MakeSequencer("S");
  const Routine counting = s.CountFrames(3);
  EXPECT_THAT(log, ElementsAre("S.0"));
  Frames(1);
  EXPECT_THAT(log, ElementsAre("S.0", "S.1"));
  Frames(1);
  // Three counts need three resumptions: "0" comes from the call, "1" and "2" from two frames, and
  // the third frame leaves the loop and logs "done".
  EXPECT_TRUE(Sequences().IsRunning(counting.Id()));
  Frames(1);
  EXPECT_THAT(log, ElementsAre("S.0", "S.1", "S.2", "S.done"));
  EXPECT_FALSE(Sequences().IsRunning(counting.Id()));
}

TEST_F(RoutineTest, StoppedByReferenceRunsNoMoreSteps) {
  Sequencer& s = MakeSequencer("S");
  const Routine stopped = s.WaitThenNote(0.1);
  const Routine kept = s.CountFrames(2);
  s.StopRoutine(stopped);
  EXPECT_FALSE(Sequences().IsRunning(stopped.Id()));
  EXPECT_TRUE(Sequences().IsRunning(kept.Id()));
  // Far beyond the 0.1 s wait, so "S.end" would have appeared by now if the stopped sequence were
  // still being resumed.
  Frames(30);
  EXPECT_EQ(Count("S.end"), 0);
  EXPECT_EQ(Count("S.done"), 1);

  log.clear();
  s.Guarded(1);
  s.CountFrames(5);
  s.StopAllRoutines();
  EXPECT_THAT(log, ElementsAre("S.0", "S.freed"));  // the suspended frame goes at once
  Frames(90);
  EXPECT_THAT(log, ElementsAre("S.0", "S.freed"));
  EXPECT_EQ(Sequences().RunningCount(), 0u);
}

TEST_F(RoutineTest, OwnerDeactivatedStopsItsSequencesButDisablingDoesNot) {
  Sequencer& s = MakeSequencer("S", nullptr, /*isRecorded=*/true);
  Sequencer& other = MakeSequencer("Other");
  s.Guarded(0.5);
  s.WaitThenNote(0.5);
  other.WaitThenNote(0.5);
  other.SetEnabled(false);  // a disabled component keeps its sequences
  Frames(10);
  // Drops the begin and update lines, so the next check sees just what deactivation logs.
  log.clear();

  s.Object().SetActive(false);
  // The sequences are stopped before the Disable hook runs, and they don't come back when the
  // object is activated again.
  EXPECT_THAT(log, ElementsAre("S.freed", "S.Disable"));
  s.Object().SetActive(true);
  Frames(60);
  EXPECT_EQ(Count("S.end"), 0);
  EXPECT_EQ(Count("Other.end"), 1);
}

TEST_F(RoutineTest, DeactivatedByAnotherSequenceInTheSameTick) {
  struct Case {
    const char* name;
    bool isParentDeactivated;
  };
  for (const Case c : {Case{"the victim's own object", false}, Case{"the victim's parent", true}}) {
    SCOPED_TRACE(c.name);
    log.clear();
    SceneObject& parent = engine.CreateObject("Parent");
    Sequencer& killer = MakeSequencer("Killer");
    Sequencer& victim = MakeSequencer("Victim", &parent);
    SceneObject& target = c.isParentDeactivated ? parent : victim.Object();
    killer.ActNextFrame([&] { target.SetActive(false); });  // started first: resumes first
    // Both of the victim's sequences fall due in the very tick in which the killer acts: a zero
    // wait and a one-frame wait. Being due must not be enough to resume them once their owner is
    // inactive.
    victim.Guarded(0);
    victim.WaitThenNote(-1);
    Frames(3);
    EXPECT_THAT(log, Contains("Killer.acted"));
    EXPECT_THAT(log, Contains("Victim.freed"));
    EXPECT_THAT(log, Not(Contains("Victim.end")));
    EXPECT_EQ(Sequences().RunningCount(), 0u);
    // Takes the victim along with its parent, and the frame below carries out the removal, so the
    // next case can reuse the names.
    engine.Destroy(parent);
    engine.Destroy(killer.Object());
    Frames(1);
  }
}

TEST_F(RoutineTest, SequenceThatDeactivatesItsOwnObjectEndsWithItsStep) {
  Sequencer& s = MakeSequencer("S", nullptr, /*isRecorded=*/true);
  log.clear();
  s.ActNextFrame([&] { s.Object().SetActive(false); });
  Frames(1);
  // Sequences resume after the frame's updates. The Disable hook runs inside the action, yet
  // "S.acted" still follows, because a running step is allowed to reach its next await before the
  // sequence ends.
  EXPECT_THAT(log, ElementsAre("S.begin", "S.Start", "S.Update", "S.act", "S.Disable", "S.acted"));
  EXPECT_EQ(Sequences().RunningCount(), 0u);
  s.Object().SetActive(true);
  Frames(5);
  EXPECT_EQ(Count("S.after"), 0);

  log.clear();
  s.ActAtOnce([&] { s.Object().SetActive(false); });  // in the eager part, outside any tick
  // Checked before a frame runs: the sequence is already gone when the starting call returns.
  EXPECT_EQ(Sequences().RunningCount(), 0u);
  s.Object().SetActive(true);
  Frames(5);
  EXPECT_EQ(Count("S.after"), 0);
}

TEST_F(RoutineTest, SequenceThatStopsItselfOrDestroysItsObjectEndsWithItsStep) {
  Sequencer& stopper = MakeSequencer("Stopper");
  Sequencer& destroyer = MakeSequencer("Destroyer", nullptr, /*isRecorded=*/true);
  stopper.ActNextFrame([&] { stopper.StopAllRoutines(); });
  // Destruction waits for the end of the frame, so the step can still log "acted" on a live
  // component.
  destroyer.ActNextFrame([&] { engine.Destroy(destroyer.Object()); });
  Frames(5);
  EXPECT_EQ(Count("Stopper.acted"), 1);
  EXPECT_EQ(Count("Stopper.after"), 0);
  EXPECT_EQ(Count("Destroyer.acted"), 1);
  EXPECT_EQ(Count("Destroyer.Destroy"), 1);
  EXPECT_EQ(Count("Destroyer.after"), 0);
  EXPECT_EQ(Sequences().RunningCount(), 0u);
}

TEST_F(RoutineTest, OwnerDestroyedFreesTheFrameBeforeTheOwnerGoes) {
  Sequencer& s = MakeSequencer("S", nullptr, /*isRecorded=*/true);
  log.clear();
  s.Guarded(1);
  Frames(3);
  engine.Destroy(s.Object());
  Frames(1);
  // Three frames give one Start and three Updates. The fourth frame still updates, then removes
  // the object at its end, freeing the coroutine before the hooks run.
  EXPECT_THAT(log, ElementsAre("S.Start", "S.Update", "S.Update", "S.Update", "S.Update", "S.freed",
                               "S.Disable", "S.Destroy"));
  Frames(90);
  EXPECT_EQ(Count("S.end"), 0);
}

TEST_F(RoutineTest, SequencesStartedInsideAnotherResumptionWaitForTheirOwnTurn) {
  Sequencer& outer = MakeSequencer("Outer");
  Sequencer& inner = MakeSequencer("Inner");
  outer.ActNextFrame([&] {
    for (int i = 0; i < 20; ++i) {  // enough to move the scheduler's storage mid-tick
      inner.CountFrames(1);
    }
  });
  Frames(1);
  EXPECT_EQ(Count("Outer.acted"), 1);
  EXPECT_EQ(Count("Inner.0"), 20);
  EXPECT_EQ(Count("Inner.done"), 0);  // not resumed in the tick that started them
  // The 20 inner sequences wait for their first resumption and the outer one for its second.
  EXPECT_EQ(Sequences().RunningCount(), 21u);
  Frames(1);
  EXPECT_EQ(Count("Outer.after"), 1);
  EXPECT_EQ(Count("Inner.done"), 20);
  EXPECT_EQ(Sequences().RunningCount(), 0u);
}

TEST_F(RoutineTest, NotStartedOnAnInactiveObject) {
  Sequencer& s = MakeSequencer("S", nullptr, /*isRecorded=*/true);
  Recorder& hooks = *s.Object().Get<Recorder>();
  Routine fromDisable;
  // The hook runs when the object already counts as inactive, so the start is refused. It still
  // returns a Routine, which the scheduler reports as not running.
  hooks.onDisable = [&] { fromDisable = s.WaitThenNote(0.1); };
  hooks.onDestroy = [&] { s.Guarded(0.1); };
  s.Object().SetActive(false);
  EXPECT_FALSE(Sequences().IsRunning(fromDisable.Id()));
  EXPECT_THAT(capture.lines,
              ElementsAre("warning: A sequence could not be started because the object '/S' is inactive"));
  engine.Destroy(s.Object());
  Frames(10);
  EXPECT_EQ(Count("S.begin"), 0);
  EXPECT_EQ(Count("S.freed"), 0);  // its body never ran, so its local never existed
  // The second message comes from the refused start in the destroy hook.
  EXPECT_EQ(capture.lines.size(), 2u);
  EXPECT_EQ(Sequences().RunningCount(), 0u);
}

TEST_F(RoutineTest, SceneLoadDestroysSuspendedSequencesOfTheOldScene) {
  CodeSceneSource source;
  source.Add("One", [this](Engine&) {
    MakeSequencer("Level", nullptr, /*isRecorded=*/true).Guarded(1);
    Sequencer& keeper = MakeSequencer("Keeper");
    engine.KeepAcrossLoads(keeper.Object());
    keeper.WaitThenNote(0.5);
  });
  source.Add("Two", [this](Engine&) { MakeSequencer("Next"); });
  engine.SetSceneSource(&source);
  engine.LoadSceneNow("One");
  Frames(5);
  engine.LoadScene("Two");
  // The load happens at the end of this frame, so the old scene is taken down here.
  Frames(1);
  const auto freed = std::find(log.begin(), log.end(), "Level.freed");
  ASSERT_NE(freed, log.end());
  // The guard's destructor uses its component, so "freed" has to come before the object's
  // destruction.
  EXPECT_LT(freed - log.begin(), std::find(log.begin(), log.end(), "Level.Destroy") - log.begin());
  Frames(90);
  EXPECT_EQ(Count("Level.end"), 0);
  // The kept object's wait carries on through the load and ends normally.
  EXPECT_EQ(Count("Keeper.end"), 1);
  EXPECT_EQ(Sequences().RunningCount(), 0u);
}

}  // namespace
}  // namespace ink::test
