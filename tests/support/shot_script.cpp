/*
 * Builds driver script text from a press, a move and a release, each followed by one frame and
 * ended by a newline so the pieces can be joined, and reads a level's hint angle from its scene.
 */
#include "support/shot_script.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "hud/hint_screen.hpp"
#include "platform/scene/engine.hpp"

namespace ink::support {
namespace {

std::string PressAt(Vec2 at) {
  return "press " + std::to_string(at.x) + " " + std::to_string(at.y) + "\nframes 1\n";
}

}  // namespace

// From (0, -3.2) at 90 degrees and length 1, the target is about (0, -2.2).
std::string MoveAt(Vec2 from, float degrees, float length) {
  const float r = degrees * kPi / 180.0f;
  return "move " + std::to_string(from.x + length * std::cos(r)) + " " +
         std::to_string(from.y + length * std::sin(r)) + "\nframes 1\n";
}

std::string PlaceAt(Vec2 at) {
  return PressAt(at) + "release\nframes 1\n";
}

std::string ShotAt(float degrees, Vec2 from) {
  return PressAt(from) + MoveAt(from, degrees) + "release\nframes 1\n";
}

float LevelHintAngle(const Engine& engine) {
  const HintScreen* window = nullptr;
  engine.Visit([&](SceneObject& object) {
    if (object.Name() == "HintScreen") {
      window = object.Get<HintScreen>();
    }
    return window == nullptr;
  });
  EXPECT_NE(window, nullptr) << "the level has no hint window";
  // EXPECT_NE records the failure but carries on, so null is still handled here.
  return window != nullptr ? window->hintAngle.Degrees() : 0;
}

}  // namespace ink::support
