#include "level/obstacle_manager.hpp"

#include "core/pref_keys.hpp"
#include "core/tags.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_events.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"

namespace ink {

namespace {
constexpr double kStartDelaySeconds = 1;  // obstacles keep still while the level appears
constexpr std::size_t kPathEndChild = 2;
}  // namespace

void ObstacleManager::OnCreate() {
  const SceneObject& root = Object();
  const Vec3 scale{size.x, size.y, 1};
  // The body (child 0), the companion (child 1, which SetUpEnvironment then enlarges a hair beyond the
  // body), the edge and a switch's look while off.
  for (SceneObject* part :
       {root.Child(0), root.Child(1), root.FindChild("Edge"), root.FindChild("OffLook")}) {
    if (part != nullptr) {
      part->SetLocalScale(scale);
    }
  }
}

void ObstacleManager::OnStart() {
  hasDisappeared = false;
  hasAppeared = false;
  originalTurnedOn = turnedOn;
  currentInvisObject = invisObject;
  anim = Object().GetRef<Animator>();

  ShiftEdge(GetEngine().Get<PrefStore>().GetInt(pref::kEdges, 0));

  if (movingObject) {
    goTowards = true;
    isMoving = false;
    movePos = Object().Child(kPathEndChild)->Position();
    startPos = Object().Position();
    WaitForStartMoving();
  }
  if (spinningObject) {
    isSpinning = false;
    WaitForStartSpinning();
  }
}

Routine ObstacleManager::WaitForStartMoving() {
  co_await Wait(kStartDelaySeconds);
  isMoving = movingObject;
}

Routine ObstacleManager::WaitForStartSpinning() {
  co_await Wait(kStartDelaySeconds);
  isSpinning = spinningObject;
}

void ObstacleManager::OnUpdate() {
  SceneObject& root = Object();
  // The body is kinematic: it follows these moves by velocity, so the ball bounces off a moving
  // obstacle as off a moving wall. It moves by the time the physics steps: in a stalled frame, whose
  // excess the physics drops, a move by the whole frame time would be covered in the few steps run,
  // far faster than its speed.
  const float dt = GetEngine().PhysicsDeltaTime();
  if (isMoving) {
    const Vec3 target = goTowards ? movePos : startPos;
    root.SetPosition(MoveTowards(root.Position(), target, moveSpeed * dt));
    if (Vec3::Approx(root.Position(), target)) {
      goTowards = !goTowards;
    }
  }
  if (isSpinning) {
    const float degrees = spinSpeed * dt;
    root.RotateAround(root.Position(), clockwise ? degrees : -degrees);
  }
}

void ObstacleManager::OnContact(const ContactEvent& event) {
  // Only the ball's strikes count. A ball that was at rest when the contact began (stopped on a wall,
  // and swept by a moving obstacle, say) strikes nothing, though the step has pushed it by now.
  if (!event.collider->Object().CompareTag(tag::kPlayer) || event.otherVelocity == Vec2{}) {
    return;
  }
  if (disappearObject) {
    anim->Play("DisappearAnim");
    hasDisappeared = true;
  } else if (switchObject) {
    for (SceneObject* other : GetEngine().FindAllWithTag(tag::kSwitchableObstacle)) {
      if (other != &Object()) {
        other->Get<ObstacleManager>()->Switch();
      }
    }
    SwitchSelfOff();
  } else {
    anim->Play("HitObstacleAnim");
  }
}

void ObstacleManager::OnTriggerExit(const TriggerEvent& event) {
  // A finger still on the screen keeps a crossed weak obstacle passable (the ball is being placed).
  if (!event.other->Object().CompareTag(tag::kPlayer) || !currentInvisObject ||
      GetEngine().Get<Input>().PointerHeld()) {
    return;
  }
  FirstCollider()->SetTrigger(false);
  anim->Play("GoStrongAnim");
  hasAppeared = true;
  currentInvisObject = false;
}

void ObstacleManager::ResetObstacles() {
  currentInvisObject = invisObject;
  if (hasDisappeared) {
    anim->Play("AppearAnim");
    hasDisappeared = false;
  } else if (hasAppeared) {
    anim->Play("GoWeakAnim");
    hasAppeared = false;
  }
  if (invisObject) {
    FirstCollider()->SetTrigger(true);
  }
  if (disappearObject) {
    BodyCollider()->SetEnabled(true);
  }
  if (switchObject && turnedOn != originalTurnedOn) {
    Switch();
  }
}

void ObstacleManager::Switch() {
  Collider2D* body = BodyCollider();
  if (turnedOn) {
    body->SetTrigger(true);
    anim->Play("SwitchBlockOffAnim");
  } else {
    body->SetTrigger(false);
    anim->Play("SwitchBlockOnAnim");
  }
  turnedOn = !turnedOn;
}

void ObstacleManager::SwitchSelfOff() {
  BodyCollider()->SetTrigger(true);
  anim->Play("SwitchSelfOff");
  turnedOn = !turnedOn;
}

void ObstacleManager::SwitchObstacleExplode() {
  BodyCollider()->SetTrigger(false);
  anim->Play(turnedOn ? "ExplosionSwitchOnAnim" : "ExplosionSwitchOffAnim");
}

void ObstacleManager::BeginWin() {
  SceneObject& root = Object();
  if (auto* body = root.Get<Rigidbody2D>()) {
    body->SetBodyType(BodyType::Dynamic);
  }
  SetIsMovingToFalse();
  if (GetIsWeak() && root.Child(0) != nullptr) {
    if (auto* collider = root.Child(0)->Get<Collider2D>()) {
      collider->SetTrigger(false);
    }
  }
}

void ObstacleManager::Explode() {
  SetIsSpinningToFalse();
  if (auto* body = Object().Get<Rigidbody2D>()) {
    body->SetVelocity({0, 0});
  }
  if (hasDisappeared) {
    return;
  }
  Animator* animator = anim.Get();
  if (GetIsWeak()) {
    if (animator != nullptr) {
      animator->Play("ExplosionAppearAnim");
    }
  } else if (GetIsDisappearAndNotGone()) {
    if (animator != nullptr) {
      animator->Play("ExplosionDisappearAnim");
    }
  } else if (switchObject) {
    SwitchObstacleExplode();
  } else if (animator != nullptr) {
    animator->Play("ExplosionObstacleAnim");
  }
}

void ObstacleManager::ShiftEdge(int putOnEdges) {
  Object().FindChild("Edge")->SetActive(putOnEdges != 0);
}

Collider2D* ObstacleManager::BodyCollider() const {
  return Object().Child(0)->Get<Collider2D>();
}

Collider2D* ObstacleManager::FirstCollider() const {
  return Object().GetInChildren<Collider2D>();
}

ComponentType ObstacleManager::Describe() {
  return ComponentType::Of<ObstacleManager>("ObstacleManager")
      .Field("disappearObject", &ObstacleManager::disappearObject)
      .Field("invisObject", &ObstacleManager::invisObject)
      .Field("switchObject", &ObstacleManager::switchObject)
      .Field("turnedOn", &ObstacleManager::turnedOn)
      .Field("spinningObject", &ObstacleManager::spinningObject)
      .Field("clockwise", &ObstacleManager::clockwise)
      .Field("spinSpeed", &ObstacleManager::spinSpeed, Range{0, 100000})
      .Field("movingObject", &ObstacleManager::movingObject)
      .Field("moveSpeed", &ObstacleManager::moveSpeed, Range{0, 10000})
      .Field("size", &ObstacleManager::size, Range{0.01, 100});
}

}  // namespace ink
