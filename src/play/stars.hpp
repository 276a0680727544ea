#pragma once

#include "platform/base/color.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// The level's stars as a set: sits on the object named "Stars", whose children, in child order, are
// the stars (each with a Star; a child without one is not a star and is skipped). The goal opens
// when NoStarsLeft, a spawn of the ball puts the lit stars out, and a change of the ball's colour
// tints them all.
class Stars : public Component {
 public:
  // No star is left unlit; true for a level without stars.
  bool NoStarsLeft() const;
  // Puts out every lit star; unlit ones are left alone, so their animation is not restarted.
  void ResetStarts();
  // Tints every star's glow and hit burst in `color`.
  void SetColorToStars(Color color);

  static ComponentType Describe();
};

}  // namespace ink
