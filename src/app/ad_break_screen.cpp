/*
 * Polls the engine's LocalAdService each update, rewrites the countdown text when the whole second
 * changes, and passes Close on to the same service.
 */
#include "app/ad_break_screen.hpp"

#include <cmath>
#include <string>

#include "platform/scene/engine.hpp"
#include "platform/services/local_ad_service.hpp"

namespace ink {

void AdBreakScreen::OnUpdate() {
  // Rounds up: 4.2 seconds left shows 5, and 0 appears only once no time is left.
  const int seconds = static_cast<int>(std::ceil(GetEngine().Get<LocalAdService>().RemainingSeconds()));
  if (seconds == shownSeconds_) {
    return;
  }
  shownSeconds_ = seconds;
  if (Text* text = countdown.Get()) {
    text->SetText("Reward in " + std::to_string(seconds));
  }
}

void AdBreakScreen::Close() {
  GetEngine().Get<LocalAdService>().CloseBreak();
}

ComponentType AdBreakScreen::Describe() {
  return ComponentType::Of<AdBreakScreen>("AdBreakScreen")
      .Field("countdown", &AdBreakScreen::countdown)
      .Handler("Close", &AdBreakScreen::Close);
}

}  // namespace ink
