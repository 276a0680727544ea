#pragma once

#include <string>

#include "platform/anim/animator.hpp"
#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

namespace ink {

class DisplayPlayer;
class UnlockScreenHolder;

// The menu of every level: a strip of three screens on the UI rectangle named "MenuHandler" (its
// child 0 the levels screen, to the right of the middle screen; its child 1 the player screen, to the
// left) that slides as one piece. It waits below the screen while the level is played; TakeUpMenu
// (the side menu's "Menu" button, the back key) slides it up on its middle screen over a grey
// background and sets `menuIsUp`, PlayGame slides it down and gives the level back. The middle screen
// holds the three options (obstacle edges, reverse aim, vibration: buttons whose image shows the
// stored state) and the reset of all progress; a disclaimer shows on screens taller than 2.32 times
// their width.
//
// Sizes and positions are UI units. The parent's size is its RectTransform's sizeDelta (the plain
// size when its anchors meet in one point); a parent Canvas without a RectTransform gives the
// canvas's size.
class MenuHandler : public Component {
 public:
  static constexpr float kSlideStep = 25;       // UI units per step of a slide
  static constexpr double kSlideWait = 0.01;    // seconds between steps (at least one frame)
  static constexpr double kOverlayHide = 0.15;  // seconds the reset screen takes to disappear
  static constexpr float kBadRatio = 2.32f;     // screens taller than this times their width

  // ---- Set by the scene data ----
  std::string edgesSpriteOn, edgesSpriteOff;
  std::string reverseAimSpriteOn, reverseAimSpriteOff;
  std::string vibrateSpriteOn, vibrateSpriteOff;
  ObjectRef edgesButton, reverseAimButton, vibrateButton;  // each with an Image showing the state
  ObjectRef resetScreen;                                   // with "OverlayScreenDisappearAnim"
  Ref<Animator> grayBackgroundAnimator;                    // "PutUpGrayBackground", "PutDownGrayBackground"
  Ref<DisplayPlayer> displayPlayer;
  Ref<RectTransform> unlockTrailScreenBG, unlockColorScreenBG, resetScreenBG;
  Ref<UnlockScreenHolder> colorsHandler, trailsHandler;  // the shops; none: no unlock screen
  Ref<Text> badRatioText;

  // ---- Set before the first frame ----
  RectTransform* parentRect = nullptr;
  RectTransform* thisRect = nullptr;
  float height = 0;  // the parent's height + 10
  float width = 0;   // the parent's width
  bool isInMiddle = false;
  bool isCurrentlyMovingMenu = false;

  // Screen moves; each does nothing while a slide runs.
  void TakeUpMenu();
  void GoToMenu();
  void GoToPlayer();
  void GoToLevels();
  void PlayGame();
  // Options: each flips its stored key and shows the new state on its button.
  void SetEdges();
  void SetReverseAim();
  void SetVibrate();
  // The reset screen and the reset of all progress ("Sound" kept, play restarts at level 1).
  void ActivateResetScreen();
  void CloseResetScreen();
  void ResetGame();

  Routine ChangeMenuScreen(Vec2 target);
  Routine DisableOverlayScreen();
  void SetUpButtonSprites();
  void ChangeButtonSprite(SceneObject* button, const std::string& spriteOn, const std::string& spriteOff,
                          int on);
  void SetUpBadRatioOnDeviceText();
  // The disclaimer's ratio: height / width in pixels rounded to three decimals (halves to even).
  static float RoundedRatio(int widthPixels, int heightPixels);
  // The ratio as the disclaimer writes it: shortest form, with `decimalSeparator`.
  static std::string RatioText(float ratio, char decimalSeparator);
  // The disclaimer's whole text for a ratio.
  static std::string BadRatioMessage(float ratio, char decimalSeparator);

  static ComponentType Describe();

 protected:
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace ink
