#pragma once

#include <string_view>
#include <vector>

#include "menu/unlock_screen_holder.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/routine.hpp"

namespace ink {

class Currency;

// What the colour shop and the trail shop of the player screen share. A shop's children are its
// boxes, one per item number in order: each carries a UI Toggle (in the shop's exclusive group, its
// switch-on bound to the shop's choice with its own number), and its child 2 is the lock, with an
// Animator holding "LockDisappearAnim", whose press is bound to the shop's ActivateUnlockScreen. A
// locked box, as the scene makes it, is not interactable and shows its lock.
//
// Buying an item: the unlock screen (`unlockScreen`, an overlay with an Animator holding
// "OverlayScreenDisappearAnim"; the Text of the question on the child 0 of its child 1) asks, and its
// confirming button buys. A press on a lock when the coins do not reach plays the dialog instead, at
// most once per 3 s. A purchase's writes (the item, the payment, the choice) reach the store together
// or not at all.
class ItemShop : public UnlockScreenHolder {
 public:
  // ---- Set by the scene data (with `unlockScreen`) ----
  ObjectRef dialogPanel;   // the not-enough-coins dialog, an Animator with the shop's trigger
  Ref<Currency> currency;  // the coin purse that takes the payment

  bool isDialogPanelShowing = false;  // the dialog is playing its 3 s

  // Plays the unlock screen's disappear animation and deactivates the screen 0.15 s later. Ends the
  // offer at once: the screen's buttons buy nothing while it disappears.
  void CloseUnlockScreen() override;

  // After 0.5 s: the box becomes interactable, is switched on (its handler applies the item, even
  // when it was on already) and its lock is deactivated.
  Routine EnableButton(ObjectRef colorObject);
  // After 0.15 s: deactivates the overlay.
  Routine DisableOverlayScreen(ObjectRef overlayScreen);

 protected:
  // What a shop sells, for the steps both shops take alike.
  struct Goods {
    std::string_view lockedKey;      // "LockedColors" or "LockedTrails"
    std::string_view defaultLocked;  // the text read when the key is absent
    std::string_view chosenKey;      // "PlayerColor" or "PlayerTrail"
    std::string_view dialogTrigger;  // fired on `dialogPanel`
  };
  explicit ItemShop(Goods goods) : goods_(goods) {}

  // The children of this object, in order: the boxes.
  std::vector<ObjectRef> ChildBoxes() const;
  // Sets up every box from the store: a box whose character is "1" becomes interactable with its
  // lock hidden; the box of the chosen item is switched on, locked or not, and its handler applies
  // it. A chosen number that names no box (a store written by something else) chooses box 0, as if
  // nothing were stored. Characters past the last box are ignored; boxes past the text's end stay
  // locked.
  void SetUpBoxes(const std::vector<ObjectRef>& boxes) const;
  // The first steps of offering item `itemNr` for `cost` coins: nothing for an item already
  // unlocked or a number that names no box; the dialog when the coins do not reach; otherwise the
  // question is shown, the unlock screen opened, and true returned.
  bool OfferItem(const std::vector<ObjectRef>& boxes, int itemNr, int cost, std::string_view question);
  // The unlock screen's confirming press: when the offer stands and the coins reach, item `itemNr`
  // is unlocked, paid for `cost` coins and, with `isChoiceStored`, stored as the chosen item, all in
  // one store transaction (a kill keeps all or none); its box opens, "BuyFromShop" plays 0.6 s
  // later and the unlock screen closes. Nothing without a purse, an open offer or the coins.
  void Buy(const std::vector<ObjectRef>& boxes, int itemNr, int cost, bool isChoiceStored);
  // The dialog's 3 s, or nothing while it plays.
  Routine ShowDialog();

  void OnDisable() override;

 private:
  // Whether the unlock screen's offer stands (opened, not closed since) and the coins still reach;
  // when they do not, the dialog plays and the screen closes.
  bool CanBuy(int cost);

  Goods goods_;
  bool isOfferOpen_ = false;  // the unlock screen was opened and not closed since
  Routine closing_;           // the running DisableOverlayScreen of the unlock screen, if any
};

}  // namespace ink
