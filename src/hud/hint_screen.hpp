#pragma once

#include <string>

#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"
#include "services/ad_manager.hpp"

namespace ink {

class Animator;

// The angle hint as the angle button shows it, without the degree sign: a decimal number written as
// text ("82", "-95.5"), so the button shows exactly the digits the level gives. Anything but text
// that reads whole as a finite number is a load error.
struct AngleText {
  std::string text;
  // The angle in degrees.
  float Degrees() const;
};
template <>
struct FieldCodec<AngleText> {
  static bool Check(const Json& v, CheckContext& ctx);
  static void Read(const Json& v, AngleText& out, LinkContext&) { out.text = v.get<std::string>(); }
};

// The hint window ("HintScreen"), opened by the side menu by activating its object and closed through
// CloseWindow. It offers the level's three hints, each bought by one rewarded advert (AdManager):
//   "PositionButton"  -> ShowPosition: the "HintPos" marker spins on the field   ("PositionHint")
//   "AngleButton"     -> ShowAngle: the angle written on the button               ("AngleHint")
//   "FreeSpawnButton" -> ShowFullScreenSpawnArea: the ball may start anywhere     ("SpawnAreaHint")
// A hint's key is stored (1) only when the level on the screen is the furthest level.
//
// What the scene must give: on the window's object a RectTransform, a BoxCollider2D tagged
// "HintScreen" and an Animator with "MenuDisappearAnim", "AngleDisappearTextAnim" and
// "AngleTextAppearAnim"; children "CloseButton" (RectTransform, BoxCollider2D) and
// "NoAdsAvailablePanel" (an Animator with the trigger "ShowNoAdsDialog"); the three buttons, the
// angle button's first child holding a Text; the objects "SideMenu" and "SpawnArea". The window's
// object starts inactive.
class HintScreen : public Component, public HintRewardListener {
 public:
  // ---- Set by the level ----
  AngleText hintAngle;  // the level's angle hint, degrees
  ObjectRef hintPos;    // the position marker, inactive until shown, with "SpinHintPos"

  bool isNoAdsDialogShowing = false;  // the no-advert notice is up

  // Button handlers (bound in the data): ask the advert manager for that hint's advert; with none
  // ready, the no-advert notice.
  void ShowAdForPosition();
  void ShowAdForAngle();
  void ShowAdForFullScreenSpawnArea();
  // Closes the window (ShrinkWindow); with closeSideMenu also lowers a raised side menu.
  void CloseWindow(bool closeSideMenu);

  // The rewards (HintRewardListener), from the advert manager's reward events.
  void ShowPosition() override;
  void ShowAngle() override;
  void ShowFullScreenSpawnArea() override;

  // Makes the buttons of the hints given non-interactable; the angle's also shows the angle.
  void EnableHints(bool position, bool angle, bool fullSpawnArea);

  Routine AnimateAngle();
  Routine ShowNoAdDialog();
  Routine ShrinkWindow();

  static ComponentType Describe();

 protected:
  void OnCreate() override;
  void OnEnable() override;

 private:
  void SetUpHints();
  void SetShowAngle();
  void SetButtonInteractable(const char* name, bool interactable) const;
  void WriteAngle() const;
  // Shows an advert through `show` of the live manager; false with none (or none loaded).
  void ShowAd(bool (AdManager::*show)());

  Animator* animator = nullptr;
  bool isAngleBought = false;  // the angle's reward came in this visit
};

}  // namespace ink
