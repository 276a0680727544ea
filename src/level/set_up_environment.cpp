/*
 * Prepares the obstacles and the bought hints once, at start. OnStart applies the hints, records
 * all children of its own object, then hands each one with its list index to SetUpObstacle. That
 * index fixes the sorting range of the body's mask, so the child order must not change between
 * listing and masking.
 */
#include "level/set_up_environment.hpp"

#include "core/pref_keys.hpp"
#include "core/saved_progress.hpp"
#include "core/tags.hpp"
#include "level/set_up_spawn_area.hpp"
#include "platform/data/instantiate.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/sprite_mask.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"

namespace ink {

namespace {
constexpr int kBodyMaskBackOrder = 1000;    // obstacle i's body mask: (1000 + i, 1001 + i]
constexpr int kStaticMaskBackOrder = 10;    // the static obstacles' copies: (10, 11], the floor splats' range
constexpr float kCompanionMargin = 0.005f;  // world units the companion outgrows the body by
}  // namespace

void SetUpEnvironment::OnStart() {
  SetUpActiveHints();
  obstacles.clear();
  SceneObject& container = Object();
  for (std::size_t i = 0; i < container.ChildCount(); ++i) {
    obstacles.push_back(container.Child(i)->Ref());
  }
  // The list is finished before any obstacle is touched, so the objects created during set-up
  // cannot shift an index.
  for (std::size_t i = 0; i < obstacles.size(); ++i) {
    SetUpObstacle(*obstacles[i].Get(), static_cast<int>(i));
  }
}

void SetUpEnvironment::SetUpActiveHints() {
  Engine& engine = GetEngine();
  const PrefStore& store = engine.Get<PrefStore>();
  // The hint flags are read under fixed keys, so without this test a hint bought for the furthest
  // level would also show up when an earlier level is replayed.
  if (!IsFurthestLevel(engine)) {
    return;
  }
  if (store.GetInt(pref::kPositionHint, 0) == 1) {
    if (SceneObject* marker = hintPos.Get()) {
      marker->SetActive(true);
    }
  }
  if (store.GetInt(pref::kSpawnAreaHint, 0) == 1) {
    // The same spawn area that the hint window enlarges, under the one name it has in every level.
    if (SceneObject* area = engine.Find("SpawnArea")) {
      if (auto* setUp = area->Get<SetUpSpawnArea>()) {
        // The resize subtracts the walls' thickness, so the walls must already have their final
        // scale here.
        setUp->ResizeSpawnArea();
      }
    }
  }
}

void SetUpEnvironment::SetUpObstacle(SceneObject& obstacle, int index) {
  // An obstacle without a body gets no masks, but it stays in the list and keeps its index, so the
  // ranges of the others do not move.
  SceneObject* body = obstacle.Child(0);
  if (body == nullptr) {
    return;
  }
  const auto* bodySprite = body->Get<SpriteRenderer>();
  auto& bodyMask = body->Add<SpriteMask>();
  if (bodySprite != nullptr) {
    bodyMask.sprite = bodySprite->Sprite();
    bodyMask.size = bodySprite->Size();
  }
  bodyMask.isCustomRange = true;
  // The lower bound is exclusive, so neighbouring ranges touch without overlapping: obstacle 3
  // gets (1003, 1004] and only order 1004 falls inside it.
  bodyMask.backSortingOrder = kBodyMaskBackOrder + index;
  bodyMask.frontSortingOrder = kBodyMaskBackOrder + index + 1;

  // A moving or disappearing obstacle leaves a mask where the ball met it instead (PlayerCollisionHandler).
  if (!obstacle.CompareTag(tag::kMovingObstacle) && !obstacle.CompareTag(tag::kDisappearObstacle) &&
      invisSpriteMask) {
    // The copy takes its place and turn from the obstacle's root but its scale from the body, so
    // it expects the body to sit unshifted and unturned in the root.
    SceneObject& copy = Instantiate(GetEngine(), invisSpriteMask, obstacle.Position(), obstacle.Rotation(),
                                    GetEngine().Find("SpriteMasks"));
    copy.SetLocalScale(body->LocalScale());
    if (auto* mask = copy.Get<SpriteMask>()) {
      if (bodySprite != nullptr) {
        mask->sprite = bodySprite->Sprite();
        mask->size = bodySprite->Size();
      }
      mask->backSortingOrder = kStaticMaskBackOrder;
      mask->frontSortingOrder = kStaticMaskBackOrder + 1;
    }
  }

  if (SceneObject* companion = obstacle.Child(1)) {
    const Vec3 bodyScale = body->LocalScale();
    // The margin is added to the scale, not multiplied: a body scaled (2, 0.5) gives a companion
    // scaled (2.005, 0.505).
    companion->SetLocalScale({bodyScale.x + kCompanionMargin, bodyScale.y + kCompanionMargin, 0});
    if (dynamic_cast<const PolygonCollider2D*>(body->Get<Collider2D>()) != nullptr) {
      // This adds to the current position, unlike the scale above, which is overwritten, so a
      // second run would shift the companion again. A body without a collider counts as not a
      // polygon and causes no shift.
      companion->SetLocalPosition(companion->LocalPosition() + Vec3{kCompanionMargin, -kCompanionMargin, 0});
    }
  }
}

ComponentType SetUpEnvironment::Describe() {
  return ComponentType::Of<SetUpEnvironment>("SetUpEnvironment")
      .Field("invisSpriteMask", &SetUpEnvironment::invisSpriteMask)
      .Field("hintPos", &SetUpEnvironment::hintPos);
}

}  // namespace ink
