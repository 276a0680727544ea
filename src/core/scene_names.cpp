/*
 * Converts between scene names and level numbers, so that the active scene's name alone tells
 * which level is being played.
 */
#include "core/scene_names.hpp"

#include <charconv>

#include "platform/scene/engine.hpp"

namespace ink {

std::optional<int> LevelNumberOf(std::string_view sceneName) {
  if (sceneName.empty() || (sceneName.size() > 1 && sceneName[0] == '0')) {
    return std::nullopt;
  }
  int value = 0;
  const auto [end, ec] = std::from_chars(sceneName.data(), sceneName.data() + sceneName.size(), value);
  // The number must use up the whole name: "12" gives 12, while "12a", "-3" and a number too large
  // for an int give none.
  if (ec != std::errc{} || end != sceneName.data() + sceneName.size() || value < 0) {
    return std::nullopt;
  }
  return value;
}

std::optional<int> CurrentLevel(const Engine& engine) {
  return LevelNumberOf(engine.ActiveSceneName());
}

std::string SceneNameOfLevel(int level) {
  return std::to_string(level);
}

int LevelCount(const Engine& engine) {
  return engine.SceneCount() - 2;
}

}  // namespace ink
