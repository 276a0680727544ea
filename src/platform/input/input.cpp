/*
 * Collects pointer, key and wheel input fed between frames and turns it into one fixed state per
 * frame. Pointer events wait in a queue that BeginFrame plays back in order through Apply, while
 * keys and wheel steps go straight into fed fields. BeginFrame then copies the fed fields to the
 * ones readers see and resets those that last a single frame.
 */
#include "platform/input/input.hpp"

#include <cstddef>

namespace ink {

void Input::FeedPointerDown(Vec2 pixels) {
  queued_.push_back({PointerEvent::Kind::Down, pixels});
}

void Input::FeedPointerMove(Vec2 pixels) {
  queued_.push_back({PointerEvent::Kind::Move, pixels});
}

void Input::FeedPointerUp() {
  queued_.push_back({PointerEvent::Kind::Up, {}});
}

void Input::FeedPointerCancel() {
  queued_.push_back({PointerEvent::Kind::Cancel, {}});
}

void Input::Feed(const PointerEvent& event) {
  if (event.kind == PointerEvent::Kind::Up) {
    FeedPointerMove(event.position);  // the release's own position
  }
  queued_.push_back(event);
}

void Input::Apply(const PointerEvent& event) {
  switch (event.kind) {
    case PointerEvent::Kind::Down:
      fedPosition_ = event.position;
      // A second Down while the pointer is held moves the position but counts as no new press.
      if (!isDown_) {
        fedDown_ = true;
      }
      isDown_ = true;
      break;
    case PointerEvent::Kind::Move:
      fedPosition_ = event.position;
      break;
    case PointerEvent::Kind::Up:
      if (isDown_) {
        fedUp_ = true;
      }
      isDown_ = false;
      break;
    case PointerEvent::Kind::Cancel:
      if (isDown_) {
        fedCancel_ = true;
      }
      isDown_ = false;
      break;
  }
}

void Input::FeedKey(Key key) {
  (key == Key::Escape ? fedEscape_ : fedSpace_) = true;
}

void Input::BeginFrame() {
  std::size_t applied = 0;
  for (; applied < queued_.size(); ++applied) {
    const PointerEvent& event = queued_[applied];
    // Fed Down, Up, Down, the first two are applied and the last Down stays queued.
    if (event.kind == PointerEvent::Kind::Down && !isDown_ && (fedUp_ || fedCancel_)) {
      break;  // a new press after this frame's release: it begins next frame
    }
    Apply(event);
  }
  queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(applied));
  position_ = fedPosition_;
  wentDown_ = fedDown_;
  wentUp_ = fedUp_;
  wasCancelled_ = fedCancel_;
  // A press released or cancelled between two frames still counts as held in the frame that sees it.
  isHeld_ = isDown_ || fedDown_;
  escape_ = fedEscape_;
  space_ = fedSpace_;
  wheel_ = fedWheel_;
  fedWheel_ = 0;
  // isDown_ and fedPosition_ are left out, since a press and the pointer's place carry over to
  // frames without events.
  fedDown_ = fedUp_ = fedCancel_ = fedEscape_ = fedSpace_ = false;
}

}  // namespace ink
