#pragma once

#include <vector>

#include "platform/base/vec.hpp"

namespace ink {

enum class Key { Escape, Space };

// One event of the primary pointer's stream. A press ends either with an Up (released: what was
// pressed or aimed acts) or with a Cancel (taken away by the system: it ends and nothing acts).
struct PointerEvent {
  enum class Kind { Down, Move, Up, Cancel };

  Kind kind = Kind::Move;
  Vec2 position;  // where it happened (an Up: where the pointer lifted); a Cancel has none

  friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

// One primary pointer (touch, or the left mouse button) and the two keys the game reads. The host
// (desktop events or the headless script) feeds events between frames; BeginFrame latches them so
// that every reader in a frame sees the same state. Positions are screen pixels, origin top-left.
//
// Pointer events keep their order across frames: a press fed after a release or a cancel (both
// between the same two frames) is held back to the next frame, with every event fed after it, so
// every reader sees the earlier press end before the next one begins (a shot aimed and released
// is shot, not ended by the press that follows it). A press and its release, in that order, still
// reach one frame together.
class Input {
 public:
  // ---- Read by the game, for the current frame ----
  bool PointerWentDown() const { return wentDown_; }
  bool PointerHeld() const { return isHeld_; }
  bool PointerWentUp() const { return wentUp_; }
  // The press ended without a release (no up this frame). Like a release, a cancel of a press that
  // came since the last frame still lets this frame see the press held.
  bool PointerWasCancelled() const { return wasCancelled_; }
  Vec2 PointerPosition() const { return position_; }
  bool KeyPressed(Key key) const { return key == Key::Escape ? escape_ : space_; }
  // Mouse-wheel steps this frame, positive away from the user (scrolls a list up toward its start).
  float WheelSteps() const { return wheel_; }

  // ---- Fed by the host, between frames ----
  void FeedPointerDown(Vec2 pixels);
  void FeedPointerMove(Vec2 pixels);
  void FeedPointerUp();
  // Ends a press without a release; nothing when the pointer is up.
  void FeedPointerCancel();
  // One event of the stream, its position in screen pixels.
  void Feed(const PointerEvent& event);
  void FeedKey(Key key);
  // Adds wheel steps (SDL's vertical wheel amount) for the coming frame.
  void FeedWheel(float steps) { fedWheel_ += steps; }
  // Starts a frame: events fed since the last call become this frame's state, up to a press that
  // follows a release or cancel among them; that press and what follows it wait for the next call.
  void BeginFrame();

 private:
  // Applies one event to the state fed for the coming frame.
  void Apply(const PointerEvent& event);

  // Latched state of the current frame.
  Vec2 position_;
  bool wentDown_ = false;
  bool wentUp_ = false;
  bool wasCancelled_ = false;
  bool isHeld_ = false;
  bool escape_ = false;
  bool space_ = false;
  float wheel_ = 0;
  // Pointer events fed and not yet applied, oldest first; only those held back by BeginFrame remain
  // once it returns. Erased in place, so a steady stream of events reuses its storage.
  std::vector<PointerEvent> queued_;
  // Events applied for the coming frame.
  Vec2 fedPosition_;
  bool fedDown_ = false;
  bool fedUp_ = false;
  bool fedCancel_ = false;
  bool isDown_ = false;
  bool fedEscape_ = false;
  bool fedSpace_ = false;
  float fedWheel_ = 0;
};

}  // namespace ink
