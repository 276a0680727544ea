#pragma once

#include <optional>
#include <string>

#include "platform/anim/animator.hpp"
#include "platform/base/color.hpp"
#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// The ball's second component ("Player"): what every contact of the ball's body does.
// - It turns the ball toward the contact point, plays "BallBounceAnim" and vibrates for 5 ms when
//   the vibration option is on.
// - It paints: a floor splat under the ball always, and a splat on the obstacle or wall that was
//   hit, both with the same randomly drawn picture.
// - It bursts particles and plays the bounce sound.
// A wall ends the shot: the ball stops and vanishes until the next spawn. An obstacle lets the
// physics bounce the ball on; PlayerHandler holds its speed. A contact of a ball at rest (speed
// exactly 0) does nothing at all.
//
// Splats go under "ColorSplats" (floor and wall splats) or under the obstacle that was hit, so they
// ride on it. Tags: floor splats keep their template's ("FloorColorSplat"), obstacle splats get
// "ColorSplat", wall splats "WallColorSplat". Each contact with a moving or disappearing obstacle also
// leaves a sprite mask of the obstacle's shape where it was, under "SpriteMasksMoving", whose sorting
// range (k, k + 1] holds only that contact's floor splat.
class PlayerCollisionHandler : public Component {
 public:
  // ---- Set at creation (the ball's parts, so that a colour applied before this component's first
  // frame reaches them) and before the first frame (the rest) ----
  Ref<Rigidbody2D> rb;
  Ref<Animator> anim;
  Ref<ParticleEmitter> obstacleParticles;    // child 0 of "ParticleEffects"
  Ref<ParticleEmitter> wallParticles;        // child 2
  Ref<ParticleEmitter> shootParticles;       // child 1
  Ref<SpriteRenderer> circleEdge;            // the outline, child "CircleEdge"
  Ref<SpriteRenderer> playerSpriteRenderer;  // the body, child "PlayerSprite"
  ObjectRef particleEffects;                 // child 3 holds the trail particles (the trail shop swaps it)
  bool hasHit = false;                       // a wall contact was handled less than 0.1 s ago
  int movingObstacleSortingOrder = 20;       // raised by 1 for each contact with a moving obstacle
  bool vibrateIsOn = false;

  // ---- Set by the level ----
  Template wallSplatter;     // wall and obstacle splats: SpriteRenderer and SplatGenerator on the root
  Template floorSplatter;    // floor splats, tagged "FloorColorSplat"; likewise
  Template invisSpriteMask;  // the masks left on moving obstacles: a SpriteMask on the root
  float splatSize = 0.4f;    // world units across a wall or obstacle splat

  // One short burst (emission on, and off again 0.02 s later) of `emitter`, or of the shoot
  // particles when none is given.
  void StartParticleCollision(ParticleEmitter* emitter = nullptr);
  Routine StopParticles(Ref<ParticleEmitter> emitter);
  // hasHit for the next 0.1 s: wall contacts meanwhile are not wall contacts.
  Routine WaitASec();
  // New splats in the ball's colour (wall and obstacle splats 70 % opaque), and the particles in a
  // lighter shade. Splats already made keep their colour.
  void SetParticlesColor(Color color);
  // Flips the "Vibrate" option in the store and in force.
  void ShiftVibrate();

  static ComponentType Describe();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnContact(const ContactEvent& event) override;

 private:
  // A splat template as the game has changed it: templates are immutable data, so the changes made
  // "on the template" live here and go onto each copy as it is made. An unset entry keeps the
  // template's own value.
  struct SplatEdits {
    std::optional<std::string> tag;
    std::optional<Vec3> scale;
    std::optional<int> sortingOrder;  // of the root's sprite renderer
    std::optional<Color> color;       // likewise
  };
  // The same for the mask template: the shape of the obstacle it copies.
  struct MaskEdits {
    std::optional<std::string> sprite;
    std::optional<Vec2> size;  // the sprite's drawn size, local units
    std::optional<Vec3> scale;
  };

  void HitMovingObstacle(const ContactEvent& event, SceneObject& body, int spriteIndex);
  void HitStaticObstacle(SceneObject& body, int spriteIndex);
  void HitWall(SceneObject& wall, int spriteIndex);
  // Sound, tag, particles, unstretched scale and the mask's sorting order for a splat on `body`.
  void PrepareObstacleSplat(SceneObject& body);
  SceneObject& CopySplat(const Template& splatTemplate, const SplatEdits& edits, SceneObject* parent);
  void MakeFloorSplat(int spriteIndex);

  SplatEdits wallEdits_;
  SplatEdits floorEdits_;
  MaskEdits maskEdits_;
  int floorSpriteCount_ = 0;  // the length of the floor template's sprite list
};

}  // namespace ink
