/*
 * Turns the raw texts and integers of the preference store into the rules that the screens share:
 * unlock texts, counters, on/off options and the furthest-level test. The functions keep no state
 * of their own: each call reads the store anew, applies its rule, and the changing ones write the
 * result back at once. A key that was absent therefore holds a value after its first change.
 */
#include "core/saved_progress.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "core/pref_keys.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"

namespace ink {

void UnlockItemInStore(PrefStore& store, std::string_view key, std::string_view defaultText, int index) {
  std::string text = store.GetString(key, defaultText);
  // With the text "10000000", index 2 gives "10100000".
  if (index >= 0 && static_cast<std::size_t>(index) < text.size()) {
    text[static_cast<std::size_t>(index)] = '1';
  }
  // Written even when the index was outside the text, so an absent key then comes to hold the
  // default text.
  store.SetString(key, text);
}

std::vector<ItemBoxState> ReadItemBoxes(const PrefStore& store, std::string_view key,
                                        std::string_view defaultText, std::string_view selectedKey,
                                        int boxCount) {
  const std::string text = store.GetString(key, defaultText);
  const int selected = store.GetInt(selectedKey, 0);
  std::vector<ItemBoxState> boxes(static_cast<std::size_t>(std::max(boxCount, 0)));
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    boxes[i].isUnlocked = i < text.size() && text[i] == '1';
    boxes[i].isOn = static_cast<int>(i) == selected;
  }
  return boxes;
}

namespace {

// The stored integer nearest to `value`.
int Saturated(std::int64_t value) {
  using Limits = std::numeric_limits<int>;
  return static_cast<int>(std::clamp<std::int64_t>(value, Limits::min(), Limits::max()));
}

}  // namespace

int AddToCounter(PrefStore& store, std::string_view key, int amount) {
  // The sum is formed in 64 bits, where two ints cannot overflow, and then clamped: 2147483647 + 5
  // stays 2147483647.
  const int value = Saturated(std::int64_t{store.GetInt(key, 0)} + amount);
  store.SetInt(key, value);
  return value;
}

int ToggleOption(PrefStore& store, std::string_view key) {
  // Only 0 and 1 swap as off and on; a stored 7 becomes -6 and the next flip gives 7 again.
  const int value = Saturated(1 - std::int64_t{store.GetInt(key, 0)});
  store.SetInt(key, value);
  return value;
}

int ToggleSound(PrefStore& store) {
  const int value = store.GetInt(pref::kSound, 1) == 1 ? 0 : 1;
  store.SetInt(pref::kSound, value);
  return value;
}

void ResetProgress(PrefStore& store) {
  // Read before DeleteAll, which would take the setting with it.
  const int sound = store.GetInt(pref::kSound, 1);
  store.DeleteAll();
  store.SetInt(pref::kLevelReached, 1);
  store.SetInt(pref::kSound, sound);
}

bool IsFurthestLevel(const Engine& engine) {
  // Compared as text, so a scene whose name is not a number never matches.
  return std::to_string(engine.Get<PrefStore>().GetInt(pref::kLevelReached, 1)) == engine.ActiveSceneName();
}

}  // namespace ink
