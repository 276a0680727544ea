#pragma once

#include "platform/base/color.hpp"

namespace ink {

class Engine;

// Values the whole game shares for a session (one run of the app). Made with the session, at their
// start-up values; scene changes keep them. Only `menuIsUp` changes after start-up: the menu sets it
// while it covers the field, and play (PlayGame, a level chosen, any scene's fader starting) clears it.
struct GameValues {
  float timeBetweenHintAnim = 40;  // seconds between two plays of the side menu's hint animation
  bool menuIsUp = false;
  int costOfTrail = 225;  // coins
  int costOfColor = 75;   // coins

  // The session's values, reached through its engine; an engine that has none yet gets them at their
  // start-up values.
  static GameValues& Of(Engine& engine);

  // The colour of a colour number 0..7; any other number gives cyan, as 0 does.
  static Color GetColorFromNumber(int colorNr);
};

// Colour number 3 is the only pure blue: the ball's outline is white on it and black otherwise.
inline constexpr int kBlueColorNumber = 3;
inline constexpr int kColorCount = 8;
inline constexpr int kTrailCount = 6;

}  // namespace ink
