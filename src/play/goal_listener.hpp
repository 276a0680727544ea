#pragma once

namespace ink {

// What the goal tells the level's interface when the ball enters it. The goal finds the object named
// "SideMenu" and calls every component of it that is a GoalHitListener; the interface, a layer above
// play, implements it.
class GoalHitListener {
 public:
  virtual void DisableButtonsWhenHitGoal() = 0;

 protected:
  ~GoalHitListener() = default;
};

}  // namespace ink
