#pragma once

#include "core/scene_fader.hpp"
#include "platform/data/registry.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// The finale's ball. Its object carries a sprite renderer (hidden from the creation step on, so the
// ball starts hidden: the scene format has no enabled flag for a component), a trail renderer, a Rigidbody2D
// and a CircleCollider2D that starts as a trigger. Before the first frame the ball, its trail and its three
// emitters take the colour of "PlayerColor" (absent reads 0); the emitters' particles fade in over the first
// fifth of their life and out again. The conversation pushes it and shows it (EnableSprite). Once a collider
// has left its trigger area the collider turns solid, and from then on every contact explodes the ball: it
// stops and vanishes, "EasterEggShockwave" plays, both explosion effects fire and the game fades back to the
// level named by "LevelReached".
class GameOverPlayer : public Component {
 public:
  // ---- Set by the scene ----
  Ref<SceneFader> sceneFader;
  Ref<ParticleEmitter> circleEffect;    // first explosion effect, not emitting until the explosion
  Ref<ParticleEmitter> crazyParticles;  // second explosion effect, likewise
  Ref<ParticleEmitter> trailParticles;  // coloured like the ball; its emission is left as the scene has it

  // Shows the ball.
  void EnableSprite();
  // Stops and hides the ball, sets off the explosion and fades to the level named by "LevelReached".
  void ExplodePlayer();
  // The explosion's sound and both of its effects.
  void ActivateExplosion();

  static ComponentType Describe();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnTriggerExit(const TriggerEvent& event) override;
  void OnContact(const ContactEvent& event) override;
};

}  // namespace ink
