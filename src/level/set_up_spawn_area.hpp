#pragma once

#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// The spawn area (tagged "SpawnArea"): the region where a press places the ball. It starts at the
// level's own size and can be enlarged once to the whole field inside the walls, at once
// (ResizeSpawnArea) or with a shrink-and-grow animation (SetFullScreen, or the Space key).
//
// The area's size is the drawn size of its SpriteRenderer, in the object's local units, which are
// world units at the unit scale the area is given. The BoxCollider2D beside it follows that size:
// this component makes the collider's size equal to the drawn size when it is created and sets both
// together whenever it resizes, so the collider the ball's press query finds is always the area the
// player sees. The level therefore sets only the sprite's size.
//
// What the level must give on the same object: the SpriteRenderer, the BoxCollider2D (centred, no
// offset) and an Animator with the states "SpawnAreaShrinkAnim" and "SpawnAreaGrowAnim"; and, for
// the whole-field size, the objects "LeftWall" and "TopWall", each with a SpriteRenderer.
class SetUpSpawnArea : public Component {
 public:
  // Starts AnimateArea: the bound entry of the whole-field spawn-area hint.
  void SetFullScreen();
  // Shrinks, waits 0.25 s, resizes to the whole field, grows. Each start is a run of its own, so
  // overlapping runs each play both animations and resize.
  Routine AnimateArea();
  // At once: centred on the origin at z = 0.1, as large as the visible area less one wall's
  // thickness across ("LeftWall") and one down ("TopWall"). The walls sit centred on the screen
  // edges, so this is exactly the field inside them.
  void ResizeSpawnArea();

  static ComponentType Describe();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  // Sets the drawn size and the collider's size together (world units at unit scale).
  void SetSize(Vec2 size);
};

}  // namespace ink
