#pragma once

#include <vector>

#include "menu/item_shop.hpp"
#include "platform/base/color.hpp"

namespace ink {

class DisplayPlayer;

// The ball trail shop of the player screen: one box per trail number 0-5 (see ItemShop), which trails
// are unlocked in "LockedTrails" (absent "100000") and the chosen one in "PlayerTrail" (absent 0).
// Choosing a trail replaces both the display ball's trail and the playing ball's by fresh copies of
// the chosen effect, tinted with the chosen colour's trail gradient (opacity 1 falling to 0.5). A
// trail costs `costOfTrail` (225) coins. The chosen trail reaches each scene through its box being
// switched on at set-up.
//
// The places the trails are kept in: child 2 of `displayPlayerParent` (the display ball, whose
// colour the colour shop looks for there) and child 3 of the ball's "ParticleEffects" holder (child 0
// of "Player", where the ball's contacts colour it). Copies are added last and the old trails removed
// at the end of the frame, so the new ones take those places.
class PlayerTrailsHandler : public ItemShop {
 public:
  // ---- Set by the scene data (with dialogPanel, unlockScreen, currency) ----
  Template trail1, trail2, trail3, trail4, trail5, trail6;  // trails 0-5; each a ParticleEmitter on its root
  ObjectRef displayPlayerParent;                            // the display ball: its child 2 is its trail

  // ---- Kept by the component ----
  ObjectRef currrentDisplayTrail;               // the display ball's trail in use
  ObjectRef currrentPlayerTrail;                // the playing ball's trail in use
  ObjectRef tempDisplayTrail, tempPlayerTrail;  // the copies made by the latest change
  ObjectRef playerParticleEffectParent;         // child 0 of "Player"
  Ref<DisplayPlayer> displayPlayer;             // on the parent of displayPlayerParent; kept, not used
  std::vector<ObjectRef> trailObjects;          // the boxes: index = trail number
  int currentTrailChosen = 0;                   // on offer in the unlock screen

  // The change handler of each box (switched on): stores "PlayerTrail" and replaces both trails by
  // fresh copies of trail `trailNr` (trail6 for 5 and for any number outside 0-5), even when that
  // trail is in use already.
  void ChangeTrail(int trailNr);
  // A press on a locked box's lock: offers the trail, shown to the player numbered from 1.
  void ActivateUnlockScreen(int trailNr);
  // The unlock screen's confirming button: buys the trail on offer. "PlayerTrail" is stored when its
  // box is switched on, 0.5 s later.
  void UnlockTrail();
  Routine ShowNeedMoreLevelsDialog() { return ShowDialog(); }

  static ComponentType Describe();

  PlayerTrailsHandler();

 protected:
  void OnStart() override;

 private:
  const Template& TemplateOf(int trailNr) const;
  // A copy of `source` as the last child of `parent`, at the template's own local placement, tinted.
  ObjectRef CopyTrail(const Template& source, const ObjectRef& parent, Color color);
};

}  // namespace ink
