/*
 * Covers and uncovers the screen by stepping a progress value once per frame and mapping it
 * through the curve to the overlay's alpha. A scene starts with FadeIn; FadeToScene and
 * FadeToNextScene only choose a target name and hand it to FadeOut, which loads that scene once
 * the progress reaches 1.
 */
#include "core/scene_fader.hpp"

#include "core/game_values.hpp"
#include "core/pref_keys.hpp"
#include "core/saved_progress.hpp"
#include "core/scene_names.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"

namespace ink {

namespace {
constexpr float kFadeSpeed = 1.5f;  // progress per second of game time
}

void SceneFader::OnStart() {
  GameValues::Of(GetEngine()).menuIsUp = false;
  // FadeIn steps by game time, so with a time scale of 0 its progress would never leave 1.
  GetEngine().SetTimeScale(1);
  FadeIn();
}

void SceneFader::SetOpacity(float a) {
  color.a = a;
  if (Image* image = img.Get()) {
    image->SetColor({color.r, color.g, color.b, a});
  }
}

Routine SceneFader::FadeIn() {
  float t = 1;
  do {
    t -= kFadeSpeed * GetEngine().DeltaTime();
    SetOpacity(curve.Evaluate(t));
    co_await NextFrame();
  } while (t > 0);
}

// The name is taken by value because the routine can outlive the caller's string across its waits.
Routine SceneFader::FadeOut(std::string sceneName) {
  float t = 0;
  do {
    t += kFadeSpeed * GetEngine().DeltaTime();
    SetOpacity(curve.Evaluate(t));
    co_await NextFrame();
  } while (t < 1);
  GetEngine().LoadScene(std::move(sceneName));
}

void SceneFader::FadeToScene(std::string_view sceneName) {
  Engine& engine = GetEngine();
  std::string target(sceneName);
  if (!engine.CanLoadScene(target)) {
    engine.GetLog().Message("The scene " + target + " could not be found, going to GameOverScene");
    PrefStore& store = engine.Get<PrefStore>();
    // With levels 0 to 49, winning level 49 leaves 50 stored; the step back to 49 lets the finale
    // return to a real level.
    AddToCounter(store, pref::kLevelReached, -1);
    target = kFinaleScene;
  }
  FadeOut(std::move(target));
}

void SceneFader::FadeToNextScene() {
  // A scene that is no level counts as -1, so the next one is level 0.
  const int next = CurrentLevel(GetEngine()).value_or(-1) + 1;
  FadeOut(SceneNameOfLevel(next));
}

ComponentType SceneFader::Describe() {
  return ComponentType::Of<SceneFader>("SceneFader")
      .Field("img", &SceneFader::img)
      .Field("curve", &SceneFader::curve)
      .Field("color", &SceneFader::color)
      .Handler("FadeToNextScene", &SceneFader::FadeToNextScene);
}

}  // namespace ink
