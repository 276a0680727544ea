/*
 * Moves a star between unlit and lit. Contact with the ball starts the sound, burst and animation,
 * hides the glow and disables the collider; ResetStar undoes the lasting part of that. The flag,
 * the glow objects and the collider change together in both places and must stay in step, because
 * the flag alone tells other code whether the star is lit.
 */
#include "play/star.hpp"

#include "core/tags.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_events.hpp"
#include "platform/scene/engine.hpp"
#include "services/audio_manager.hpp"

namespace ink {

namespace {
constexpr float kHitBurstSeconds = 0.05f;
constexpr float kGlowEndAlpha = 0.8f;
constexpr float kHitPeakAlpha = 0.4f;
constexpr float kHitPeakTime = 0.62f;

// Both colour keys hold the same colour, so over a particle's life only the alpha varies.
void SetGradient(ParticleEmitter& emitter, Color color, std::vector<GradientAlphaKey> alphaKeys) {
  emitter.colorOverLifetime.SetKeys({{.color = color, .time = 0}, {.color = color, .time = 1}},
                                    std::move(alphaKeys));
}

// The glow is held as an object, so its emitter is looked up here; a missing object or emitter is
// skipped.
void SetGlowGradient(const ObjectRef& glow, Color color) {
  if (SceneObject* object = glow.Get()) {
    if (auto* emitter = object->Get<ParticleEmitter>()) {
      SetGradient(*emitter, color, {{.alpha = 0, .time = 0}, {.alpha = kGlowEndAlpha, .time = 1}});
    }
  }
}

void SetCollider(SceneObject& star, bool isEnabled) {
  if (auto* collider = star.Get<CircleCollider2D>()) {
    collider->SetEnabled(isEnabled);
  }
}
}  // namespace

void Star::OnStart() {
  animator = Object().GetRef<Animator>();
  isHit = false;
}

void Star::OnTriggerEnter(const TriggerEvent& event) {
  if (!event.other->Object().CompareTag(tag::kPlayer)) {
    return;
  }
  if (AudioManager* audio = AudioManager::Instance(GetEngine())) {
    audio->PlayStarHit();
  }
  EmitHitParticles();
  if (Animator* a = animator.Get()) {
    a->Play("HitStarAnim");
  }
  ActivateParticles(false);
  isHit = true;
  // With the collider off, a ball that stays or comes back cannot trigger the star a second time
  // before the reset.
  SetCollider(Object(), false);
}

void Star::ResetStar() {
  if (Animator* a = animator.Get()) {
    a->Play("ResetStarAnim");
  }
  ActivateParticles(true);
  isHit = false;
  SetCollider(Object(), true);
}

// Replaces whole gradients, alpha keys included, so repeated calls give the same result and do not
// build on the previous tint.
void Star::SetStarColor(Color color) {
  SetGlowGradient(particles1, color);
  SetGlowGradient(particles2, color);
  if (ParticleEmitter* hit = hitParticles.Get()) {
    SetGradient(
        *hit, color,
        {{.alpha = 0, .time = 0}, {.alpha = kHitPeakAlpha, .time = kHitPeakTime}, {.alpha = 0, .time = 1}});
  }
}

void Star::EmitHitParticles() {
  if (ParticleEmitter* hit = hitParticles.Get()) {
    hit->SetEmission(true);
  }
  StopEmittingParticles();
}

Routine Star::StopEmittingParticles() {
  co_await Wait(kHitBurstSeconds);
  // The reference is resolved again after the wait, so an emitter that went away in the meantime
  // is skipped.
  if (ParticleEmitter* hit = hitParticles.Get()) {
    hit->SetEmission(false);
  }
}

void Star::ActivateParticles(bool isActive) {
  for (const ObjectRef& glow : {particles1, particles2}) {
    if (SceneObject* object = glow.Get()) {
      object->SetActive(isActive);
    }
  }
}

ComponentType Star::Describe() {
  return ComponentType::Of<Star>("Star")
      .Field("particles1", &Star::particles1)
      .Field("particles2", &Star::particles2)
      .Field("hitParticles", &Star::hitParticles);
}

}  // namespace ink
