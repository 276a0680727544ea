#include "core/game_values.hpp"

#include <array>

#include "platform/scene/engine.hpp"

namespace ink {

namespace {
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

GameValues& GameValues::Of(Engine& engine) {
  return engine.Ensure<GameValues>();
}

Color GameValues::GetColorFromNumber(int colorNr) {
  return colorNr >= 0 && colorNr < kColorCount ? kBallColors[static_cast<std::size_t>(colorNr)]
                                               : kBallColors[0];
}

}  // namespace ink
