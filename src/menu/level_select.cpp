/*
 * Fills the level select with one button per level and turns a click into a fade to that level's
 * scene. OnStart has MakeButtons copy the template, bind each click to its number and report which
 * level is on the screen, and that number then sets the scroll bar after a short wait. A level's
 * decimal number serves as button label, as the scene name to compare and as the scene to fade to,
 * and Decimal writes it for all three.
 */
#include "menu/level_select.hpp"

#include <algorithm>
#include <charconv>

#include "core/game_values.hpp"
#include "core/pref_keys.hpp"
#include "core/scene_fader.hpp"
#include "platform/anim/animation_library.hpp"
#include "platform/anim/animator.hpp"
#include "platform/base/log.hpp"
#include "platform/data/instantiate.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/grid_layout.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"

namespace ink {

namespace {

// The level count: the build's scenes but the boot scene and the finale.
constexpr int kScenesBesideLevels = 2;
constexpr Color kLockedNumber{0, 0, 0, 0.3f};
constexpr Color kLightRed{1, 160 / 255.0f, 160 / 255.0f, 1};
constexpr Color kDeepRed{1, 40 / 255.0f, 40 / 255.0f, 1};

// Each button's click, bound with the button's level number.
const HandlerInfo kClickLevelButton{"ClickLevelButton", true, [](Component& c, int level) {
                                      static_cast<LevelSelect&>(c).ClickLevelButton(level);
                                    }};

// The view points into the caller's buffer and is not null-terminated, so it must not outlive that
// buffer. A 32-bit int needs at most 11 characters.
std::string_view Decimal(int value, char (&digits)[16]) {
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return {digits, static_cast<std::size_t>(end - digits)};
}

}  // namespace

void LevelSelect::OnStart() {
  int currentLevel = 0;
  if (!MakeButtons(currentLevel)) {
    // Drops a number written before a failure, so the bar gets the value for level 0, which is 1.
    currentLevel = 0;
  }
  SetValueOnScrollbar(currentLevel);
}

bool LevelSelect::MakeButtons(int& currentLevel) {
  Engine& engine = GetEngine();
  SceneObject* container = engine.Find("LevelButtons");
  if (container == nullptr || !levelButton) {
    engine.GetLog().Error(Object().Path() +
                          ": LevelSelect needs an object named \"LevelButtons\" and a levelButton");
    return false;
  }
  const int levelReached = engine.Get<PrefStore>().GetInt(pref::kLevelReached, 0);
  const ControllerDef* controller = nullptr;
  // A missing library or controller is no error here; it is only warned about once the current
  // level's button is reached.
  if (const auto* library = engine.Find<const AnimationLibrary>()) {
    controller = library->Find(animator);
  }
  const std::string& sceneName = engine.ActiveSceneName();
  const Vec3 at = container->Position();
  // A build of 12 scenes gives levels 0 to 9; one of two scenes or fewer gives none.
  for (int i = 0; i < engine.SceneCount() - kScenesBesideLevels; ++i) {
    SceneObject& copy = Instantiate(engine, levelButton, at, 0, container);
    Button* button = copy.Get<Button>();
    Image* image = copy.Get<Image>();
    Text* number = copy.Child(0) != nullptr ? copy.Child(0)->Get<Text>() : nullptr;
    if (button == nullptr || image == nullptr || number == nullptr) {
      // The unfit copy is removed before giving up, so it does not stay in the container.
      engine.Destroy(copy);
      engine.GetLog().Error(Object().Path() +
                            ": LevelSelect: the levelButton template needs a Button and an Image on its root "
                            "and a Text on its child 0; no level buttons are made");
      return false;
    }
    char digits[16];
    const std::string_view name = Decimal(i, digits);
    number->SetText(name);
    copy.SetName("Level" + std::string(name));  // one name per button, for scripts and dumps
    // assign replaces any click bindings the template brought along, leaving this one with the
    // level's own number.
    button->onClick.assign(1, Binding{Ref<Component>(Object().Ref(), this), &kClickLevelButton, i});
    // In a scene whose name is none of these numbers nothing matches, and currentLevel keeps the
    // caller's 0.
    if (sceneName == name) {
      currentLevel = i;
      if (controller != nullptr) {
        copy.Add<Animator>().SetController(*controller);
      } else {
        engine.GetLog().Warning(Object().Path() + ": LevelSelect: no animation controller \"" + animator +
                                "\"");
      }
    }
    // The reached level itself stays open: with 5 stored, button 5 can be clicked and button 6
    // cannot.
    if (levelReached < i) {
      button->SetInteractable(false);
      number->color = kLockedNumber;
    }
    // The higher threshold goes first, since level 148 would also pass the light red test.
    if (i >= kFirstDeepRed) {
      image->SetColor(kDeepRed);
    } else if (i >= kFirstLightRed) {
      image->SetColor(kLightRed);
    }
  }
  // Every copy was made at the container's own position, so the grid is arranged once all of them
  // exist.
  if (auto* grid = container->Get<GridLayout>()) {
    grid->Arrange();
  }
  return true;
}

float LevelSelect::ScrollValueFor(int currentLevel) {
  if (currentLevel < 20) {
    return 1;
  }
  if (currentLevel > 130) {
    return 0;
  }
  // Level 75 gives 0.5. Between 20 and 130 the value runs from about 0.867 to 0.133, so it jumps
  // to 1 and 0 at the two limits.
  return std::clamp(1 - static_cast<float>(currentLevel) / 150, 0.0f, 1.0f);
}

Routine LevelSelect::SetValueOnScrollbar(int currentLevel) {
  co_await Wait(0.2);
  if (Scrollbar* bar = scrollBar.Get()) {
    bar->SetValue(ScrollValueFor(currentLevel));
  }
}

void LevelSelect::ClickLevelButton(int level) {
  Engine& engine = GetEngine();
  // Cleared before the fader is looked up, so the menu counts as down even where no fader is
  // found.
  GameValues::Of(engine).menuIsUp = false;
  if (SceneObject* faderObject = engine.Find("SceneFader")) {
    if (auto* fader = faderObject->Get<SceneFader>()) {
      char digits[16];
      fader->FadeToScene(Decimal(level, digits));
    }
  }
}

ComponentType LevelSelect::Describe() {
  return ComponentType::Of<LevelSelect>("LevelSelect")
      .Field("levelButton", &LevelSelect::levelButton)
      .Field("animator", &LevelSelect::animator)
      .Field("scrollBar", &LevelSelect::scrollBar);
}

}  // namespace ink
