/*
 * Takes the finale's ball from hidden to exploded. OnCreate hides the sprite and OnStart sets the
 * colours; EnableSprite later shows the ball, OnTriggerExit makes its collider solid, and
 * OnContact hands over to ExplodePlayer, which starts the effects and the fade to the scene that
 * WayBackScene names. Components and references are tested before use, so a missing one skips its
 * step instead of stopping the sequence.
 */
#include "finale/game_over_player.hpp"

#include "core/game_values.hpp"
#include "core/pref_keys.hpp"
#include "finale/way_back.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_events.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"
#include "services/audio_manager.hpp"

namespace ink {

void GameOverPlayer::OnCreate() {
  if (auto* sprite = Object().Get<SpriteRenderer>()) {
    sprite->SetEnabled(false);
  }
}

void GameOverPlayer::OnStart() {
  const Color color =
      GameValues::GetColorFromNumber(GetEngine().Get<PrefStore>().GetInt(pref::kPlayerColor, 0));
  // One colour throughout, with the alpha keys given as value and time: 0 at birth, 1 at 0.2 and 0
  // at the end. A particle that lives 2 s is fully opaque at 0.4 s.
  const Gradient gradient({{color, 0}, {color, 1}}, {{0, 0}, {1, 0.2f}, {0, 1}});
  for (const Ref<ParticleEmitter>& effect : {circleEffect, crazyParticles, trailParticles}) {
    if (ParticleEmitter* emitter = effect.Get()) {
      emitter->colorOverLifetime = gradient;
    }
  }
  SceneObject& ball = Object();
  if (auto* sprite = ball.Get<SpriteRenderer>()) {
    sprite->SetColor(color);
    // The trail copies the sprite's colour, so without a sprite renderer it keeps its own.
    if (auto* trail = ball.Get<TrailRenderer>()) {
      trail->startColor = sprite->GetColor();
      trail->endColor = sprite->GetColor();
    }
  }
}

void GameOverPlayer::OnTriggerExit(const TriggerEvent& event) {
  // Only the ball's own trigger turns solid; a trigger of the scene that the ball leaves changes nothing.
  if (event.own != nullptr && event.own->IsTrigger() && &event.own->Object() == &Object()) {
    event.own->SetTrigger(false);
  }
}

void GameOverPlayer::OnContact(const ContactEvent& /*event*/) {
  ExplodePlayer();
}

void GameOverPlayer::EnableSprite() {
  if (auto* sprite = Object().Get<SpriteRenderer>()) {
    sprite->SetEnabled(true);
  }
}

void GameOverPlayer::ExplodePlayer() {
  SceneObject& ball = Object();
  if (auto* body = ball.Get<Rigidbody2D>()) {
    body->SetVelocity({0, 0});
  }
  if (auto* sprite = ball.Get<SpriteRenderer>()) {
    sprite->SetEnabled(false);
  }
  ActivateExplosion();
  if (SceneFader* fader = sceneFader.Get()) {
    // The target is read from the store at the explosion, not when the finale starts.
    fader->FadeToScene(WayBackScene(GetEngine()));
  }
}

void GameOverPlayer::ActivateExplosion() {
  if (AudioManager* audio = AudioManager::Instance(GetEngine())) {
    audio->Play("EasterEggShockwave");
  }
  // The trail's emitter is left out: the explosion does not touch its emission.
  for (const Ref<ParticleEmitter>& effect : {circleEffect, crazyParticles}) {
    if (ParticleEmitter* emitter = effect.Get()) {
      emitter->SetEmission(true);
    }
  }
}

ComponentType GameOverPlayer::Describe() {
  return ComponentType::Of<GameOverPlayer>("GameOverPlayer")
      .Field("sceneFader", &GameOverPlayer::sceneFader)
      .Field("circleEffect", &GameOverPlayer::circleEffect)
      .Field("crazyParticles", &GameOverPlayer::crazyParticles)
      .Field("trailParticles", &GameOverPlayer::trailParticles);
}

}  // namespace ink
