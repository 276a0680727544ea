#pragma once

#include <array>
#include <vector>

#include "platform/anim/animator.hpp"
#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/component.hpp"

namespace ink {

class PlayerCollisionHandler;
class SetUpEnvironment;
class Stars;

// One window of the aim's snapping: an aim angle from `low` to `high` degrees, both inclusive, shows
// as `snapped`, and the drag's end moves so that the drag lies exactly along the snapped line.
struct AimSnapWindow {
  // Where the drag's end goes, with d = end - start. Each line holds two opposite directions, so the
  // reversed aim (the drag pointing away from the shown angle) keeps to the same line.
  enum class Move {
    Horizontal,    // (end.x, start.y)
    Vertical,      // (start.x, end.y)
    Diagonal,      // start + (d.y, d.y): the 45 / -135 degree line, keeping the drag's vertical part
    AntiDiagonal,  // start + (-d.y, d.y): the 135 / -45 degree line, likewise
  };

  float low = 0, high = 0;  // degrees
  float snapped = 0;        // degrees
  Move move = Move::Horizontal;

  bool Holds(float angle) const { return angle >= low && angle <= high; }
  Vec2 MovedEnd(Vec2 start, Vec2 end) const;

  // The windows in the order they are tried. Angles run over [-180, 180], so the aim to the left has
  // a window at either end; both snap to 180. The level solver keeps its search out of them.
  static const std::array<AimSnapWindow, 9> kAll;
  // The first window holding `angle`, or null outside them all.
  static const AimSnapWindow* Find(float angle);
};

// The ball ("Player", tagged "Player"): turns the primary pointer into the three acts of play.
// - A press inside the spawn area places the ball there and restarts the attempt.
// - A drag shows the aim dots and the angle readout; an aim within 2.5 degrees of a multiple of 45
//   snaps to it, until it has stayed snapped for 1.5 s of holding; snapping returns once the aim
//   has moved more than 30 degrees away from where it was switched off (windows: AimSnapWindow).
// - The release pushes the ball along the aim; from then on the ball flies at exactly
//   playerSpeed / 50 world units per second. A press cancelled by the system ends the aim unshot.
// Angles are degrees in (-180, 180], counter-clockwise from +x; a snapped aim to the left is +180.
class PlayerHandler : public Component {
 public:
  // ---- Set in the creation or first-frame step ----
  Ref<Rigidbody2D> rb;
  std::vector<ObjectRef> aimTrail;           // the aim dots, in child order of "AimOfBoxes"
  ObjectRef aimContainer;                    // "AimOfBoxes"
  Ref<SpriteRenderer> circleEdge;            // the outline, child "CircleEdge"; at creation
  Ref<SpriteRenderer> playerSpriteRenderer;  // the body, child "PlayerSprite"; at creation
  Ref<Animator> animator;
  Ref<PlayerCollisionHandler> collisionHandler;

  // ---- Aim state (world units, degrees, seconds) ----
  Vec2 pos1;        // where the aim started: the press point, also the spawn point
  Vec2 pos2;        // the pointer's world point, after snapping
  Vec2 dir;         // the shot vector
  float angle = 0;  // the shown aim angle
  bool canShoot = false;
  bool reverseAimIsOn = false;
  Vec3 currentMousePos;  // screen pixels last used for aiming
  bool isCurrentlyAiming = false;
  float currentAngle = 0;  // the angle at which snapping was last switched off
  bool angleIsLocked = false;
  float angleLockTime = 0;
  bool lockAngles = true;

  // ---- Set by the level ----
  ObjectRef angleCanvas;  // the readout; its child 0 holds the text
  Template noSpawnCrossTemplate;
  Ref<Stars> stars;                 // the level's stars, put out at every spawn
  Ref<SetUpEnvironment> obstacles;  // holds the level's obstacle list, reset at every spawn
  float playerSpeed = 200;          // shot force; the held speed is playerSpeed / 50
  bool isTutorialLevel = false;
  Ref<Animator> handTutorialAnimator;

  void RespawnPlayer(Vec3 position);
  void SetCantShoot();
  void SetPlayerColor(Color color);
  void SwitchReverseAim();

  bool CanSpawnHere(Vec2 worldPosition) const;
  bool PressedCanvas(Vec2 worldPosition) const;
  void ActivateAimAndAngle(bool activate);
  void ShowAndEditAngle();
  void StickAngleTo45Degrees();
  void UpdateAim();
  Routine WaitingToSpawnObstacles();

  // Rounds to the nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
  static int RoundHalfToEven(float value);

  static ComponentType Describe();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;

 private:
  void Press();
  void Hold();
  void Release();
  // The system took the pointer away mid-press: the aim ends as at a release, but nothing is shot.
  void CancelAim();
  void HoldSpeed();
  void Shoot();
  void ResetRotation();
  Vec2 ScreenToWorld(Vec2 pixels) const;
  std::string_view TagAt(Vec2 worldPosition) const;

  // Crosses copied from the template take this colour; none set keeps the template's own.
  Color crossColor{};
  bool hasCrossColor = false;
};

}  // namespace ink
