#pragma once

#include <string_view>

#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// Fits the level's four walls and four corners to the visible area of the main camera and slides
// them in. When the level is created, every wall is stretched to the full length of its screen edge
// and placed 0.3 world units outside it, each corner 0.3 units out on both axes; every frame after
// that, walls move inward at `slideSpeed` and corners at 1.415 times that, each landing exactly on
// its place, until all four walls are in place. The screen is measured once: a later change of size
// or orientation is not followed.
//
// What the level must give: the eight objects (each wall with a sprite renderer whose art runs along
// its local x axis, so the side walls carry a quarter turn), walls whose parent sits at the world
// origin with no rotation and unit scale (targets are local positions, the slide moves world ones),
// and an orthographic main camera centred on the origin.
class SetUpBackgroundAndWall : public Component {
 public:
  // ---- Computed when the level is created (world units) ----
  float scaleY = 0;  // the thickness scale of all four walls: visible height / the right wall's art length
  bool doneAnimated = false;
  Vec3 rightPos, leftPos, topPos, bottomPos;  // where the walls come to rest; z = 0

  // ---- Set by the level ----
  ObjectRef rightWall, leftWall, topWall, bottomWall;
  ObjectRef topLeftCorner, topRightCorner, botLeftCorner, botrightCorner;
  float slideSpeed = 0.1f;  // world units per second

  // Measures the visible area and lays out every wall and corner at its starting place.
  void SetUpWalls();
  // `side` is "right", "left", "top" or anything else for the bottom; "right" must come first, as it
  // sets scaleY for the others. H and W are the visible height and width.
  void SetUpWall(SceneObject& wall, std::string_view side, float h, float w);
  // `side` is "topRight", "topLeft", "botRight" or anything else for the bottom left.
  void SetUpCorner(SceneObject& corner, std::string_view side, float h, float w);

  static ComponentType Describe();

 protected:
  void OnCreate() override;
  void OnUpdate() override;
};

}  // namespace ink
