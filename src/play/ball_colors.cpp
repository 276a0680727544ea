/*
 * Spreads one colour through the running level: named objects get it through their components'
 * setters, and painted splats are found by tag in a walk over the scene. Nothing is remembered
 * between calls, so a new colour simply needs another call.
 */
#include "play/ball_colors.hpp"

#include "core/tags.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/engine.hpp"
#include "play/goal.hpp"
#include "play/player_collision_handler.hpp"
#include "play/player_handler.hpp"
#include "play/stars.hpp"

namespace ink {

namespace {

// Null covers both a missing object and a missing component, so callers need a single test.
template <class T>
T* ComponentOn(const Engine& engine, std::string_view name) {
  SceneObject* object = engine.Find(name);
  return object != nullptr ? object->Get<T>() : nullptr;
}

bool IsSplat(const SceneObject& object) {
  return object.CompareTag(tag::kFloorColorSplat) || object.CompareTag(tag::kWallColorSplat) ||
         object.CompareTag(tag::kColorSplat);
}

}  // namespace

void SetTrailColor(ParticleEmitter& trail, Color color) {
  // Each key is a value followed by its time, so {0.5f, 1} means opacity 0.5 at the end of life.
  trail.colorOverLifetime.SetKeys({{color, 0}, {color, 1}}, {{1, 0}, {0.5f, 1}});
}

void ApplyBallColorToLevel(Engine& engine, Color color) {
  if (auto* goal = ComponentOn<Goal>(engine, "Goal")) {
    goal->SetGoalColor(color);
  }
  if (auto* stars = ComponentOn<Stars>(engine, "Stars")) {
    stars->SetColorToStars(color);
  }
  if (auto* player = ComponentOn<PlayerHandler>(engine, "Player")) {
    player->SetPlayerColor(color);
  }
  // Looked up separately from PlayerHandler, so either component is coloured even when the other
  // is absent.
  if (auto* contacts = ComponentOn<PlayerCollisionHandler>(engine, "Player")) {
    contacts->SetParticlesColor(color);
  }
  RepaintSplats(engine, color);
}

void RepaintSplats(Engine& engine, Color color) {
  // Each splat gets the same colour, so one walk does what a walk per tag would.
  engine.Visit([color](SceneObject& object) {
    if (IsSplat(object)) {
      if (auto* sprite = object.Get<SpriteRenderer>()) {
        sprite->SetColor(color);
      }
    }
    return true;
  });
}

}  // namespace ink
