/*
 * Fits the level's text strip to the camera's view, writes the scene's name in it and starts its
 * first animation. OnStart does this in one pass, passing over an absent component, then decides
 * from the saved progress whether to launch UnlockANewColorText. The stored key links the two:
 * OnStart reads it and the routine sets it after its wait.
 */
#include "hud/show_level_texts.hpp"

#include "core/pref_keys.hpp"
#include "core/scene_names.hpp"
#include "platform/anim/animator.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/rect_transform.hpp"

namespace ink {
namespace {
constexpr int kUnlockLevel = 9;
constexpr double kUnlockDelaySeconds = 5;
constexpr float kAnchoredY = 5.2f;
}  // namespace

void ShowLevelTexts::OnStart() {
  Engine& engine = GetEngine();
  if (auto* rect = Object().Get<RectTransform>()) {
    if (const Camera* camera = engine.MainCamera()) {
      // An orthographic size of 5 on a 1080 by 1920 screen spans 10 * 0.5625 = 5.625 world units;
      // at a local scale of 0.01 that is a width of 562.5.
      const float width = 2 * camera->orthographicSize * static_cast<float>(engine.Screen().width) /
                          static_cast<float>(engine.Screen().height) / Object().LocalScale().x;
      // The rectangle's width is its anchor area's plus sizeDelta.x: the strip's anchors meet in a
      // point, so sizeDelta.x is the width.
      rect->SetSizeDelta({width, rect->SizeDelta().y});
    }
    rect->SetAnchoredPosition({rect->AnchoredPosition().x, kAnchoredY});
  }
  if (Text* text = levelNr.Get()) {
    text->SetText(engine.ActiveSceneName());
  }
  auto* animator = Object().Get<Animator>();
  if (animator != nullptr) {
    animator->Play("ShowLevelNrAnim");
  }
  const PrefStore& store = engine.Get<PrefStore>();
  // CurrentLevel may hold no number; an empty optional compares unequal to 9, so such a scene
  // skips the unlock.
  if (CurrentLevel(engine) == kUnlockLevel && store.GetInt(pref::kLevelReached, 1) == kUnlockLevel &&
      store.GetInt(pref::kUnlockColorText, 0) == 0) {
    UnlockANewColorText();
  }
}

Routine ShowLevelTexts::UnlockANewColorText() {
  co_await Wait(kUnlockDelaySeconds);
  // Stored after the wait, and even when there is no Animator to play the text.
  GetEngine().Get<PrefStore>().SetInt(pref::kUnlockColorText, 1);
  if (auto* animator = Object().Get<Animator>()) {
    animator->Play("ShowUnlockedColorTextAnim");
  }
}

ComponentType ShowLevelTexts::Describe() {
  return ComponentType::Of<ShowLevelTexts>("ShowLevelTexts").Field("levelNr", &ShowLevelTexts::levelNr);
}

}  // namespace ink
