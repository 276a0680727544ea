#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ink {

class Engine;
class PrefStore;

// The store's rules that several screens share.

// Unlocks item `index` of an unlock text ("LockedColors" or "LockedTrails"): reads it (absent gives
// `defaultText`), sets character `index` to "1" and writes the whole text back at the length it was
// read. An index outside the text changes nothing (the text is never lengthened).
void UnlockItemInStore(PrefStore& store, std::string_view key, std::string_view defaultText, int index);

// One shop box as the store describes it.
struct ItemBoxState {
  bool isUnlocked = false;  // selectable, lock picture hidden
  bool isOn = false;        // the item in use
};

// The boxes of a shop from its unlock text (absent gives `defaultText`) and the stored item in use
// (`selectedKey`, absent reads 0): box i is unlocked only for "1", on when i is the stored item.
// There are `boxCount` boxes: a shorter text leaves the remaining boxes locked; characters past the
// last box are ignored.
std::vector<ItemBoxState> ReadItemBoxes(const PrefStore& store, std::string_view key,
                                        std::string_view defaultText, std::string_view selectedKey,
                                        int boxCount);

// Adds `amount` (negative to step back) to the integer counter at `key` ("Coins", "CompletedGame",
// "LevelReached"; absent reads 0) and returns the value written. The sum stops at the limits of a stored
// integer instead of wrapping, so a store already at the top keeps its top value.
int AddToCounter(PrefStore& store, std::string_view key, int amount);

// Flips an on/off option ("ReverseAim", "Vibrate", "Edges"): writes 1 minus the stored value (absent
// reads 0; the smallest integer gives the largest) and returns the value written.
int ToggleOption(PrefStore& store, std::string_view key);

// Flips "Sound": a stored 1 (or absent) becomes 0, anything else 1. Returns the value written.
int ToggleSound(PrefStore& store);

// Whether the level on the screen is the furthest level: the decimal text of "LevelReached" (absent
// reads 1) is the active scene's name. Bought hints belong to that level only.
bool IsFurthestLevel(const Engine& engine);

// Resets all progress: every key is deleted except that "LevelReached" becomes 1 and "Sound" keeps
// the value in effect (absent reads 1).
void ResetProgress(PrefStore& store);

}  // namespace ink
