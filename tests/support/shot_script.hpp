#pragma once

// Lines of the headless driver's script that play the ball the player's way. Points are in world
// units; each step runs a frame, so that the game sees the press, the drag and the release apart.

#include <string>

#include "platform/base/vec.hpp"

namespace ink {
class Engine;
}

namespace ink::support {

// A point inside level 0's spawn area, where the scenario tests place the ball.
inline constexpr Vec2 kSpawn{0, -3.2f};

// A `move` to the point `length` world units from `from` at `degrees`, and a frame.
std::string MoveAt(Vec2 from, float degrees, float length = 1.0f);
// A press at `at` and a release: in the spawn area this places the ball without shooting it.
std::string PlaceAt(Vec2 at);
// A press at `from`, a drag at `degrees`, a release: the shot at that aim.
std::string ShotAt(float degrees, Vec2 from = kSpawn);
// The level's angle hint in degrees: the hintAngle of its hint window (the HintScreen of the object
// named "HintScreen", active or not). Fails the test (and gives 0) when the level has none.
float LevelHintAngle(const Engine& engine);

}  // namespace ink::support
