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

void Input::FeedKey(Key key) {
  (key == Key::Escape ? fedEscape_ : fedSpace_) = true;
}

void Input::BeginFrame() {
  position_ = fedPosition_;
  wentDown_ = fedDown_;
  wentUp_ = fedUp_;
  // A press and release between two frames still counts as held in the frame that sees them.
  isHeld_ = isDown_ || fedDown_;
  escape_ = fedEscape_;
  space_ = fedSpace_;
  fedDown_ = fedUp_ = fedEscape_ = fedSpace_ = false;
}

}  // namespace ink
