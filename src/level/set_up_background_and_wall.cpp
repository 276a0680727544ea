/*
 * Lays the walls and corners out just off screen when the object is created, then slides them in
 * frame by frame. SetUpWalls measures the camera once and passes the same height and width to
 * every placement. SetUpWall stores each wall's resting place in a member, and OnUpdate steers the
 * walls to those members and builds the corners' targets from them. The layout must therefore be
 * complete before the first update, and the right wall must be laid out before the others because
 * they reuse its thickness scale.
 */
#include "level/set_up_background_and_wall.hpp"

#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

namespace {
constexpr float kStartOffset = 0.3f;    // world units outside the final place
constexpr float kCornerZ = -0.1f;       // corners stay in front of the walls
constexpr float kCornerSpeed = 1.415f;  // times slideSpeed: a corner's diagonal path (0.3 * sqrt 2) in time
}  // namespace

// Clearing doneAnimated after the layout lets OnUpdate run the slide from the new starting places.
void SetUpBackgroundAndWall::OnCreate() {
  SetUpWalls();
  doneAnimated = false;
}

void SetUpBackgroundAndWall::SetUpWalls() {
  Engine& engine = GetEngine();
  // A camera whose object comes later in the scene has not registered itself yet.
  const Camera* camera =
      engine.MainCamera() != nullptr ? engine.MainCamera() : engine.FindComponent<Camera>();
  const float h = camera->VisibleHeight();
  const float w = camera->VisibleWidth();

  SetUpWall(*rightWall.Get(), "right", h, w);
  SetUpWall(*leftWall.Get(), "left", h, w);
  SetUpWall(*topWall.Get(), "top", h, w);
  SetUpWall(*bottomWall.Get(), "bot", h, w);

  SetUpCorner(*topRightCorner.Get(), "topRight", h, w);
  SetUpCorner(*topLeftCorner.Get(), "topLeft", h, w);
  SetUpCorner(*botrightCorner.Get(), "botRight", h, w);
  SetUpCorner(*botLeftCorner.Get(), "botLeft", h, w);
}

void SetUpBackgroundAndWall::SetUpWall(SceneObject& wall, std::string_view side, float h, float w) {
  // Resetting the transform makes base zero, so any position or scale the level data gave the wall
  // has no effect on the result. With w = 6 the right wall rests at x = 3 and starts at x = 3.3.
  wall.SetLocalPosition({0, 0, 0});
  wall.SetLocalScale({1, 1, 1});
  const Vec3 base = wall.LocalPosition();
  // The art's own length, whatever the object's scale.
  const float length = wall.Get<SpriteRenderer>()->Size().x;

  Vec3 start;
  Vec3 scale;
  if (side == "right") {
    // One thickness scale serves all four walls, so they stay equally thick when the screen is not
    // square. With h = 10, w = 6 and art 5 long, the side walls get (2, 2) and the top and bottom
    // walls (1.2, 2).
    scaleY = h / length;
    rightPos = {base.x + w / 2, base.y, 0};
    start = {base.x + w / 2 + kStartOffset, base.y, 0};
    scale = {h / length, scaleY, 0};
  } else if (side == "left") {
    leftPos = {base.x - w / 2, base.y, 0};
    start = {base.x - w / 2 - kStartOffset, base.y, 0};
    scale = {h / length, scaleY, 0};
  } else if (side == "top") {
    topPos = {base.x, base.y + h / 2, 0};
    start = {base.x, base.y + h / 2 + kStartOffset, 0};
    scale = {w / length, scaleY, 0};
  } else {
    bottomPos = {base.x, base.y - h / 2, 0};
    start = {base.x, base.y - h / 2 - kStartOffset, 0};
    scale = {w / length, scaleY, 0};
  }
  // The wall begins at its outside place; the resting place lives only in the member set above,
  // where OnUpdate reads it.
  wall.SetLocalScale(scale);
  wall.SetLocalPosition(start);
}

