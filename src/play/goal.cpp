#include "play/goal.hpp"

#include <functional>
#include <string>
#include <vector>

#include "core/pref_keys.hpp"
#include "core/saved_progress.hpp"
#include "core/scene_fader.hpp"
#include "core/scene_names.hpp"
#include "core/tags.hpp"
#include "level/obstacle_manager.hpp"
#include "level/set_up_environment.hpp"
#include "platform/base/gradient.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_events.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/scene/engine.hpp"
#include "platform/services/vibrator.hpp"
#include "platform/store/pref_store.hpp"
#include "play/goal_listener.hpp"
#include "play/player_handler.hpp"
#include "play/stars.hpp"
#include "services/audio_manager.hpp"

namespace ink {

namespace {
constexpr double kColorDelaySeconds = 0.1666667;  // an opened goal takes the ball's colour this late
constexpr double kChargeSeconds = 2;              // the pull before the shockwave
constexpr double kStrongPushSeconds = 0.1;
constexpr double kPushPauseSeconds = 0.8;  // between the strong push and the weak one
constexpr double kFadeDelaySeconds = 2;    // from the end of the strong push to the fade
constexpr float kBallPullSpeed = 1.5f;     // world units per second
constexpr float kStrongPush = 350;         // multiplies gravityStrength
constexpr float kWeakPush = 30;
constexpr int kVibrateMilliseconds = 15;
constexpr int kCoins = 10;
constexpr int kBigCoins = 25;  // for every tenth level
// The coins rise 1.15 units over the goal ("CoinsRise"); a goal higher than this has no room for
// that under the top wall, so its coins sink below it instead ("CoinsSink").
constexpr float kCoinsSinkAbove = 3.2f;
constexpr Vec3 kChargingParticleScale{0.5f, 0.5f, 1};
const Color kOnSpawnAreaColor = Color::FromBytes(195, 220, 198, 255);
const Color kClosedColor{1, 1, 1, 1};

// Sets the colour over lifetime of the emitter on `holder`: `color` throughout, the alpha by `alphas`.
void SetGradient(const ObjectRef& holder, Color color, std::vector<GradientAlphaKey> alphas) {
  if (SceneObject* object = holder.Get()) {
    if (auto* emitter = object->Get<ParticleEmitter>()) {
      emitter->colorOverLifetime.SetKeys({{color, 0}}, std::move(alphas));
    }
  }
}
void SetGoalGradient(const ObjectRef& holder, Color color) {
  SetGradient(holder, color, {{0, 0}, {0.8f, 0.2f}, {0, 1}});
}

void SetActive(const ObjectRef& ref, bool active) {
  if (SceneObject* object = ref.Get()) {
    object->SetActive(active);
  }
}

void Play(const Engine& engine, std::string_view sound) {
  if (AudioManager* audio = AudioManager::Instance(engine)) {
    audio->Play(sound);
  }
}

// The unit vector along v in three dimensions; zero for a vector too short to have a direction.
Vec3 Normalized(Vec3 v) {
  const float length = v.Length();
  return length > 1e-5f ? v * (1 / length) : Vec3{};
}
}  // namespace

void Goal::OnCreate() {
  // Taken at creation, not before the first frame: the colour shop gives the goal the ball's colour
  // in its own before-first-frame step, which may come first in the scene.
  SceneObject& goal = Object();
  suckInParticles = goal.Child(0) != nullptr ? goal.Child(0)->Ref() : ObjectRef{};
  expandingCircle = goal.Child(1) != nullptr ? goal.Child(1)->Ref() : ObjectRef{};
  goalParticles = goal.Child(2) != nullptr ? goal.Child(2)->Ref() : ObjectRef{};
  soundShockwave = goal.Child(3) != nullptr ? goal.Child(3)->Ref() : ObjectRef{};
  wonLevelForFirstTime = false;
  winPhase = WinPhase::None;
  wonBigCoins = false;
  // Open until the first frame's check: a level with unlit stars closes it at once.
  goalIsActive = true;
}

void Goal::OnStart() {
  SetGoalSpriteToGreenIfOnSpawnArea();
}

void Goal::SetGoalSpriteToGreenIfOnSpawnArea() {
  auto* ownCollider = Object().Get<CircleCollider2D>();
  if (ownCollider != nullptr) {
    ownCollider->SetEnabled(false);  // the query is for what lies under the goal
  }
  const Collider2D* below = GetEngine().Get<PhysicsWorld>().QueryPoint(Object().Position().xy());
  if (below != nullptr && below->Object().CompareTag(tag::kSpawnArea)) {
    if (auto* sprite = Object().Get<SpriteRenderer>()) {
      sprite->SetColor(kOnSpawnAreaColor);
    }
  }
  if (ownCollider != nullptr) {
    ownCollider->SetEnabled(true);
  }
}

void Goal::ForEachObstacle(const std::function<void(ObstacleManager&)>& act) const {
  if (const SetUpEnvironment* environment = obstaclesList.Get()) {
    for (const ObjectRef& ref : environment->obstacles) {
      SceneObject* obstacle = ref.Get();
      if (auto* manager = obstacle != nullptr ? obstacle->Get<ObstacleManager>() : nullptr) {
        act(*manager);
      }
    }
  }
}

int Goal::Level() const {
  return CurrentLevel(GetEngine()).value_or(-1);
}

void Goal::OnUpdate() {
  ActivateGoalParticles();
  ApplyForces();
}

void Goal::ActivateGoalParticles() {
  // A level without its star container has no stars to wait for.
  const bool isOpen = stars.Get() == nullptr || stars->NoStarsLeft();
  if (goalIsActive == isOpen) {
    return;
  }
  goalIsActive = isOpen;
  if (isOpen) {
    if (Animator* effect = acivateGoalAnimator.Get()) {
      effect->Play("ActivateGoalEffect");
    }
  }
  ChangeColorAfterTime();
}

Routine Goal::ChangeColorAfterTime() {
  Color color = playerColor;
  if (goalIsActive) {
    co_await Wait(kColorDelaySeconds);
  } else {
    color = kClosedColor;
  }
  SetGoalGradient(goalParticles, color);
}

void Goal::SetGoalColor(Color color) {
  for (const Ref<SpriteRenderer>& explosion : {explosion1, explosion2}) {
    if (SpriteRenderer* sprite = explosion.Get()) {
      sprite->SetColor(color);
    }
  }
  if (!Color::Approx(color, playerColor) && goalIsActive) {
    SetGoalGradient(goalParticles, color);
  } else {
    ActivateGoalParticles();
  }
  playerColor = color;
  SetGradient(suckInParticles, color, {{0, 0}, {0.8f, 0.6f}});
  SetGradient(expandingCircle, color, {{0, 0}, {1, 0.8f}, {0, 1}});
}

void Goal::OnTriggerEnter(const TriggerEvent& event) {
  // Only the ball, and only with every star lit: the goal's own flag may lag a frame behind.
  if (!event.other->Object().CompareTag(tag::kPlayer) || (stars.Get() != nullptr && !stars->NoStarsLeft())) {
    return;
  }
  StoreProgress(Level());
  if (tutorialLevel) {
    for (const char* name : {"TutorialAnimation", "MenuTutorialText", "TutorialHand"}) {
      if (SceneObject* object = GetEngine().Find(name)) {
        object->SetActive(false);
      }
    }
  }
  // The side menu (a layer above) hears it through the listener it implements.
  if (SceneObject* sideMenu = GetEngine().Find("SideMenu")) {
    for (const auto& component : sideMenu->Components()) {
      if (auto* listener = dynamic_cast<GoalHitListener*>(component.get())) {
        listener->DisableButtonsWhenHitGoal();
      }
    }
  }

  if (PlayerHandler* handler = player.Get()) {
    SceneObject& ball = handler->Object();
    handler->SetCantShoot();
    if (auto* body = ball.Get<Rigidbody2D>()) {
      body->SetVelocity({0, 0});
    }
    if (auto* animator = ball.Get<Animator>()) {
      animator->SetTrigger("HitGoal");
    }
    if (auto* collider = ball.Get<Collider2D>()) {
      collider->SetEnabled(false);  // the goal is entered once
    }
  }
  ForEachObstacle([](ObstacleManager& obstacle) { obstacle.BeginWin(); });
  winPhase = WinPhase::DrawingIn;
  LoadingExplosion();
}

void Goal::StoreProgress(int level) {
  PrefStore& store = GetEngine().Get<PrefStore>();
  if (store.GetInt(pref::kLevelReached, 0) >= level + 1) {
    return;  // a replay of a level already won
  }
  wonLevelForFirstTime = true;
  ResetHints();
  store.SetInt(pref::kLevelReached, level + 1);
  if (tutorialLevel) {
    return;
  }
  if (level % 10 != 0) {
    AddToCounter(store, pref::kCoins, kCoins);
  } else {
    AddToCounter(store, pref::kCoins, kBigCoins);
    wonBigCoins = true;
  }
}

void Goal::ResetHints() {
  PrefStore& store = GetEngine().Get<PrefStore>();
  for (std::string_view key : {pref::kPositionHint, pref::kAngleHint, pref::kSpawnAreaHint}) {
    store.SetInt(key, 0);
  }
}

void Goal::ApplyForces() {
  const float dt = GetEngine().DeltaTime();
  const Vec3 centre = Object().Position();
  float push = 0;  // multiplies gravityStrength in the pushes outward
  switch (winPhase) {
    case WinPhase::DrawingIn:
      if (PlayerHandler* handler = player.Get()) {
        SceneObject& ball = handler->Object();
        ball.SetPosition(MoveTowards(ball.Position(), centre, kBallPullSpeed * dt));
      }
      break;
    case WinPhase::StrongPush:
      push = kStrongPush;
      break;
    case WinPhase::WeakPush:
      push = kWeakPush;
      break;
    case WinPhase::None:
    case WinPhase::Pause:
      return;
  }
  const SetUpEnvironment* environment = obstaclesList.Get();
  if (environment == nullptr) {
    return;
  }
  for (const ObjectRef& ref : environment->obstacles) {
    SceneObject* obstacle = ref.Get();
    auto* body = obstacle != nullptr ? obstacle->Get<Rigidbody2D>() : nullptr;
    if (body == nullptr) {
      continue;
    }
    const Vec3 position = obstacle->Position();
    // In: a pull that grows with the distance; out: the same push whatever the distance.
    const Vec3 force = winPhase == WinPhase::DrawingIn
                           ? (centre - position) * (gravityStrength * dt)
                           : Normalized(position - centre) * (gravityStrength * dt * push);
    body->AddForce(force.xy());
  }
}

Routine Goal::LoadingExplosion() {
  SetActive(suckInParticles, true);
  if (SceneObject* particles = goalParticles.Get()) {
    particles->SetLocalScale(kChargingParticleScale);
  }
  Play(GetEngine(), "LoadingShockwave");
  co_await Wait(kChargeSeconds);
  Play(GetEngine(), "Shockwave");
  SetActive(suckInParticles, false);
  winPhase = WinPhase::StrongPush;
  SendShockWave();
}

Routine Goal::SendShockWave() {
  Engine& engine = GetEngine();
  if (engine.Get<PrefStore>().GetInt(pref::kVibrate, 0) == 1) {
    Vibrate(engine, kVibrateMilliseconds);
  }
  if (wonLevelForFirstTime && !tutorialLevel) {
    Play(engine, wonBigCoins ? "WinCoinsBig" : "WinCoins");
    const ObjectRef& coins = wonBigCoins ? goalCoinsBig : goalCoins;
    SetActive(coins, true);
    if (Object().Position().y > kCoinsSinkAbove && coins) {
      if (auto* animator = coins->Get<Animator>()) {
        animator->Play("CoinsSink");
      }
    }
  }
  ForEachObstacle([](ObstacleManager& obstacle) { obstacle.Explode(); });
  SetActive(soundShockwave, true);
  co_await Wait(kStrongPushSeconds);
  winPhase = WinPhase::Pause;
  Restart();
  co_await Wait(kPushPauseSeconds);
  winPhase = WinPhase::WeakPush;
}

Routine Goal::Restart() {
  co_await Wait(kFadeDelaySeconds);
  if (SceneFader* fader = sceneFader.Get()) {
    fader->FadeToScene(SceneNameOfLevel(Level() + 1));
  }
}

ComponentType Goal::Describe() {
  return ComponentType::Of<Goal>("Goal")
      .Field("obstaclesList", &Goal::obstaclesList)
      .Field("player", &Goal::player)
      .Field("sceneFader", &Goal::sceneFader)
      .Field("stars", &Goal::stars)
      .Field("goalCoins", &Goal::goalCoins)
      .Field("goalCoinsBig", &Goal::goalCoinsBig)
      .Field("explosion1", &Goal::explosion1)
      .Field("explosion2", &Goal::explosion2)
      .Field("acivateGoalAnimator", &Goal::acivateGoalAnimator)
      .Field("gravityStrength", &Goal::gravityStrength)
      .Field("tutorialLevel", &Goal::tutorialLevel);
}

}  // namespace ink
