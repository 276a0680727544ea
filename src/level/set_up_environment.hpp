#pragma once

#include <vector>

#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// The level's obstacle container, the object named "Obstacles", whose direct children are the
// obstacles (each with an ObstacleManager; child 0 the body with its sprite and collider, child 1 the
// companion sprite). Before the first frame it:
// - re-applies the hints bought for the furthest level reached (only on that level): the position
//   marker is switched on, and the whole-field spawn area is set at once;
// - lists the obstacles in child order: the list the win, the respawn and the edge option walk;
// - gives each obstacle's body a sprite mask with the range (1000 + i, 1001 + i], i its list index,
//   inside which the ball's splats on that obstacle show; every obstacle that neither moves nor
//   disappears also gets a copy of `invisSpriteMask` in its body's shape under "SpriteMasks", with
//   the range (10, 11] that keeps floor splats off it;
// - makes the companion (child 1) 0.005 larger than the body's scale on both axes, and moves it
//   0.005 right and down when the body's collider is a polygon.
// The list and the masks stay as they are for the whole level.
//
// What the level must give: the root "SpriteMasks" (not a child of "Obstacles", whose every child is
// an obstacle), and the spawn area named "SpawnArea" with its SetUpSpawnArea.
class SetUpEnvironment : public Component {
 public:
  // ---- Built before the first frame ----
  std::vector<ObjectRef> obstacles;  // the obstacle roots, in child order

  // ---- Set by the level ----
  // The mask each static obstacle gets a copy of: a SpriteMask, custom range on, on the root.
  Template invisSpriteMask;
  ObjectRef hintPos;  // the position hint's marker, hidden until the hint is shown

  const std::vector<ObjectRef>& GetObstacles() const { return obstacles; }

  static ComponentType Describe();

 protected:
  void OnStart() override;

 private:
  void SetUpActiveHints();
  void SetUpObstacle(SceneObject& obstacle, int index);
};

}  // namespace ink
