#pragma once

// Numbers the whole engine and game share. Each has this one home; code that needs a value that
// differs from one of these in the last bit keeps it under its own name and says why.

namespace ink {

// Single precision, as every angle of the game is a float.
inline constexpr float kPi = 3.1415927f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

// Game time is a sum of frame times (seconds, double); a moment counts as reached within this many
// seconds of it, so that 30 frames of 1/60 s (0.49999999999999994 in double) make half a second.
inline constexpr double kTimeEpsilon = 1e-5;

// Seconds of game time per physics step (50 Hz). A force F on a body of mass m acting for one step
// gives it the speed F * kFixedStepSeconds / m.
inline constexpr double kFixedStepSeconds = 0.02;

}  // namespace ink
