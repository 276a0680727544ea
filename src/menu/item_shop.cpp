/*
 * Shows a shop's boxes as the store describes them and sells locked ones. A sale takes two
 * presses: OfferItem checks the item and the balance and opens the unlock screen, then Buy checks
 * again through CanBuy, writes the purchase and starts the timed steps that open the box and hide
 * the screen. The two are tied by isOfferOpen_, which OfferItem sets and CloseUnlockScreen clears.
 * Timed steps are coroutines that look their objects up again after the wait.
 */
#include "menu/item_shop.hpp"

#include <cstdint>

#include "core/pref_keys.hpp"
#include "core/saved_progress.hpp"
#include "menu/currency.hpp"
#include "platform/anim/animator.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"
#include "services/audio_manager.hpp"

namespace ink {

namespace {
constexpr double kEnableBoxSeconds = 0.5;     // the lock's disappearance
constexpr double kCloseScreenSeconds = 0.15;  // the overlay's disappearance
constexpr double kDialogSeconds = 3;
constexpr std::size_t kLockChild = 2;
constexpr float kBuySoundDelay = 0.6f;  // seconds: the sound follows the lock's disappearance

Toggle* ToggleOf(const ObjectRef& box) {
  SceneObject* object = box.Get();
  return object != nullptr ? object->Get<Toggle>() : nullptr;
}

SceneObject* LockOf(const ObjectRef& box) {
  SceneObject* object = box.Get();
  return object != nullptr ? object->Child(kLockChild) : nullptr;
}
}  // namespace

std::vector<ObjectRef> ItemShop::ChildBoxes() const {
  std::vector<ObjectRef> boxes;
  for (std::size_t i = 0; i < Object().ChildCount(); ++i) {
    boxes.push_back(Object().Child(i)->Ref());
  }
  return boxes;
}

void ItemShop::SetUpBoxes(const std::vector<ObjectRef>& boxes) const {
  const PrefStore& store = GetEngine().Get<PrefStore>();
  const int count = static_cast<int>(boxes.size());
  std::vector<ItemBoxState> states =
      ReadItemBoxes(store, goods_.lockedKey, goods_.defaultLocked, goods_.chosenKey, count);
  const int chosen = store.GetInt(goods_.chosenKey, 0);
  // With 5 boxes, a stored 7 or -1 falls back to box 0. The count test keeps an empty shop from
  // touching states[0].
  if ((chosen < 0 || chosen >= count) && count > 0) {
    states[0].isOn = true;
  }
  for (std::size_t i = 0; i < states.size(); ++i) {
    Toggle* toggle = ToggleOf(boxes[i]);
    if (states[i].isOn && toggle != nullptr) {
      // Always runs the handler even if the scene already has the toggle on, so the stored item is
      // applied at set-up.
      toggle->SetIsOn(true, ToggleNotify::Always);
    }
    if (states[i].isUnlocked) {
      if (toggle != nullptr) {
        toggle->SetInteractable(true);
      }
      if (SceneObject* lock = LockOf(boxes[i])) {
        lock->SetActive(false);
      }
    }
  }
}

bool ItemShop::OfferItem(const std::vector<ObjectRef>& boxes, int itemNr, int cost,
                         std::string_view question) {
  const PrefStore& store = GetEngine().Get<PrefStore>();
  const std::string locked = store.GetString(goods_.lockedKey, goods_.defaultLocked);
  // The range tests come before the indexing. An item past the text's end counts as locked: with
  // "100" and 5 boxes, item 0 is refused and item 3 can be offered.
  if (itemNr < 0 || static_cast<std::size_t>(itemNr) >= boxes.size() ||
      (static_cast<std::size_t>(itemNr) < locked.size() && locked[static_cast<std::size_t>(itemNr)] == '1')) {
    return false;  // no such box, or bought already (its lock is still disappearing)
  }
  // In 64 bits: a stored balance near the smallest integer must not wrap into a fortune.
  if (std::int64_t{store.GetInt(pref::kCoins, 0)} - cost < 0) {
    ShowDialog();
    return false;
  }
  SceneObject* screen = unlockScreen.Get();
  if (screen == nullptr) {
    return false;
  }
  // The question is optional: a screen without this panel or Text still opens and can sell.
  if (SceneObject* panel = screen->Child(1); panel != nullptr && panel->Child(0) != nullptr) {
    if (auto* text = panel->Child(0)->Get<Text>()) {
      text->SetText(question);
    }
  }
  // Otherwise a close begun 0.1 s ago would deactivate the new offer 0.05 s from now.
  StopRoutine(closing_);  // reopened while disappearing: it stays open
  screen->SetActive(true);
  isOfferOpen_ = true;
  return true;
}

bool ItemShop::CanBuy(int cost) {
  // Tested before the balance, so a second press after a purchase ends silently instead of playing
  // the dialog.
  if (!isOfferOpen_) {
    return false;
  }
  if (std::int64_t{GetEngine().Get<PrefStore>().GetInt(pref::kCoins, 0)} - cost < 0) {
    ShowDialog();
    CloseUnlockScreen();
    return false;
  }
  return true;
}

// The item number must be one that OfferItem accepted for the same boxes, because it indexes them
// directly.
void ItemShop::Buy(const std::vector<ObjectRef>& boxes, int itemNr, int cost, bool isChoiceStored) {
  Engine& engine = GetEngine();
  Currency* purse = currency.Get();
  if (purse == nullptr || !CanBuy(cost)) {
    return;  // no purse to pay with, no offer open (a second press while it disappears), or no coins
  }
  PrefStore& store = engine.Get<PrefStore>();
  {
    // The block's end closes the transaction before the screen starts to close. EnableButton waits
    // 0.5 s, so the toggle's handler runs after it.
    PrefStore::Transaction purchase(store);
    UnlockItemInStore(store, goods_.lockedKey, goods_.defaultLocked, itemNr);
    const ObjectRef& box = boxes[static_cast<std::size_t>(itemNr)];
    if (SceneObject* lock = LockOf(box)) {
      if (auto* animator = lock->Get<Animator>()) {
        animator->Play("LockDisappearAnim");
      }
    }
    EnableButton(box);
    purse->PayWithCoins(cost);
    if (AudioManager* audio = AudioManager::Instance(engine)) {
      audio->PlayWithDelay("BuyFromShop", kBuySoundDelay);
    }
    if (isChoiceStored) {
      store.SetInt(goods_.chosenKey, itemNr);
    }
  }
  CloseUnlockScreen();
}

// The box is passed by value because the coroutine outlives the list it came from.
Routine ItemShop::EnableButton(ObjectRef colorObject) {
  co_await Wait(kEnableBoxSeconds);
  if (Toggle* toggle = ToggleOf(colorObject)) {
    toggle->SetInteractable(true);
    toggle->SetIsOn(true, ToggleNotify::Always);
  }
  if (SceneObject* lock = LockOf(colorObject)) {
    lock->SetActive(false);
  }
}

void ItemShop::CloseUnlockScreen() {
  // Cleared before the screen is looked up, so the offer ends even when there is no screen to
  // animate.
  isOfferOpen_ = false;
  SceneObject* screen = unlockScreen.Get();
  if (screen == nullptr) {
    return;
  }
  if (auto* animator = screen->Get<Animator>()) {
    animator->Play("OverlayScreenDisappearAnim");
  }
  // Kept so that OfferItem can stop it.
  closing_ = DisableOverlayScreen(unlockScreen);
}

Routine ItemShop::DisableOverlayScreen(ObjectRef overlayScreen) {
  co_await Wait(kCloseScreenSeconds);
  if (SceneObject* screen = overlayScreen.Get()) {
    screen->SetActive(false);
  }
}

Routine ItemShop::ShowDialog() {
  if (isDialogPanelShowing) {
    co_return;
  }
  // Set before the wait, so that calls in the meantime return at once: presses at 0 s, 1 s and 4 s
  // play the dialog twice.
  isDialogPanelShowing = true;
  if (SceneObject* panel = dialogPanel.Get()) {
    if (auto* animator = panel->Get<Animator>()) {
      animator->SetTrigger(goods_.dialogTrigger);
    }
  }
  co_await Wait(kDialogSeconds);
  isDialogPanelShowing = false;
}

void ItemShop::OnDisable() {
  // The shop's sequences stop with it: a dialog cut short must not bar the next one.
  isDialogPanelShowing = false;
}

}  // namespace ink
