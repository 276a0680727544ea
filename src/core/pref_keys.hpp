#pragma once

#include <array>
#include <string_view>

namespace ink {

// The saved progress: the fifteen keys of the preference store, the only persistent state of the
// game. Booleans are integers, 1 on and 0 off. Each reader names its own default for an absent key.
namespace pref {
inline constexpr std::string_view kLevelReached = "LevelReached";
inline constexpr std::string_view kCoins = "Coins";
inline constexpr std::string_view kPlayerColor = "PlayerColor";
inline constexpr std::string_view kPlayerTrail = "PlayerTrail";
inline constexpr std::string_view kLockedColors = "LockedColors";
inline constexpr std::string_view kLockedTrails = "LockedTrails";
inline constexpr std::string_view kReverseAim = "ReverseAim";
inline constexpr std::string_view kVibrate = "Vibrate";
inline constexpr std::string_view kEdges = "Edges";
inline constexpr std::string_view kSound = "Sound";
inline constexpr std::string_view kCompletedGame = "CompletedGame";
inline constexpr std::string_view kPositionHint = "PositionHint";
inline constexpr std::string_view kAngleHint = "AngleHint";
inline constexpr std::string_view kSpawnAreaHint = "SpawnAreaHint";
inline constexpr std::string_view kUnlockColorText = "UnlockColorText";

// The texts of unlocked items: one character per item, "1" unlocked, anything else locked.
inline constexpr std::string_view kDefaultLockedColors = "10000000";
inline constexpr std::string_view kDefaultLockedTrails = "100000";
}  // namespace pref

enum class PrefType { Integer, Text };

struct PrefKeyInfo {
  std::string_view key;
  PrefType type;
  std::string_view meaning;
};

// Every key the game reads or writes, with its type and meaning. Nothing else is ever stored.
inline constexpr std::array<PrefKeyInfo, 15> kPrefKeys = {{
    {pref::kLevelReached, PrefType::Integer, "highest level open to play: one more than the highest won"},
    {pref::kCoins, PrefType::Integer, "the player's coins"},
    {pref::kPlayerColor, PrefType::Integer, "colour number 0-7 of the ball in use"},
    {pref::kPlayerTrail, PrefType::Integer, "trail number 0-5 in use"},
    {pref::kLockedColors, PrefType::Text, "8 characters, \"1\" where a colour is unlocked"},
    {pref::kLockedTrails, PrefType::Text, "6 characters, \"1\" where a trail is unlocked"},
    {pref::kReverseAim, PrefType::Integer, "1: the ball flies away from the drag"},
    {pref::kVibrate, PrefType::Integer, "1: vibrate on contacts and at the win"},
    {pref::kEdges, PrefType::Integer, "1: obstacles show their edge outline"},
    {pref::kSound, PrefType::Integer, "1: sounds play at their volumes; anything else: silent"},
    {pref::kCompletedGame, PrefType::Integer, "times the last level has been completed"},
    {pref::kPositionHint, PrefType::Integer, "1: position hint unlocked for the furthest level"},
    {pref::kAngleHint, PrefType::Integer, "1: angle hint unlocked for the furthest level"},
    {pref::kSpawnAreaHint, PrefType::Integer, "1: whole-field spawn area unlocked for the furthest level"},
    {pref::kUnlockColorText, PrefType::Integer, "1: level 9's new-colour text has been shown"},
}};

}  // namespace ink
