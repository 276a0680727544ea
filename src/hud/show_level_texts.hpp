#pragma once

#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/text.hpp"

namespace ink {

// The level's text strip: a UI rectangle as wide as the visible field (in its own units, whatever the
// screen's aspect), at anchored y 5.2 in its parent, that shows the level number with
// "ShowLevelNrAnim" when the level starts. On level 9, while level 9 is the furthest level reached
// and "UnlockColorText" is 0, it plays "ShowUnlockedColorTextAnim" (the text about a new ball colour,
// part of the strip's own artwork) 5 seconds in, storing "UnlockColorText" = 1 as it starts: once per
// saved game, and again on the next visit when the level is left before then.
//
// What the scene must give on the same object: a RectTransform and an Animator with both states.
class ShowLevelTexts : public Component {
 public:
  Ref<Text> levelNr;  // shows the scene's name

  Routine UnlockANewColorText();

  static ComponentType Describe();

 protected:
  void OnStart() override;
};

}  // namespace ink
