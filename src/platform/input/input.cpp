#include "platform/input/input.hpp"

namespace ink {

void Input::FeedPointerDown(Vec2 pixels) {
  fedPosition_ = pixels;
  if (!isDown_) {
    fedDown_ = true;
  }
  isDown_ = true;
}

void Input::FeedPointerMove(Vec2 pixels) {
  fedPosition_ = pixels;
}

void Input::FeedPointerUp() {
  if (isDown_) {
    fedUp_ = true;
  }
  isDown_ = false;
}

void Input::FeedPointerCancel() {
  if (isDown_) {
    fedCancel_ = true;
  }
  isDown_ = false;
}

void Input::Feed(const PointerEvent& event) {
  switch (event.kind) {
    case PointerEvent::Kind::Down:
      FeedPointerDown(event.position);
      break;
    case PointerEvent::Kind::Move:
      FeedPointerMove(event.position);
      break;
    case PointerEvent::Kind::Up:
      FeedPointerMove(event.position);
      FeedPointerUp();
      break;
    case PointerEvent::Kind::Cancel:
      FeedPointerCancel();
      break;
  }
}

void Input::FeedKey(Key key) {
  (key == Key::Escape ? fedEscape_ : fedSpace_) = true;
}

void Input::BeginFrame() {
  position_ = fedPosition_;
  wentDown_ = fedDown_;
  wentUp_ = fedUp_;
  wasCancelled_ = fedCancel_;
  // A press released or cancelled between two frames still counts as held in the frame that sees it.
  isHeld_ = isDown_ || fedDown_;
  escape_ = fedEscape_;
  space_ = fedSpace_;
  fedDown_ = fedUp_ = fedCancel_ = fedEscape_ = fedSpace_ = false;
}

}  // namespace ink
