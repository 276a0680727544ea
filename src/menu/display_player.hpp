#pragma once

#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// The menu's display ball, filmed by the display camera on the player screen. Its object (the rig)
// carries a kinematic Rigidbody2D that moves only by the velocity given here; `displayPlayer` (the
// ball the shops dress, a direct child of the rig holding the ball's trail) and `displayCamera` (the
// eye of the player screen's CameraView) are its children. Positions are local (x, y, depth) and
// every move keeps the object's local y. World units, seconds.
//
// Showing: the rig drifts sideways at `vel` (so the trail streams behind the ball) and the ball comes
// in from x -25.5 to x 0 at 15 units/s (1.7 s). Leaving: the drift stops at once and the camera darts
// to x 20 at 600 units/s; once it is there the ball is parked back at x -25.5. Running sequences are
// never stopped: a ball still coming in when the camera leaves goes on moving after it is parked, and
// two showings in a row move it twice as fast.
//
// The particle emitters under the rig (the ball's trails) emit only from StartDisplayPlayer until the
// ball is parked again: a hidden rig draws nothing from the game's random numbers, so a level plays
// (sound pitches, splats) the same with the menu as without it.
class DisplayPlayer : public Component {
 public:
  static constexpr float kCameraShownX = -9.3f;
  static constexpr float kCameraAwayX = 20;
  static constexpr float kCameraDepth = -5;
  static constexpr float kBallParkedX = -25.5f;
  static constexpr float kBallShownX = 0;
  static constexpr float kBallSpeed = 15;     // units per second, coming in
  static constexpr float kCameraSpeed = 600;  // units per second, going away

  float vel = 1;  // the rig's sideways speed while shown, world units per second
  ObjectRef displayPlayer;
  ObjectRef displayCamera;

  // The player screen is being shown (GoToPlayer of MenuHandler).
  void StartDisplayPlayer();
  // The menu goes back to its middle screen (GoToMenu of MenuHandler).
  void TakeThePlayerAway();
  Routine BringForwardThePlayer();
  Routine MoveCameraAwayFromPlayer();

  static ComponentType Describe();

 protected:
  void OnUpdate() override;

 private:
  void SetRigVelocity(Vec2 velocity);
  // Switches the emission of every particle emitter under the rig.
  void SetTrailEmission(SceneObject& object, bool isOn);

  bool isShown_ = false;  // from StartDisplayPlayer until the ball is parked
};

}  // namespace ink
