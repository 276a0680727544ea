#pragma once

#include "platform/base/vec.hpp"

namespace ink {

enum class Key { Escape, Space };

// One primary pointer (touch, or the left mouse button) and the two keys the game reads. The host
// (desktop events or the headless script) feeds events between frames; BeginFrame latches them so
// that every reader in a frame sees the same state. Positions are screen pixels, origin top-left.
class Input {
 public:
  // ---- Read by the game, for the current frame ----
  bool PointerWentDown() const { return wentDown_; }
  bool PointerHeld() const { return isHeld_; }
  bool PointerWentUp() const { return wentUp_; }
  Vec2 PointerPosition() const { return position_; }
  bool KeyPressed(Key key) const { return key == Key::Escape ? escape_ : space_; }

  // ---- Fed by the host, between frames ----
  void FeedPointerDown(Vec2 pixels);
  void FeedPointerMove(Vec2 pixels);
  void FeedPointerUp();
  void FeedKey(Key key);
  // Starts a frame: events fed since the last call become this frame's state.
  void BeginFrame();

 private:
  // Latched state of the current frame.
  Vec2 position_;
  bool wentDown_ = false;
  bool wentUp_ = false;
  bool isHeld_ = false;
  bool escape_ = false;
  bool space_ = false;
  // Events fed since the last frame began.
  Vec2 fedPosition_;
  bool fedDown_ = false;
  bool fedUp_ = false;
  bool isDown_ = false;
  bool fedEscape_ = false;
  bool fedSpace_ = false;
};

}  // namespace ink
