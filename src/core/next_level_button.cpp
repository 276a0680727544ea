/*
 * Reveals the next-level button at start if the stored progress allows it, and turns its click
 * into a fade run by the scene's SceneFader.
 */
#include "core/next_level_button.hpp"

#include "core/pref_keys.hpp"
#include "core/scene_fader.hpp"
#include "core/scene_names.hpp"
#include "core/tags.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"

namespace ink {

void NextLevelButton::OnStart() {
  const auto level = CurrentLevel(GetEngine());
  // Strictly below: with 5 stored, level 4 shows the button and level 5 does not. A scene without
  // a level number changes nothing.
  if (level && *level < GetEngine().Get<PrefStore>().GetInt(pref::kLevelReached, 0)) {
    if (SceneObject* object = nextLevelButton.Get()) {
      object->SetActive(true);
    }
  }
}

void NextLevelButton::GoToNextLevel() {
  // Without a tagged object, or a SceneFader on it, the click does nothing.
  if (SceneObject* faderObject = GetEngine().FindWithTag(tag::kSceneFader)) {
    if (auto* fader = faderObject->Get<SceneFader>()) {
      fader->FadeToNextScene();
    }
  }
}

void NextLevelButton::EnableButton(bool enable) {
  if (Button* b = button.Get()) {
    b->SetInteractable(enable);
  }
}

ComponentType NextLevelButton::Describe() {
  return ComponentType::Of<NextLevelButton>("NextLevelButton")
      .Field("nextLevelButton", &NextLevelButton::nextLevelButton)
      .Field("button", &NextLevelButton::button)
      .Handler("GoToNextLevel", &NextLevelButton::GoToNextLevel)
      .Handler("EnableButton", &NextLevelButton::EnableButton);
}

}  // namespace ink