// Corners are only moved, not scaled, and no target is kept for them. The starting offset applies
// to both axes, so with w = 6 and h = 10 the top right corner starts at (3.3, 5.3).
void SetUpBackgroundAndWall::SetUpCorner(SceneObject& corner, std::string_view side, float h, float w) {
  if (side == "topRight") {
    corner.SetPosition({w / 2 + kStartOffset, h / 2 + kStartOffset, kCornerZ});
  } else if (side == "topLeft") {
    corner.SetPosition({-kStartOffset - w / 2, h / 2 + kStartOffset, kCornerZ});
  } else if (side == "botRight") {
    corner.SetPosition({w / 2 + kStartOffset, -kStartOffset - h / 2, kCornerZ});
  } else {
    corner.SetPosition({-kStartOffset - w / 2, -kStartOffset - h / 2, kCornerZ});
  }
}

void SetUpBackgroundAndWall::OnUpdate() {
  // A corner takes x from the side wall and y from the top or bottom wall that meet there, so it
  // ends exactly where their centre lines cross, such as (3, 5) for the top right with w = 6 and h
  // = 10.
  const Vec3 topRightTarget{rightPos.x, topPos.y, kCornerZ};
  const Vec3 botRightTarget{rightPos.x, bottomPos.y, kCornerZ};
  const Vec3 topLeftTarget{leftPos.x, topPos.y, kCornerZ};
  const Vec3 botLeftTarget{leftPos.x, bottomPos.y, kCornerZ};
  // Once the slide is over, this component writes no more positions, so walls or corners moved
  // later by other code stay where they are put.
  if (doneAnimated) {
    return;
  }
  const float dt = GetEngine().DeltaTime();

  // Scaling by the frame time keeps the speed the same at every frame rate. A corner covers about
  // 0.4243 units at 1.415 times the wall speed, which takes slightly less time than a wall's 0.3,
  // so testing the walls alone is enough to end the slide.
  const float cornerStep = slideSpeed * kCornerSpeed * dt;
  const auto slideCorner = [cornerStep](SceneObject& corner, Vec3 target) {
    corner.SetPosition(MoveTowards(corner.Position(), target, cornerStep));
  };
  slideCorner(*topRightCorner.Get(), topRightTarget);
  slideCorner(*botrightCorner.Get(), botRightTarget);
  slideCorner(*topLeftCorner.Get(), topLeftTarget);
  slideCorner(*botLeftCorner.Get(), botLeftTarget);

  // Walls move in the screen plane only and end at z = 0 wherever the data put them.
  const float wallStep = slideSpeed * dt;
  const auto slideWall = [wallStep](SceneObject& wall, Vec3 target) {
    // The depth is left out of the step, so a wall's z cannot use up part of the distance. Setting
    // z to 0 afterwards also lets the comparison with the target, whose z is 0, succeed.
    const Vec2 moved = MoveTowards(wall.Position().xy(), target.xy(), wallStep);
    wall.SetPosition({moved, 0});
    return Vec3::Approx(wall.Position(), target);
  };
  // Every wall moves this frame; the slide is over once all four are in place.
  const bool isRightDone = slideWall(*rightWall.Get(), rightPos);
  const bool isLeftDone = slideWall(*leftWall.Get(), leftPos);
  const bool isTopDone = slideWall(*topWall.Get(), topPos);
  const bool isBottomDone = slideWall(*bottomWall.Get(), bottomPos);
  // The four results are taken before they are combined, because calling slideWall inside this
  // condition would stop at the first unfinished wall and leave the rest standing still for the
  // frame.
  if (isRightDone && isLeftDone && isTopDone && isBottomDone) {
    doneAnimated = true;
  }
}

// Only what the level sets is registered; scaleY, doneAnimated and the resting places are left out
// because the layout computes them.
ComponentType SetUpBackgroundAndWall::Describe() {
  return ComponentType::Of<SetUpBackgroundAndWall>("SetUpBackgroundAndWall")
      .Field("rightWall", &SetUpBackgroundAndWall::rightWall)
      .Field("leftWall", &SetUpBackgroundAndWall::leftWall)
      .Field("topWall", &SetUpBackgroundAndWall::topWall)
      .Field("bottomWall", &SetUpBackgroundAndWall::bottomWall)
      .Field("topLeftCorner", &SetUpBackgroundAndWall::topLeftCorner)
      .Field("topRightCorner", &SetUpBackgroundAndWall::topRightCorner)
      .Field("botLeftCorner", &SetUpBackgroundAndWall::botLeftCorner)
      .Field("botrightCorner", &SetUpBackgroundAndWall::botrightCorner)
      .Field("slideSpeed", &SetUpBackgroundAndWall::slideSpeed, Range{0, 10000});
}

}  // namespace ink
