/*
 * Turns each contact of the ball's body into a bounce pose, paint, particles and sound. OnContact
 * picks one of three hit paths from the tags of the struck body and its collider. The paths write
 * their wishes into wallEdits_ and floorEdits_, and CopySplat lays these over a fresh copy of a
 * template. Both structs live on between contacts, so a value stays in force until something
 * overwrites it: the colour from SetParticlesColor lasts that way, while sizes and sorting orders
 * that a hit changes must be set anew for the next one.
 */
#include "play/player_collision_handler.hpp"

#include <algorithm>
#include <cmath>

#include "core/pref_keys.hpp"
#include "core/saved_progress.hpp"
#include "core/tags.hpp"
#include "platform/data/instantiate.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_events.hpp"
#include "platform/render/sprite_mask.hpp"
#include "platform/scene/engine.hpp"
#include "platform/services/vibrator.hpp"
#include "platform/store/pref_store.hpp"
#include "play/ball_colors.hpp"
#include "play/splat_generator.hpp"
#include "services/audio_manager.hpp"

namespace ink {

namespace {
constexpr int kVibrateMilliseconds = 5;
constexpr int kFloorSplatSortingOrder = 11;
constexpr float kWallSplatAlpha = 0.7f;
constexpr float kParticleLighten = 0.1f;
constexpr double kWallHitSeconds = 0.1;
constexpr double kBurstSeconds = 0.02;
// Turns the contact's direction into the ball's rotation. One bit above kRadToDeg (57.295776): the
// rotation the ball shows after a bounce has always been made with this value, and the recorded
// play-throughs of the levels (dumped rotations included) rest on it.
constexpr float kBounceDegreesPerRadian = 57.29578f;

// The emitter of one child of `parent`, by index; empty when either is missing.
Ref<ParticleEmitter> EmitterOfChild(const SceneObject& parent, std::size_t index) {
  const SceneObject* child = parent.Child(index);
  return child != nullptr ? child->GetRef<ParticleEmitter>() : Ref<ParticleEmitter>{};
}
}  // namespace

void PlayerCollisionHandler::OnCreate() {
  // The ball's own parts are taken at creation, not before the first frame: the colour shop applies
  // the chosen colour in its own before-first-frame step, which may come first in the scene.
  SceneObject& ball = Object();
  if (SceneObject* effects = ball.FindChild("ParticleEffects")) {
    particleEffects = effects->Ref();
    // The bursts are told apart by position alone, so reordering the children of "ParticleEffects"
    // would swap the effects without any error.
    obstacleParticles = EmitterOfChild(*effects, 0);
    shootParticles = EmitterOfChild(*effects, 1);
    wallParticles = EmitterOfChild(*effects, 2);
  }
  if (SceneObject* edge = ball.FindChild("CircleEdge")) {
    circleEdge = edge->GetRef<SpriteRenderer>();
  }
  if (SceneObject* sprite = ball.FindChild("PlayerSprite")) {
    playerSpriteRenderer = sprite->GetRef<SpriteRenderer>();
  }
}

void PlayerCollisionHandler::OnStart() {
  SceneObject& ball = Object();
  anim = ball.GetRef<Animator>();
  rb = ball.GetRef<Rigidbody2D>();
  hasHit = false;
  // HitMovingObstacle raises this before use, so the first such contact of a level works with 21.
  movingObstacleSortingOrder = 20;
  vibrateIsOn = GetEngine().Get<PrefStore>().GetInt(pref::kVibrate, 0) != 0;
  // The index drawn from this count also goes to the obstacle splat's generator, so the picture
  // lists of both splat templates have to line up.
  floorSpriteCount_ = SplatGenerator::SpriteCountOf(floorSplatter);
}

void PlayerCollisionHandler::OnContact(const ContactEvent& event) {
  Rigidbody2D* body = rb.Get();
  // HitWall writes exactly {0, 0}, so an exact comparison is enough to recognise a ball it has
  // stopped.
  if (body == nullptr || body->Velocity() == Vec2{0, 0}) {
    return;  // a ball at rest, or one that an earlier contact of this step stopped, leaves no trace
  }
  SceneObject& ball = Object();
  const Vec3 position = ball.Position();
  // The angle runs from the ball's centre to the contact point: a contact straight to the right
  // gives 0, one straight above gives about 90 degrees.
  ball.SetRotation(std::atan2(event.point.y - position.y, event.point.x - position.x) *
                   kBounceDegreesPerRadian);
  if (Animator* animator = anim.Get()) {
    animator->Play("BallBounceAnim");
  }
  if (vibrateIsOn) {
    Vibrate(GetEngine(), kVibrateMilliseconds);
  }
  // One picture for both splats of this contact.
  const int spriteIndex = GetEngine().GetRandom().Range(0, floorSpriteCount_);
  // The contact before may have raised the floor order (HitMovingObstacle) and divided the scale
  // (PrepareObstacleSplat), so both start afresh here. Without that, two hits on an obstacle of
  // scale 2 would give 0.4 / 2 = 0.2 and then 0.2 / 2 = 0.1.
  floorEdits_.sortingOrder = kFloorSplatSortingOrder;
  wallEdits_.scale = Vec3{splatSize, splatSize, splatSize};

  SceneObject& colliderObject = event.collider->Object();
  // A collider may sit on a child of the object that holds the body; the body's owner is then the
  // one that counts as hit. A collider without a body stands for itself.
  SceneObject& hitObject = event.otherBody != nullptr ? event.otherBody->Object() : colliderObject;
  const std::string& bodyTag = hitObject.Tag();
  const std::string& colliderTag = colliderObject.Tag();
  // The body's tag is asked first, so a moving obstacle takes this path even if its collider is
  // tagged as a plain obstacle. A wall contact refused by hasHit has still turned the ball, played
  // the animation and vibrated; it only leaves no paint.
  if (bodyTag == tag::kMovingObstacle || bodyTag == tag::kDisappearObstacle) {
    HitMovingObstacle(event, hitObject, spriteIndex);
  } else if (colliderTag == tag::kObstacle || bodyTag == tag::kSwitchableObstacle) {
    HitStaticObstacle(hitObject, spriteIndex);
  } else if (colliderTag == tag::kWall && !hasHit) {
    HitWall(hitObject, spriteIndex);
  }
}

// Must run before CopySplat, which reads the wallEdits_ filled in here.
void PlayerCollisionHandler::PrepareObstacleSplat(SceneObject& body) {
  if (AudioManager* audio = AudioManager::Instance(GetEngine())) {
    audio->PlayRndPitch("Bounce");
  }
  wallEdits_.tag = std::string(tag::kColorSplat);
  StartParticleCollision(obstacleParticles.Get());
  // The copy becomes a child of `body`: dividing by the body's own scale keeps it splatSize across.
  const Vec3 bodyScale = body.LocalScale();
  // OnContact has set the scale for this same contact, so the optional holds a value.
  const Vec3 scale = *wallEdits_.scale;
  // A body scaled (2, 0.5) gets a splat of local scale (0.2, 0.8) when splatSize is 0.4, which the
  // body stretches back to 0.4 both ways. Only the body's own local scale is undone, not that of
  // its parents.
  wallEdits_.scale = Vec3{scale.x / bodyScale.x, scale.y / bodyScale.y, scale.z};
  if (const SpriteMask* mask = body.GetInChildren<SpriteMask>()) {
    wallEdits_.sortingOrder = mask->frontSortingOrder;
  }
}

void PlayerCollisionHandler::HitMovingObstacle(const ContactEvent& event, SceneObject& body,
                                               int spriteIndex) {
  // A disappearing obstacle is struck once: its body stops colliding at once.
  if (body.CompareTag(tag::kDisappearObstacle)) {
    if (SceneObject* child = body.Child(0)) {
      if (auto* collider = child->Get<Collider2D>()) {
        collider->SetEnabled(false);
      }
    }
  }
  PrepareObstacleSplat(body);
  SceneObject& splat = CopySplat(wallSplatter, wallEdits_, &body);
  if (auto* generator = splat.Get<SplatGenerator>()) {
    generator->SetUpSprite(spriteIndex);
  }

  // Each contact gets its own layer: the first has k = 21, a mask over (21, 22] and a floor splat
  // at 22; the next has k = 22, a mask over (22, 23] and a splat at 23. A mask thus never touches
  // the floor splat of another contact.
  const int k = ++movingObstacleSortingOrder;
  SceneObject& shape = event.collider->Object();
  if (const auto* sprite = shape.Get<SpriteRenderer>()) {
    maskEdits_.sprite = sprite->Sprite();
    maskEdits_.size = sprite->Size();
  }
  maskEdits_.scale = shape.LocalScale();
  if (invisSpriteMask) {
    // The mask takes the shape's present place and is not made a child of the obstacle, so it
    // stays behind when the obstacle moves on. PlayerHandler::RespawnPlayer clears these masks.
    SceneObject& mask = Instantiate(GetEngine(), invisSpriteMask, shape.Position(), shape.Rotation(),
                                    GetEngine().Find("SpriteMasksMoving"));
    mask.SetLocalScale(*maskEdits_.scale);
    if (auto* copy = mask.Get<SpriteMask>()) {
      copy->sprite = maskEdits_.sprite.value_or(copy->sprite);
      copy->size = maskEdits_.size.value_or(copy->size);
      copy->frontSortingOrder = k + 1;
      copy->backSortingOrder = k;
    }
  }
  // Replaces the fixed order from OnContact, and must do so before MakeFloorSplat, or the splat
  // would fall outside its mask's range.
  floorEdits_.sortingOrder = k + 1;
  MakeFloorSplat(spriteIndex);
}

void PlayerCollisionHandler::HitStaticObstacle(SceneObject& body, int spriteIndex) {
  PrepareObstacleSplat(body);
  SceneObject& splat = CopySplat(wallSplatter, wallEdits_, &body);
  const Vec3 local = splat.LocalPosition();
  // The copy was made at the ball's position, depth included; this drops the depth and keeps the
  // splat in the obstacle's own plane.
  splat.SetLocalPosition({local.x, local.y, 0});
  if (auto* generator = splat.Get<SplatGenerator>()) {
    generator->SetUpSprite(spriteIndex);
  }
  MakeFloorSplat(spriteIndex);
}

void PlayerCollisionHandler::HitWall(SceneObject& wall, int spriteIndex) {
  WaitASec();
  if (AudioManager* audio = AudioManager::Instance(GetEngine())) {
    audio->Play("Bounce");
  }
  wallEdits_.tag = std::string(tag::kWallColorSplat);
  StartParticleCollision(wallParticles.Get());
  if (const auto* mask = wall.Get<SpriteMask>()) {
    wallEdits_.sortingOrder = mask->frontSortingOrder;
  }
  // The wall splat keeps the template's picture, at splatSize whatever the wall's scale.
  CopySplat(wallSplatter, wallEdits_, GetEngine().Find("ColorSplats"));
  MakeFloorSplat(spriteIndex);
  // The shot is over: the ball rests, hidden, until the next spawn.
  if (Rigidbody2D* body = rb.Get()) {
    // A velocity of exactly zero is also what makes OnContact ignore further contacts until the
    // next shot.
    body->SetVelocity({0, 0});
  }
  // RespawnPlayer switches both renderers on again.
  if (SpriteRenderer* sprite = playerSpriteRenderer.Get()) {
    sprite->SetEnabled(false);
  }
  if (SpriteRenderer* edge = circleEdge.Get()) {
    edge->SetEnabled(false);
  }
}

SceneObject& PlayerCollisionHandler::CopySplat(const Template& splatTemplate, const SplatEdits& edits,
                                               SceneObject* parent) {
  SceneObject& splat = Instantiate(GetEngine(), splatTemplate, Object().Position(), 0, parent);
  if (edits.tag) {
    // The tag decides how long a splat lives: RespawnPlayer looks up obstacle and floor splats by
    // tag to remove them, and leaves wall splats in place.
    splat.SetTag(*edits.tag);
  }
  if (edits.scale) {
    splat.SetLocalScale(*edits.scale);
  }
  if (auto* sprite = splat.Get<SpriteRenderer>()) {
    sprite->SetSortingOrder(edits.sortingOrder.value_or(sprite->SortingOrder()));
    sprite->SetColor(edits.color.value_or(sprite->GetColor()));
  }
  return splat;
}

// No code here gives floorEdits_ a tag or a scale, so floor splats keep the template's, and
// RespawnPlayer finds them by that tag.
void PlayerCollisionHandler::MakeFloorSplat(int spriteIndex) {
  SceneObject& splat = CopySplat(floorSplatter, floorEdits_, GetEngine().Find("ColorSplats"));
  if (auto* generator = splat.Get<SplatGenerator>()) {
    generator->SetUpSprite(spriteIndex);
  }
}

void PlayerCollisionHandler::StartParticleCollision(ParticleEmitter* emitter) {
  if (emitter == nullptr) {
    emitter = shootParticles.Get();
  }
  if (emitter == nullptr) {
    return;
  }
  emitter->SetEmission(true);
  // The routine gets a Ref, not the bare pointer, so that an emitter destroyed during the wait is
  // noticed instead of used.
  StopParticles(Ref<ParticleEmitter>(emitter->Object().Ref(), emitter));
}

Routine PlayerCollisionHandler::StopParticles(Ref<ParticleEmitter> emitter) {
  co_await Wait(kBurstSeconds);
  if (ParticleEmitter* e = emitter.Get()) {
    e->SetEmission(false);
  }
}

Routine PlayerCollisionHandler::WaitASec() {
  hasHit = true;
  co_await Wait(kWallHitSeconds);
  hasHit = false;
}

void PlayerCollisionHandler::SetParticlesColor(Color color) {
  wallEdits_.color = Color{color.r, color.g, color.b, kWallSplatAlpha};
  floorEdits_.color = color;
  // A channel of 0.3 becomes 0.4, and one of 0.95 stops at 1.
  const auto lighten = [](float channel) { return std::clamp(channel + kParticleLighten, 0.0f, 1.0f); };
  const Color light{lighten(color.r), lighten(color.g), lighten(color.b), color.a};
  if (SceneObject* effects = particleEffects.Get()) {
    if (SceneObject* trail = effects->Child(3)) {
      if (auto* emitter = trail->Get<ParticleEmitter>()) {
        SetTrailColor(*emitter, light);
      }
    }
  }
  for (const Ref<ParticleEmitter>& burst : {obstacleParticles, wallParticles, shootParticles}) {
    if (ParticleEmitter* emitter = burst.Get()) {
      // The colour stays the same throughout; the opacity climbs from 0 to full at a fifth of the
      // particle's life and is back at 0 at its end.
      emitter->colorOverLifetime.SetKeys({{light, 0}, {light, 1}}, {{0, 0}, {1, 0.2f}, {0, 1}});
    }
  }
}

void PlayerCollisionHandler::ShiftVibrate() {
  // OnStart reads the option just once, so the field has to change along with the store for the
  // switch to count in the running level.
  vibrateIsOn = ToggleOption(GetEngine().Get<PrefStore>(), pref::kVibrate) != 0;
}

ComponentType PlayerCollisionHandler::Describe() {
  return ComponentType::Of<PlayerCollisionHandler>("PlayerCollisionHandler")
      .Field("wallSplatter", &PlayerCollisionHandler::wallSplatter)
      .Field("floorSplatter", &PlayerCollisionHandler::floorSplatter)
      .Field("invisSpriteMask", &PlayerCollisionHandler::invisSpriteMask)
      .Field("splatSize", &PlayerCollisionHandler::splatSize, Range{0, 10000})
      .Handler("ShiftVibrate", &PlayerCollisionHandler::ShiftVibrate);
}

}  // namespace ink
