#include "core/game_values.hpp"

#include <array>

namespace ink {

namespace {
GameValues& Storage() {
  static GameValues values;
  return values;
}

// Colour number -> colour; the shop calls them cyan, red, green, blue, pink, purple, yellow, orange.
constexpr std::array<Color, kColorCount> kBallColors = {{
    {0, 1, 1, 1},
    {1, 0, 0, 1},
    {0, 1, 0, 1},
    {0, 0, 1, 1},
    {1, 0, 1, 1},
    {0.5f, 0, 1, 1},
    {1, 1, 0, 1},
    {1, 0.5f, 0, 1},
}};
}  // namespace

GameValues& GameValues::Instance() {
  return Storage();
}

void GameValues::ResetForNewRun() {
  Storage() = GameValues{};
}

Color GameValues::GetColorFromNumber(int colorNr) {
  return colorNr >= 0 && colorNr < kColorCount ? kBallColors[static_cast<std::size_t>(colorNr)]
                                               : kBallColors[0];
}

}  // namespace ink
