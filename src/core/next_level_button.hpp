#pragma once

#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/button.hpp"

namespace ink {

// Offers the next level on a level that has been won before: the button shows when the level on the
// screen is below "LevelReached" (absent reads 0) and stays as the scene has it (hidden) otherwise.
class NextLevelButton : public Component {
 public:
  ObjectRef nextLevelButton;  // the button's object, hidden in the scene
  Ref<Button> button;

  // The button's click: fades to the next level through the object tagged "SceneFader".
  void GoToNextLevel();
  // Makes the button usable or not.
  void EnableButton(bool enable);

  static ComponentType Describe();

 protected:
  void OnStart() override;
};

}  // namespace ink
