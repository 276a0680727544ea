#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ink {

class Engine;

// The build's scenes: the boot scene, one scene per level named by its number, and the finale.
inline constexpr std::string_view kBootScene = "Boot";
inline constexpr std::string_view kFinaleScene = "GameOverScene";

// The level number a scene name stands for: plain decimal without leading zeros; none otherwise.
std::optional<int> LevelNumberOf(std::string_view sceneName);
// The level on the screen: the active scene's name read as a level number.
std::optional<int> CurrentLevel(const Engine& engine);
// The scene name of a level.
std::string SceneNameOfLevel(int level);
// The number of levels: the scenes in the build minus the boot scene and the finale.
int LevelCount(const Engine& engine);

}  // namespace ink
