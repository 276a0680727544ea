#pragma once

#include "platform/base/color.hpp"

namespace ink {

class Engine;
class ParticleEmitter;

// Sets the colour over lifetime of a ball trail's particles: `color` from birth to death, its opacity
// 1 at birth falling to 0.5 at the end (the alpha of `color` is not used).
void SetTrailColor(ParticleEmitter& trail, Color color);

// Gives the running level the ball's colour, in this order: the goal named "Goal" (its explosions and
// particles), the stars of "Stars", the ball "Player" (its body, outline, trail and no-spawn cross)
// and its splat templates and particle effects, then every splat already painted. Each part missing
// from the scene (or without its component) is skipped. Splats already painted, floor, wall and
// obstacle splats alike, take `color` itself, alpha included, whether their objects are active or not
// (a splat on an obstacle that has vanished shows the new colour when the obstacle comes back).
void ApplyBallColorToLevel(Engine& engine, Color color);

// The last step of the above alone: every object tagged "FloorColorSplat", "WallColorSplat" or
// "ColorSplat" gets `color` on its sprite renderer. One walk over the scene; allocates nothing.
void RepaintSplats(Engine& engine, Color color);

}  // namespace ink
