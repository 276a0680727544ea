/*
 * Checks the values a session starts with and the rules by which saved progress changes in a
 * preference store. The store tests write keys into an in-memory store, call one of the free
 * functions under test and read the keys back, so the stored value counts as well as the returned
 * one. An absent key is a case of its own: many reads pass a fallback such as -1 or "absent" to
 * tell a missing key from a stored one, and tables that need absence wipe the store before each
 * case.
 */
#include "core/saved_progress.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <utility>

#include "core/game_values.hpp"
#include "core/pref_keys.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"

namespace ink {
namespace {

class SavedProgressTest : public ::testing::Test {
 protected:
  // The body runs after the member initializers, so the store already exists when the echo is
  // switched off. GoogleTest builds a new fixture for each test, so nothing stored by one test
  // reaches the next.
  SavedProgressTest() { log.SetEcho(false); }
  // Must stay above store: members are built in declaration order and the store's initializer uses
  // the log.
  Log log;
  std::unique_ptr<PrefStore> store = PrefStore::InMemory(log);
};

TEST(GameValuesTest, ColorNumbersAndOutOfRangeGiveCyan) {
  struct Case {
    int number;
    Color color;
  };
  // Numbers 0 to 7 have colors of their own; -1, 8 and 100 lie just below, just above and far
  // above that range and give the same value as number 0.
  const Case cases[] = {
      {0, {0, 1, 1, 1}},  {1, {1, 0, 0, 1}},    {2, {0, 1, 0, 1}},   {3, {0, 0, 1, 1}},
      {4, {1, 0, 1, 1}},  {5, {0.5f, 0, 1, 1}}, {6, {1, 1, 0, 1}},   {7, {1, 0.5f, 0, 1}},
      {-1, {0, 1, 1, 1}}, {8, {0, 1, 1, 1}},    {100, {0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GameValues::GetColorFromNumber(c.number), c.color) << "colour number " << c.number;
  }
}

TEST(GameValuesTest, EachSessionStartsWithTheStartUpValuesAndKeepsItsOwn) {
  Engine first{EngineDef{}};
  Engine second{EngineDef{}};
  // Changed before the second session's values are fetched, so state shared between engines would
  // show there as a raised menu.
  GameValues::Of(first).menuIsUp = true;
  const GameValues& values = GameValues::Of(second);
  EXPECT_FALSE(values.menuIsUp);
  EXPECT_EQ(values.costOfTrail, 225);
  EXPECT_EQ(values.costOfColor, 75);
  EXPECT_EQ(values.timeBetweenHintAnim, 40);
  EXPECT_TRUE(GameValues::Of(first).menuIsUp);
  EXPECT_EQ(&GameValues::Of(first), &GameValues::Of(first)) << "one state per session";
}

TEST_F(SavedProgressTest, UnlockingKeepsTheTextLength) {
  struct Case {
    std::string_view key;
    std::string_view defaultText;
    // A zero-based position in the text, which holds one character per item: item 5 turns the
    // trails' default "100000" into "100001".
    int index;
    std::string_view expected;
  };
  const Case cases[] = {
      {pref::kLockedColors, pref::kDefaultLockedColors, 7, "10000001"},
      {pref::kLockedColors, pref::kDefaultLockedColors, 0, "10000000"},
      {pref::kLockedTrails, pref::kDefaultLockedTrails, 5, "100001"},
      {pref::kLockedTrails, pref::kDefaultLockedTrails, 6, "100000"},   // past the end: never lengthened
      {pref::kLockedTrails, pref::kDefaultLockedTrails, -1, "100000"},  // before the start: unchanged
  };
  for (const Case& c : cases) {
    store->DeleteAll();
    UnlockItemInStore(*store, c.key, c.defaultText, c.index);
    // No expected text equals the fallback, so even an index outside the text must leave the
    // default stored under the key.
    EXPECT_EQ(store->GetString(c.key, "absent"), c.expected) << c.key << " item " << c.index;
  }
}

TEST_F(SavedProgressTest, BoxesFollowTheTextAndTheItemInUse) {
  store->SetString(pref::kLockedColors, "1x100");  // shorter than the shop, with a foreign character
  store->SetInt(pref::kPlayerColor, 2);
  const auto boxes =
      ReadItemBoxes(*store, pref::kLockedColors, pref::kDefaultLockedColors, pref::kPlayerColor, 8);
  ASSERT_EQ(boxes.size(), 8u);
  // Only a '1' unlocks. In "1x100" that is boxes 0 and 2; the 'x' counts as locked, and so do
  // boxes 5 to 7, which the text does not reach.
  const bool unlocked[] = {true, false, true, false, false, false, false, false};
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].isUnlocked, unlocked[i]) << "box " << i;
    EXPECT_EQ(boxes[i].isOn, i == 2) << "box " << i;
  }
}

