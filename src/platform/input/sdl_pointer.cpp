/*
 * Turns each SDL event into at most one pointer event, tracking the mouse button and one finger
 * side by side. Translate switches on the event type and uses the held flags to drop releases and
 * finger moves that belong to no tracked press. A Down sets a flag and the matching Up or a cancel
 * clears it, so events must be passed in the order SDL delivers them.
 */
#include "platform/input/sdl_pointer.hpp"

namespace ink {

namespace {

// SDL can report a touch a second time as a mouse event marked SDL_TOUCH_MOUSEID; letting it
// through would give two Downs for one tap.
bool IsLeftMouseButton(const SDL_MouseButtonEvent& button) {
  return button.button == SDL_BUTTON_LEFT && button.which != SDL_TOUCH_MOUSEID;
}

Vec2 ButtonPoint(const SDL_MouseButtonEvent& button) {
  return {static_cast<float>(button.x), static_cast<float>(button.y)};
}

}  // namespace

std::optional<PointerEvent> SdlPointerTranslator::Translate(const SDL_Event& event, Vec2 windowSize) {
  using Kind = PointerEvent::Kind;
  const auto fingerPoint = [&] {
    // A finger at 0.25 across a window 800 wide gives x = 200.
    return Vec2{event.tfinger.x * windowSize.x, event.tfinger.y * windowSize.y};
  };
  const auto cancel = [&]() -> std::optional<PointerEvent> {
    // Both flags clear together, so a minimise that follows a focus loss yields no second Cancel.
    if (!isMouseDown_ && !hasPrimaryFinger_) {
      return std::nullopt;
    }
    isMouseDown_ = false;
    hasPrimaryFinger_ = false;
    return PointerEvent{Kind::Cancel, {}};
  };
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (IsLeftMouseButton(event.button)) {
        isMouseDown_ = true;
        return PointerEvent{Kind::Down, ButtonPoint(event.button)};
      }
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which != SDL_TOUCH_MOUSEID) {
        return PointerEvent{Kind::Move,
                            {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}};
      }
      break;
    case SDL_MOUSEBUTTONUP:
      // After a cancel isMouseDown_ is false, so the late release is dropped here.
      if (IsLeftMouseButton(event.button) && isMouseDown_) {
        isMouseDown_ = false;
        return PointerEvent{Kind::Up, ButtonPoint(event.button)};
      }
      break;
    case SDL_FINGERDOWN:
      if (!hasPrimaryFinger_) {
        hasPrimaryFinger_ = true;
        primaryFinger_ = event.tfinger.fingerId;
        return PointerEvent{Kind::Down, fingerPoint()};
      }
      break;
    case SDL_FINGERMOTION:
      if (hasPrimaryFinger_ && event.tfinger.fingerId == primaryFinger_) {
        return PointerEvent{Kind::Move, fingerPoint()};
      }
      break;
    case SDL_FINGERUP:
      if (hasPrimaryFinger_ && event.tfinger.fingerId == primaryFinger_) {
        hasPrimaryFinger_ = false;
        return PointerEvent{Kind::Up, fingerPoint()};
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      return cancel();
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
          return cancel();
        default:
          break;
      }
      break;
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace ink
