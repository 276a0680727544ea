#pragma once

#include <string>
#include <vector>

#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"
#include "play/goal_listener.hpp"

namespace ink {

class Animator;
class Button;
class Image;

// The in-level side menu ("SideMenu"): a UI panel the player drags or taps between its lowered
// position (`minPos`) and its raised one (`maxPos`), both world y of the panel's origin. It carries
// the "Hint", "Sound" and "Menu" buttons, shows the level number and, while lowered, replays its
// attention animation "ShowHintButtonAnim" every `timeBetweenHintAnim` seconds (GameValues). The
// back key (Escape) is handled here while the main menu is down.
//
// What the scene must give: on the panel's object a RectTransform, a BoxCollider2D tagged "Menu"
// (sized to the rectangle here), an Animator with "ShowHintButtonAnim"; direct children "UpArrows"
// and "CurrentLevel" (with a Text); child 1 holding the buttons "Hint", "Sound" (with an Image) and
// "Menu".
//
// Positions are world units along y only: x and depth are the data's, except that settling puts the
// depth at 0. The panel starts lowered: before the first frame its y is put at `minPos`.
class SideMenu : public Component, public GoalHitListener {
 public:
  // ---- Set by the scene data ----
  ObjectRef hintScreen;    // the hint window's object (HintScreen), inactive while closed
  std::string soundOn;     // the "Sound" button's art while sound is on
  std::string soundOff;    // ... and while it is off
  Ref<Button> hintButton;  // interactable only while the panel is away from minPos
  float maxPos = -3.4f;    // world y, raised
  float minPos = -5.38f;   // world y, lowered
  float slideSpeed = 3;    // world units per second while settling
  // What the "Menu" button and the back key reach: `TakeUpMenu` of the level's "MenuHandler".
  // Bound in the data; while the list is empty (a level without the menu) OpenMenu does nothing.
  std::vector<Binding> openMenu;

  // ---- Live state ----
  Vec2 mousePos;             // pointer, world units, during a drag
  Vec2 temp;                 // grab offset: panel minus pointer at the press that started the drag
  float time = 0;            // seconds toward the next attention animation
  bool pressedMenu = false;  // a drag of the panel is in progress
  bool hasHitGoal = false;
  bool isTop = false;           // the end where the panel last came to rest: true raised
  float sideMenuDiffValue = 0;  // maxPos - minPos

  // Button handlers (bound in the data).
  void PressSideMenu();  // the panel itself: the tap toggle
  void PressedHint();    // "Hint": opens the hint window, or closes it leaving the panel where it is
  void PressesSound();   // "Sound": flips the "Sound" key and the sound manager follows
  void OpenMenu();       // "Menu" and Escape: the main menu, unless the goal has been hit

  // Called by the menu (false while it covers the field) and by CloseSideMenu (true): the "Hint",
  // "Sound" and "Menu" buttons' interactable flags.
  void ActivateButtons(bool active);
  // Sends a raised panel down (its y at maxPos - 0.3, so settling carries it to minPos), then
  // ActivateButtons(true) in every case.
  void CloseSideMenu();
  // The ball has entered the goal: Escape and "Menu" stop opening the menu, an open hint window
  // closes (lowering a raised panel), and "Hint" and "Menu" become non-interactable.
  void DisableButtonsWhenHitGoal() override;

  // Rounds to hundredths, halves to even, in single precision: 0.125 -> 0.12, 0.135 -> 0.14.
  static float RoundNumber(float value);
  // The panel's world y.
  float PanelY() const;
  // Whether the panel rests at maxPos (the last end it came to rest at).
  bool IsTop() const { return isTop; }

  static ComponentType Describe();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void SetUpSoundIcon();
  void GoToLocation();
  void SetArrowsRotation();
  void SetPanelY(float y);
  Button* ButtonNamed(const char* name) const;
  Image* SoundImage() const;

  Animator* animator = nullptr;  // the panel's own, taken before the first frame
  SceneObject* upArrows = nullptr;
  bool areButtonsActive = true;  // as ActivateButtons last left the buttons
};

}  // namespace ink
