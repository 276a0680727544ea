#pragma once

#include "platform/anim/animator.hpp"
#include "platform/base/color.hpp"
#include "platform/data/registry.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// One star of a level, a child of "Stars". The ball ("Player") lights it by passing through its
// circle trigger collider: the star plays the star-hit sound, bursts `hitParticles`, plays
// "HitStarAnim", hides its two glow emitters and switches its collider off, so it cannot be entered
// again until ResetStar puts it out (the next spawn of the ball). Colliders of any other tag pass
// through unnoticed.
//
// What the level must give: a CircleCollider2D set as a trigger and an Animator with the states
// "HitStarAnim" and "ResetStarAnim" on the star's object, and the three emitters below.
class Star : public Component {
 public:
  bool isHit = false;      // lit by the ball since the last reset
  Ref<Animator> animator;  // the star's own; taken before the first frame

  // ---- Set by the level ----
  ObjectRef particles1;               // glow shown while unlit: an object with a ParticleEmitter
  ObjectRef particles2;               // second glow, treated like particles1
  Ref<ParticleEmitter> hitParticles;  // the burst when lit

  bool IsHit() const { return isHit; }
  // Puts the star out: "ResetStarAnim", the glow shown again, enterable again.
  void ResetStar();
  // Tints the glow (colour at both ends; alpha 0 rising to 0.8) and the hit burst (alpha 0, 0.4 at
  // 0.62 of the lifetime, 0 at the end) in `color`. The star's own sprite keeps its colour.
  void SetStarColor(Color color);

  // A short burst: the hit emitter's emission on, and off again 0.05 s later.
  void EmitHitParticles();
  // Shows (true) or hides (false) the two glow objects.
  void ActivateParticles(bool isActive);
  Routine StopEmittingParticles();

  static ComponentType Describe();

 protected:
  void OnStart() override;
  void OnTriggerEnter(const TriggerEvent& event) override;
};

}  // namespace ink
