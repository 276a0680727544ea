#pragma once

#include <string>
#include <vector>

#include "menu/item_shop.hpp"
#include "platform/ui/text.hpp"

namespace ink {

// The ball colour shop of the player screen: one box per colour number 0-7 (see ItemShop), which
// colours are unlocked in "LockedColors" (absent "10000000") and the chosen one in "PlayerColor"
// (absent 0). Choosing a colour recolours, in this order, the game title, the display ball (its body,
// its child 0, its edge ring white for blue only, its trail's gradient), then the level: the goal, the
// stars, the ball with its effects and every splat already painted. A colour costs `costOfColor`
// (75) coins. The chosen colour reaches each scene through its box being switched on at set-up.
class PlayerColorsHandler : public ItemShop {
 public:
  // ---- Set by the scene data (with unlockScreen, dialogPanel, currency) ----
  ObjectRef displayPlayer;  // the display ball: a SpriteRenderer; children 0, 1 (edge ring) sprites,
                            // child 2 its trail (a ParticleEmitter)
  Ref<Text> gameTitle;      // the game's title on the menu, tinted with the ball's colour

  // ---- Kept by the component ----
  std::vector<ObjectRef> colorObjects;  // the boxes: index = colour number; taken before the first frame
  int currentColorChosen = 0;           // on offer in the unlock screen

  // The change handler of each box (switched on): stores "PlayerColor" and applies the colour.
  void SetPlayerColor(int colorNr);
  // A press on a locked box's lock: offers the colour, or plays the dialog when the coins do not
  // reach.
  void ActivateUnlockScreen(int colorNr);
  // The unlock screen's confirming button: buys the colour on offer.
  void Unlock();

  void ChangePlayerColor(int colorNr);
  // The colour's name in the unlock question: "<b>red</b>", ...; "<b>cyan</b>" for 0 and any number
  // outside 1-7.
  static std::string ColorFromIntToString(int nr);
  Routine ShowMenuDialog() { return ShowDialog(); }

  static ComponentType Describe();

  PlayerColorsHandler();

 protected:
  void OnStart() override;
};

}  // namespace ink
