#pragma once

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

  // ---- Fed by the host, between frames ----
  void FeedPointerDown(Vec2 pixels);
  void FeedPointerMove(Vec2 pixels);
  void FeedPointerUp();
  // Ends a press without a release; nothing when the pointer is up.
  void FeedPointerCancel();
  // One event of the stream, its position in screen pixels.
  void Feed(const PointerEvent& event);
  void FeedKey(Key key);
  // Starts a frame: events fed since the last call become this frame's state.
  void BeginFrame();

 private:
  // Latched state of the current frame.
  Vec2 position_;
  bool wentDown_ = false;
  bool wentUp_ = false;
  bool wasCancelled_ = false;
  bool isHeld_ = false;
  bool escape_ = false;
  bool space_ = false;
  // Events fed since the last frame began.
  Vec2 fedPosition_;
  bool fedDown_ = false;
  bool fedUp_ = false;
  bool fedCancel_ = false;
  bool isDown_ = false;
  bool fedEscape_ = false;
  bool fedSpace_ = false;
};

}  // namespace ink
