#pragma once

#include "platform/anim/animator.hpp"
#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

class Collider2D;

// One obstacle of a level, on the obstacle's root (a direct child of "Obstacles"). The root also
// carries an Animator and a kinematic Rigidbody2D (the win makes it dynamic); its children are:
//   0       the body: sprite and collider (solid, or a trigger while passable);
//   1       a companion sprite;
//   2       for a moving obstacle, the marker of the far end of its path;
//   "Edge"  the outline, shown only while the "Edges" option is on.
// Switch obstacles' roots are tagged "SwitchableObstacle", and every one of them has an ObstacleManager.
// The manager's `size` is the one size of the obstacle: its creation step gives it to the body and to
// every part drawn over or around it (the companion, "Edge" and a switch's "OffLook"), so a level
// states it once and the parts cannot disagree.
//
// Kinds, by the flags the level sets (spinning and moving combine with any other):
//   plain        solid; plays "HitObstacleAnim" when the ball strikes it;
//   disappear    vanishes at the first strike ("DisappearAnim"; the ball's contact handling switches
//                the body's collider off);
//   weak         starts passable and turns solid ("GoStrongAnim") once the ball has left it while
//                the pointer is up;
//   switch       solid while on, passable while off; a strike on one that is on turns it off and
//                flips every other switch obstacle of the level;
//   spinning     turns about its own position at spinSpeed, from one second after the level starts;
//   moving       travels back and forth between its start and the marker at moveSpeed, from one
//                second after the level starts.
// A strike counts only from the ball ("Player") while it is moving. ResetObstacles, at every new
// attempt, puts kinds back to how the level gave them; position, rotation and travel carry on.
class ObstacleManager : public Component {
 public:
  // ---- Set by the level ----
  bool disappearObject = false;
  bool invisObject = false;  // the weak kind
  bool switchObject = false;
  bool turnedOn = false;  // a switch obstacle's state: true is solid; changed by the switch operations
  bool spinningObject = false;
  // Set: the angle grows (counter-clockwise on the screen); clear: it shrinks.
  bool clockwise = false;
  float spinSpeed = 20;  // degrees per second
  bool movingObject = false;
  float moveSpeed = 1;    // world units per second
  Vec2 size{1.2f, 0.3f};  // length (local x) and thickness (local y) in world units, before the root's scale

  // ---- Kept by the component ----
  Ref<Animator> anim;               // the root's own
  bool hasDisappeared = false;      // a disappearing obstacle has been struck and is gone
  bool hasAppeared = false;         // a weak obstacle has turned solid
  bool currentInvisObject = false;  // a weak obstacle still waiting to turn solid
  bool originalTurnedOn = false;    // turnedOn as the level gave it
  bool isMoving = false;
  bool isSpinning = false;
  Vec3 movePos;            // far end of the path: child 2's world position at the start
  Vec3 startPos;           // near end: the root's world position at the start
  bool goTowards = false;  // travelling toward movePos (else back toward startPos)

  // Shows the "Edge" child when `putOnEdges` is not 0, hides it when 0.
  void ShiftEdge(int putOnEdges);
  bool GetIsGone() const { return hasDisappeared; }
  // Weak and still passable.
  bool GetIsWeak() const { return invisObject && !hasAppeared; }
  bool GetIsDisappearAndNotGone() const { return disappearObject && !hasDisappeared; }
  void SetIsMovingToFalse() { isMoving = false; }
  void SetIsSpinningToFalse() { isSpinning = false; }
  // Back to the starting state of every kind, for a new attempt.
  void ResetObstacles();
  // The win's explosion of a switch obstacle: its body turns solid, and the explosion matches its state.
  void SwitchObstacleExplode();

  // ---- The win, in the Goal's sequence ----
  // The ball entered the open goal: the obstacle stops travelling and its body turns dynamic, to be
  // drawn in with the ball; a weak one still passable turns solid.
  void BeginWin();
  // The shockwave: the obstacle stops turning and stands still, then explodes by its kind, unless it
  // has disappeared (nothing is left to blow up): weak and still passable "ExplosionAppearAnim",
  // disappearing "ExplosionDisappearAnim", switch SwitchObstacleExplode, any other
  // "ExplosionObstacleAnim".
  void Explode();
  // Flips the switch state: on -> off makes the body passable, off -> on solid, each with its animation.
  void Switch();
  // The struck switch obstacle turns itself off.
  void SwitchSelfOff();

  Routine WaitForStartMoving();
  Routine WaitForStartSpinning();

  static ComponentType Describe();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnContact(const ContactEvent& event) override;
  void OnTriggerExit(const TriggerEvent& event) override;

 private:
  Collider2D* BodyCollider() const;   // child 0's
  Collider2D* FirstCollider() const;  // the root's, else the first in its children, depth first
};

}  // namespace ink
