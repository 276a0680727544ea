#pragma once

#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/text.hpp"

namespace ink {

// The local advert break's screen (data/prefabs/AdBreak.json), in the break's own engine: it shows
// the seconds left of the countdown of the LocalAdService lent to that engine, and its close button
// ends the break early (no reward).
class AdBreakScreen : public Component {
 public:
  Ref<Text> countdown;

  void Close();  // the close button

  static ComponentType Describe();

 protected:
  void OnUpdate() override;

 private:
  int shownSeconds_ = -1;
};

}  // namespace ink
