// A purchase in the shops killed at any moment: the store keeps the item with its payment, or
// neither. The game runs in a child process that buys every colour and then every trail, one
// purchase a frame, through the shops' own handlers; it is killed at a random moment.
#include <gtest/gtest.h>

#include <string>

#include "app/game_session.hpp"
#include "core/pref_keys.hpp"
#include "menu/colour_shop.hpp"
#include "menu/trail_shop.hpp"
#include "platform/store/pref_store.hpp"
#include "support/files.hpp"
#include "support/store_kill_trial.hpp"

namespace ink {
namespace {

constexpr int kStartCoins = 5000;
constexpr int kColorsToBuy = 7;  // colours 1-7, then trails 1-5
constexpr int kTrailsToBuy = 5;
constexpr int kPurchases = kColorsToBuy + kTrailsToBuy;

// The store after the first `purchases` purchases of the writer below.
struct Expected {
  std::string lockedColors;
  std::string lockedTrails;
  int coins = kStartCoins;
  int playerColor = 0;
};

// An unlock text with the first item and the next `bought` unlocked, of `items` characters.
std::string Unlocked(int bought, int items) {
  std::string text(static_cast<std::size_t>(items), '0');
  for (int i = 0; i <= bought; ++i) {
    text[static_cast<std::size_t>(i)] = '1';
  }
  return text;
}

Expected After(int purchases) {
  const int colors = std::min(purchases, kColorsToBuy);
  const int trails = std::max(0, purchases - kColorsToBuy);
  return {.lockedColors = Unlocked(colors, kColorsToBuy + 1),
          .lockedTrails = Unlocked(trails, kTrailsToBuy + 1),
          .coins = kStartCoins - 75 * colors - 225 * trails,
          .playerColor = colors};
}

std::string Describe(const std::string& colors, const std::string& trails, int coins, int color) {
  return "LockedColors " + colors + ", LockedTrails " + trails + ", Coins " + std::to_string(coins) +
         ", PlayerColor " + std::to_string(color);
}

void BuyEverything(const std::filesystem::path& store, const std::function<void(int)>& report) {
  {
    Log log;
    log.SetEcho(false);
    PrefStore::Open(store, log)->SetInt(pref::kCoins, kStartCoins);
  }
  GameSession session(SessionOptions{.storePath = store, .firstScene = "1", .hasSoundOutput = false});
  session.GetEngine().GetLog().SetEcho(false);
  session.Frame();
  auto* colors = session.GetEngine().FindComponent<PlayerColorsHandler>();
  auto* trails = session.GetEngine().FindComponent<PlayerTrailsHandler>();
  if (colors == nullptr || trails == nullptr) {
    return;  // never reports set-up: the trial fails
  }
  report(0);
  for (int purchase = 1; purchase <= kPurchases; ++purchase) {
    if (purchase <= kColorsToBuy) {
      colors->ActivateUnlockScreen(purchase);
      colors->Unlock();
    } else {
      trails->ActivateUnlockScreen(purchase - kColorsToBuy);
      trails->UnlockTrail();
    }
    report(purchase);
    session.Frame();
  }
}

std::string CheckPurchases(const PrefStore& store, int lastReported) {
  const std::string colors = store.GetString(pref::kLockedColors, pref::kDefaultLockedColors);
  const std::string trails = store.GetString(pref::kLockedTrails, pref::kDefaultLockedTrails);
  const int coins = store.GetInt(pref::kCoins, 0);
  const int color = store.GetInt(pref::kPlayerColor, -1);
  for (int purchases = lastReported; purchases <= std::min(lastReported + 1, kPurchases); ++purchases) {
    const Expected e = After(purchases);
    if (colors == e.lockedColors && trails == e.lockedTrails && coins == e.coins && color == e.playerColor) {
      return {};
    }
  }
  const Expected e = After(lastReported);
  return "the store holds " + Describe(colors, trails, coins, color) + ", not " +
         Describe(e.lockedColors, e.lockedTrails, e.coins, e.playerColor) +
         " or the state one purchase later";
}

TEST(PurchaseKillTest, AKillAtAnyMomentKeepsTheItemWithItsPaymentOrNeither) {
  support::ScratchDir dir("purchase-kill");
  const std::string problem = support::RunKillTrials({.store = dir.Path() / "progress.db",
                                                      .trials = 30,
                                                      .seed = 15,
                                                      .maxKillAfter = std::chrono::microseconds(60000),
                                                      .write = BuyEverything,
                                                      .check = CheckPurchases});
  EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace ink
