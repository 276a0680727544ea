#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_session.hpp"
#include "app/offscreen_view.hpp"
#include "app/script.hpp"
#include "app/trace_writer.hpp"

namespace ink {

struct RunResult {
  bool ok = true;
  int exitCode = 0;     // 0 ok, 1 a failed expectation or a run error, 2 a script or option error
  std::string message;  // why it stopped, starting with "NAME:LINE: " when a command failed; empty when ok
};

// Runs scripts against one game session with no window: the program's --headless mode and, in
// process, the fixture of the scenario tests.
//
//   HeadlessDriver driver(SessionOptions{.firstScene = "0"});  // level 0
//   const RunResult result = driver.Run("wait 1.2\npress 0 -3\nrelease\nwait 3\n", "shot.script");
//   ASSERT_TRUE(result.ok) << result.message;
//   driver.GetEngine().FindPath("/Ball") ...; driver.Records() ...
//
// The session starts (its first scene loads) on the first Run or Start. Further runs continue the
// same session, so a test can check the game between scripts. Every frame runs 1/fps seconds and the
// game's random numbers come from the seed, so the same scripts give the same trace, byte for byte.
class HeadlessDriver {
 public:
  // `options.trace` is replaced by the driver's trace writer. `traceOut` (may be null) receives the
  // trace as JSON Lines and must outlive the driver.
  explicit HeadlessDriver(SessionOptions options, std::ostream* traceOut = nullptr);
  HeadlessDriver(const HeadlessDriver&) = delete;
  HeadlessDriver& operator=(const HeadlessDriver&) = delete;
  ~HeadlessDriver();

  // Draws every frame into an offscreen framebuffer, as the desktop would into its window (the
  // program's --render). Call before the first Start or Run; a run that cannot make a GL context
  // then fails at its start.
  void DrawEveryFrame() { isDrawingEveryFrame_ = true; }
  // The most game time (frames times 1/fps, in seconds) one run may take; a frames or wait command
  // that would go past it fails before running a frame, so a mistyped count cannot run for days.
  void SetMaxGameTime(double seconds) { maxGameSeconds_ = seconds; }

  // Starts the session if it is not running: a first scene with bad data, or unusable options, fail.
  RunResult Start();
  // Parses the whole script first (a syntax error runs nothing), then runs it command by command,
  // stopping at the first that fails.
  RunResult Run(std::string_view scriptText, std::string scriptName);
  RunResult Run(const Script& script);

  bool HasSession() const { return session_ != nullptr; }
  // The running session; throws std::logic_error before Start.
  GameSession& Session();
  Engine& GetEngine() { return Session().GetEngine(); }
  // Every trace record since the driver was made.
  const std::vector<TraceRecord>& Records() const { return trace_.Records(); }
  // The offscreen view screenshots draw with; null until a run needed one (or when none could be made).
  OffscreenView* View() { return view_.get(); }

 private:
  // Makes the offscreen view once; a failure is kept and reported by each command that needs it.
  void MakeView();

  // The headless "now": 2026-01-01 00:00:00 UTC, in seconds since the Unix epoch.
  FixedClock fixedClock_{1767225600};
  SessionOptions options_;
  TraceWriter trace_;  // outlives the session, which reports to it
  std::unique_ptr<GameSession> session_;
  std::unique_ptr<OffscreenView> view_;  // destroyed before the session
  std::string viewFailure_;              // why there is no view, once one was tried
  bool isDrawingEveryFrame_ = false;
  double maxGameSeconds_ = kDefaultMaxGameSeconds;
  // The engine's frame count when a script last fed a pointer event (kept across runs: the next
  // run's first pointer command may follow it with no frame between); -1 before any.
  std::int64_t pointerFrame_ = -1;
};

}  // namespace ink