TEST_F(SavedProgressTest, FreshStoreShowsOnlyTheFirstItems) {
  const auto colors =
      ReadItemBoxes(*store, pref::kLockedColors, pref::kDefaultLockedColors, pref::kPlayerColor, 8);
  const auto trails =
      ReadItemBoxes(*store, pref::kLockedTrails, pref::kDefaultLockedTrails, pref::kPlayerTrail, 6);
  for (const auto* boxes : {&colors, &trails}) {
    for (std::size_t i = 0; i < boxes->size(); ++i) {
      // With nothing stored, the default texts unlock item 0 and the absent choice of color or
      // trail counts as 0, so the same box is also the one in use.
      EXPECT_EQ((*boxes)[i].isUnlocked, i == 0);
      EXPECT_EQ((*boxes)[i].isOn, i == 0);
    }
  }
}

TEST_F(SavedProgressTest, OptionTogglesFlipBetweenZeroAndOne) {
  // An absent option counts as 0, so the first toggle gives 1.
  EXPECT_EQ(ToggleOption(*store, pref::kReverseAim), 1);
  EXPECT_EQ(ToggleOption(*store, pref::kReverseAim), 0);
  EXPECT_EQ(store->GetInt(pref::kReverseAim, -1), 0);
  // Sound: absent or 1 becomes 0, anything else 1.
  EXPECT_EQ(ToggleSound(*store), 0);
  EXPECT_EQ(ToggleSound(*store), 1);
  store->SetInt(pref::kSound, 7);
  EXPECT_EQ(ToggleSound(*store), 1);
}

TEST_F(SavedProgressTest, CountersAndTogglesStopAtTheLimitsOfAStoredInteger) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    // Left empty, the key stays absent and the counter starts from 0.
    std::optional<int> stored;
    int amount;
    int expected;
  };
  // Sums stop at the limit instead of wrapping: kMax - 10 plus 25 would pass it by 15 and gives
  // kMax. The case -25 plus 10 shows that a negative total is kept, not raised to 0.
  for (const Case& c :
       {Case{std::nullopt, 10, 10}, Case{kMax, 10, kMax}, Case{kMax - 1, 1, kMax}, Case{kMax - 10, 25, kMax},
        Case{-25, 10, -15}, Case{kMin, -1, kMin}, Case{0, -1, -1}}) {
    SCOPED_TRACE(c.stored.value_or(-1));
    store->DeleteAll();
    if (c.stored) {
      store->SetInt(pref::kCoins, *c.stored);
    }
    EXPECT_EQ(AddToCounter(*store, pref::kCoins, c.amount), c.expected);
    EXPECT_EQ(store->GetInt(pref::kCoins, -1), c.expected);
  }
  // A toggle stores 1 minus the old value, so 5 becomes -4. For kMin the exact result would be
  // kMax + 2, which does not fit, so it stops at kMax.
  for (const auto& [stored, expected] :
       {std::pair{kMin, kMax}, std::pair{kMax, 1 - kMax}, std::pair{5, -4}}) {
    store->SetInt(pref::kVibrate, stored);
    EXPECT_EQ(ToggleOption(*store, pref::kVibrate), expected) << stored;
  }
}

TEST_F(SavedProgressTest, ResetKeepsOnlyLevelReachedAndTheSoundInEffect) {
  struct Case {
    // An absent sound setting means sound on, so the reset writes 1 for it; a stored 0 or 1
    // survives.
    std::optional<int> sound;
    int expectedSound;
  };
  for (const Case& c : {Case{std::nullopt, 1}, Case{0, 0}, Case{1, 1}}) {
    store->DeleteAll();
    if (c.sound) {
      store->SetInt(pref::kSound, *c.sound);
    }
    store->SetInt(pref::kCoins, 500);
    store->SetInt(pref::kLevelReached, 17);
    store->SetString(pref::kLockedColors, "11000000");
    store->SetInt(pref::kCompletedGame, 2);
    ResetProgress(*store);
    EXPECT_EQ(store->GetInt(pref::kLevelReached, -1), 1);
    EXPECT_EQ(store->GetInt(pref::kSound, -1), c.expectedSound);
    // Walks the whole key table, not just the keys set above, so a key added there later is
    // covered too. Each is read both as a number and as a text to catch a leftover of either type.
    for (const PrefKeyInfo& key : kPrefKeys) {
      if (key.key != pref::kLevelReached && key.key != pref::kSound) {
        EXPECT_EQ(store->GetInt(key.key, -1), -1) << key.key;
        EXPECT_EQ(store->GetString(key.key, "absent"), "absent") << key.key;
      }
    }
  }
}

}  // namespace
}  // namespace ink
