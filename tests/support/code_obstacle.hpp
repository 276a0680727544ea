#pragma once

// Obstacles built in code with the game's obstacle layout: a root carrying a kinematic body (and the
// root tags the ball's contacts sort by), child 0 "Body" with a 1 x 1 box collider, sprite and body
// mask, child 1 a companion. Shared by the contact tests and the physics dispatch benchmark.

#include <string>

#include "platform/base/vec.hpp"
#include "platform/scene/engine.hpp"

namespace ink::support {

struct ObstacleSpec {
  std::string rootTag = "Untagged";
  std::string bodyTag = "Obstacle";
  Vec2 position;
  float rotation = 0;       // degrees, on the root
  Vec3 rootScale{1, 1, 1};  // the body's own scale
  Vec2 bodyScale{1, 1};     // child 0's: its box and sprite are 1 x 1 local units
  int maskIndex = 0;        // body mask range (1000 + i, 1001 + i]
};

// Attaches the obstacle to the running scene, as a root.
SceneObject& AddObstacle(Engine& engine, const ObstacleSpec& spec);

// Switches the level's goal and stars off and boxes the field in with four bars inside the walls
// (x = ±2.3, y = ±4.3; body masks 0 to 3), so that a ball flying inside the box bounces for as long
// as it is left to: no wall and no win ends its flight.
void BoxTheFieldIn(Engine& engine);

}  // namespace ink::support
