#pragma once

#include <string>

#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/scroll_view.hpp"

namespace ink {

// The level select of the menu's levels screen. Before the first frame it fills the object named
// "LevelButtons" (a GridLayout, the content of a scroll view) with one copy of `levelButton` per
// level, numbered from 0 and named "Level" + the number: its child 0's text is the number, a click fades to
// that level, levels past "LevelReached" (absent 0) are not interactable and numbered in black at 30 %,
// 145-147 are light red and 148 on deep red, and the level on the screen gets the `animator` controller. 0.2
// s later the scroll bar shows that level: value 1 below 20, 0 above 130, 1 - level / 150 between.
//
// The level count is the build's scene count minus 2 (the boot scene and the finale), read again
// before each button. A template without a Button and an Image on its root and a Text on its child
// 0 is reported in the log and makes no buttons.
class LevelSelect : public Component {
 public:
  static constexpr int kFirstLightRed = 145;
  static constexpr int kFirstDeepRed = 148;

  Template levelButton;
  std::string animator;  // the controller given to the current level's button (data/anims)
  Ref<Scrollbar> scrollBar;

  // A level button's click: the menu is no longer up, and the fader takes the game to `level`.
  void ClickLevelButton(int level);
  Routine SetValueOnScrollbar(int currentLevel);
  // The scroll bar's value that shows `currentLevel`.
  static float ScrollValueFor(int currentLevel);

  static ComponentType Describe();

 protected:
  void OnStart() override;

 private:
  // Makes the buttons; false (with an error in the log) when the template lacks what a button needs.
  bool MakeButtons(int& currentLevel);
};

}  // namespace ink
