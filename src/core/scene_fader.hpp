#pragma once

#include <string>
#include <string_view>

#include "platform/anim/animation_curve.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/image.hpp"

namespace ink {

// Every move between scenes: a full-screen overlay fades in over `curve` (progress 0 clear, 1 full
// cover), the next scene loads, and its own fader fades the overlay out again. Each fade lasts
// 1 / 1.5 s of game time whatever the frame rate. The object carrying it is named and tagged "SceneFader".
class SceneFader : public Component {
 public:
  Ref<Image> img;           // the overlay
  AnimationCurve curve;     // fade progress -> overlay opacity
  Color color{0, 0, 0, 1};  // the overlay's colour; `a` holds the opacity last set

  // Fades out and loads the named scene. A name that is not in the build goes to the finale instead,
  // with "LevelReached" lowered by one: this is how the game ends after its last level.
  void FadeToScene(std::string_view sceneName);
  // Fades out and loads the level after the one on the screen (no check that it exists).
  void FadeToNextScene();

  Routine FadeIn();
  Routine FadeOut(std::string sceneName);

  static ComponentType Describe();

 protected:
  void OnStart() override;

 private:
  void SetOpacity(float a);
};

}  // namespace ink
