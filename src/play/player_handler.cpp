/*
 * Turns pointer input into shots and resets the field for each attempt. A press on the spawn area
 * puts the ball at pos1 and starts the aim; while the pointer is held, its movements update pos2,
 * angle and dir; a release pushes the ball along dir if the drag was long enough.
 * isCurrentlyAiming ties these steps together, so a hold or release without a valid press cannot
 * shoot, and canShoot decides whether a press counts at all. Once the ball moves, HoldSpeed keeps
 * its pace constant while the physics changes its direction.
 */
#include "play/player_handler.hpp"

#include <cmath>

#include "core/game_values.hpp"
#include "core/pref_keys.hpp"
#include "core/saved_progress.hpp"
#include "core/tags.hpp"
#include "level/obstacle_manager.hpp"
#include "level/set_up_environment.hpp"
#include "platform/base/constants.hpp"
#include "platform/data/instantiate.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/text.hpp"
#include "play/player_collision_handler.hpp"
#include "play/stars.hpp"
#include "services/audio_manager.hpp"

namespace ink {

namespace {
constexpr float kSnapHoldSeconds = 1.5f;  // snapped this long while held: snapping switches off
constexpr float kSnapReturnDegrees = 30;  // moved this far from the switch-off angle: snapping returns
constexpr float kMinShot = 0.2f;          // world units of drag below which a release does not shoot
constexpr float kSpawnZ = 0.15f;
constexpr float kReadoutDistance = 0.3f;
constexpr float kReadoutWidthStretch = 1.35f;
constexpr float kCrossSeconds = 1;
constexpr float kObstacleSplatSeconds = 3;
// The held speed is playerSpeed over this: the speed the shot's one-step push gives the ball of mass 1.
constexpr float kShotSpeedDivisor = static_cast<float>(1 / kFixedStepSeconds);
static_assert(kShotSpeedDivisor == 50, "the held speed has always been playerSpeed / 50 exactly");
}  // namespace

// Each window is 2.5 degrees either side of a multiple of 45.
const std::array<AimSnapWindow, 9> AimSnapWindow::kAll{{
    {.low = -2.5f, .high = 2.5f, .snapped = 0, .move = Move::Horizontal},
    {.low = 177.5f, .high = 180, .snapped = 180, .move = Move::Horizontal},
    {.low = -180, .high = -177.5f, .snapped = 180, .move = Move::Horizontal},
    {.low = 87.5f, .high = 92.5f, .snapped = 90, .move = Move::Vertical},
    {.low = -92.5f, .high = -87.5f, .snapped = -90, .move = Move::Vertical},
    {.low = 42.5f, .high = 47.5f, .snapped = 45, .move = Move::Diagonal},
    {.low = 132.5f, .high = 137.5f, .snapped = 135, .move = Move::AntiDiagonal},
    {.low = -47.5f, .high = -42.5f, .snapped = -45, .move = Move::AntiDiagonal},
    {.low = -137.5f, .high = -132.5f, .snapped = -135, .move = Move::Diagonal},
}};

// The windows do not overlap, so their order does not matter. Straight left needs two of them
// because angles jump from 180 to -180 there: 179 and -179 both snap to 180.
const AimSnapWindow* AimSnapWindow::Find(float angle) {
  for (const AimSnapWindow& window : kAll) {
    if (window.Holds(angle)) {
      return &window;
    }
  }
  return nullptr;
}

Vec2 AimSnapWindow::MovedEnd(Vec2 start, Vec2 end) const {
  const Vec2 d = end - start;
  switch (move) {
    case Move::Horizontal:
      return {end.x, start.y};
    case Move::Vertical:
      return {start.x, end.y};
    case Move::Diagonal:
      // The height of the drag sets both coordinates: from (0, 0), an end at (1.02, 1) moves to
      // (1, 1). The anti-diagonal case mirrors x, so (-0.98, 1) becomes (-1, 1).
      return start + Vec2{d.y, d.y};
    case Move::AntiDiagonal:
      return start + Vec2{-d.y, d.y};
  }
  return end;
}

void PlayerHandler::OnCreate() {
  // Taken at creation, not before the first frame: the colour shop applies the chosen colour in its
  // own before-first-frame step, which may come first in the scene.
  SceneObject& ball = Object();
  if (SceneObject* edge = ball.FindChild("CircleEdge")) {
    circleEdge = edge->GetRef<SpriteRenderer>();
  }
  if (SceneObject* sprite = ball.FindChild("PlayerSprite")) {
    playerSpriteRenderer = sprite->GetRef<SpriteRenderer>();
  }
}

void PlayerHandler::OnStart() {
  SceneObject& ball = Object();
  reverseAimIsOn = GetEngine().Get<PrefStore>().GetInt(pref::kReverseAim, 0) != 0;
  canShoot = false;
  isCurrentlyAiming = false;
  rb = ball.GetRef<Rigidbody2D>();
  animator = ball.GetRef<Animator>();
  collisionHandler = ball.GetRef<PlayerCollisionHandler>();
  aimTrail.clear();
  if (SceneObject* container = ball.FindChild("AimOfBoxes")) {
    aimContainer = container->Ref();
    for (std::size_t i = 0; i < container->ChildCount(); ++i) {
      // UpdateAim spaces the dots by their place in this list, so the order of the children is the
      // order along the aim line.
      aimTrail.push_back(container->Child(i)->Ref());
    }
  }
  WaitingToSpawnObstacles();
}

Routine PlayerHandler::WaitingToSpawnObstacles() {
  // Until this second is over, a press neither places the ball nor shows the cross, as both
  // branches of Press ask for canShoot.
  co_await Wait(1);
  canShoot = true;
}

void PlayerHandler::OnUpdate() {
  if (GameValues::Of(GetEngine()).menuIsUp) {
    return;  // no input, no aim, no speed hold while the menu covers the field
  }
  const Input& input = GetEngine().Get<Input>();
  // The order matters when several of these fall in one frame: Press sets the start point that
  // Hold measures from, and Hold takes in the last movement before Release decides on the shot.
  if (input.PointerWentDown()) {
    Press();
  }
  if (input.PointerHeld()) {
    Hold();
  }
  if (input.PointerWentUp()) {
    Release();
  }
  if (input.PointerWasCancelled()) {
    CancelAim();
  }
  HoldSpeed();
}

Vec2 PlayerHandler::ScreenToWorld(Vec2 pixels) const {
  const Camera* camera = GetEngine().MainCamera();
  // Without a main camera the pixels themselves serve as world coordinates.
  return camera != nullptr ? camera->ScreenToWorld(pixels) : pixels;
}

void PlayerHandler::ResetRotation() {
  Object().SetRotation(0);
}

void PlayerHandler::Press() {
  const Vec2 pixels = GetEngine().Get<Input>().PointerPosition();
  pos1 = ScreenToWorld(pixels);
  const bool canSpawn = CanSpawnHere(pos1);
  if (canSpawn && canShoot) {
    // A zero direction makes a press and release without movement fall below kMinShot, so that a
    // mere tap places the ball but does not shoot it.
    dir = {};
    angle = 0;
    // Hold compares the pointer with this position, so the aim appears only once the pointer has
    // moved away from the press.
    currentMousePos = {pixels, 0};
    isCurrentlyAiming = true;
    ResetRotation();
    // This also works while the ball is in flight: the running attempt is dropped and a new one
    // begins at the pointer.
    RespawnPlayer({pos1, 0});
    if (Rigidbody2D* body = rb.Get()) {
      body->SetVelocity({});
      // The last attempt's contacts can leave a trace of spin (rounding in the contact impulses);
      // without this the same shot could come out differently from one attempt to the next.
      body->SetAngularVelocity(0);
    }
  } else if (!canSpawn && canShoot && !PressedCanvas(pos1) && noSpawnCrossTemplate) {
    SceneObject& cross = Instantiate(GetEngine(), noSpawnCrossTemplate, {pos1, 0}, 0, nullptr);
    // Before SetPlayerColor has been called the cross keeps the colour of its template.
    if (hasCrossColor) {
      if (auto* sprite = cross.GetInChildren<SpriteRenderer>()) {
        sprite->SetColor(crossColor);
      }
    }
    GetEngine().Destroy(cross, kCrossSeconds);
  }
}

void PlayerHandler::Hold() {
  if (Object().LocalRotation() != 0) {
    ResetRotation();
  }
  // Time in a snap window counts even while the pointer rests. After 1.5 s snapping goes off,
  // which lets the player aim at angles close to a multiple of 45, such as 46. currentAngle
  // remembers where that happened, and StickAngleTo45Degrees measures from it when to snap again.
  if (angleIsLocked) {
    angleLockTime += GetEngine().DeltaTime();
    if (angleLockTime >= kSnapHoldSeconds) {
      lockAngles = false;
      angleIsLocked = false;
      angleLockTime = 0;
      currentAngle = angle;
    }
  }
  const Vec2 pixels = GetEngine().Get<Input>().PointerPosition();
  if (isCurrentlyAiming && !(Vec2::Approx(pixels, currentMousePos.xy()))) {
    currentMousePos = {pixels, 0};
    pos2 = ScreenToWorld(pixels);
    // Snapping may move pos2 onto the exact line, so dir has to be taken afterwards; otherwise the
    // shot would differ from the angle shown.
    ShowAndEditAngle();
    ActivateAimAndAngle(true);
    dir = pos2 - pos1;
    if (reverseAimIsOn) {
      // With reverse aim the ball flies away from the drag: pulling down shoots up.
      dir = -dir;
    }
  }
  UpdateAim();
}

void PlayerHandler::Release() {
  if (isCurrentlyAiming) {
    ActivateAimAndAngle(false);
    // A drag of exactly 0.2 still shoots. A shorter one leaves the ball waiting where it was
    // placed.
    if (dir.Length() >= kMinShot) {
      Shoot();
    }
  }
  isCurrentlyAiming = false;
}

void PlayerHandler::CancelAim() {
  if (isCurrentlyAiming) {
    ActivateAimAndAngle(false);
  }
  isCurrentlyAiming = false;
}

// Bounces may change the ball's speed, and this restores it without touching the direction: a
// playerSpeed of 500 gives 500 / 50 = 10. It runs for a resting ball too, which stays put only as
// long as Normalized turns a zero vector into zero.
void PlayerHandler::HoldSpeed() {
  Rigidbody2D* body = rb.Get();
  if (body == nullptr) {
    return;
  }
  const float speed = playerSpeed / kShotSpeedDivisor;
  const Vec2 velocity = body->Velocity();
  if (velocity.Length() != speed) {
    body->SetVelocity(velocity.Normalized() * speed);
  }
}

void PlayerHandler::Shoot() {
  if (Rigidbody2D* body = rb.Get()) {
    // Only the direction of the drag counts, not its length. The push lasts one physics step: 500
    // for 1/50 s on a mass of 1 gives a speed of 10, just what HoldSpeed then keeps.
    body->AddForce(dir.Normalized() * playerSpeed);
  }
  if (AudioManager* audio = AudioManager::Instance(GetEngine())) {
    audio->Play("Shoot");
  }
  if (PlayerCollisionHandler* contacts = collisionHandler.Get()) {
    contacts->StartParticleCollision();
  }
  if (isTutorialLevel) {
    if (Animator* hand = handTutorialAnimator.Get()) {
      hand->SetTrigger("ResetTimer");
    }
  }
}

// Gives an empty view where there is no collider. The view points into the tag of the object
// found, so it must not be kept beyond that object's life.
std::string_view PlayerHandler::TagAt(Vec2 worldPosition) const {
  const Collider2D* collider = GetEngine().Get<PhysicsWorld>().QueryPoint(worldPosition);
  return collider != nullptr ? std::string_view(collider->Object().Tag()) : std::string_view();
}

bool PlayerHandler::CanSpawnHere(Vec2 worldPosition) const {
  // Only the one collider that the query returns counts, so another collider found at that point
  // keeps the ball from being placed.
  return TagAt(worldPosition) == tag::kSpawnArea;
}

// Lets Press leave out the cross when the player is tapping the menu or the hint screen.
bool PlayerHandler::PressedCanvas(Vec2 worldPosition) const {
  const std::string_view found = TagAt(worldPosition);
  return found == tag::kMenu || found == tag::kHintScreen;
}

void PlayerHandler::RespawnPlayer(Vec3 position) {
  Engine& engine = GetEngine();
  // The depth is fixed, whatever z the caller passes.
  Object().SetPosition({position.x, position.y, kSpawnZ});
  if (SpriteRenderer* body = playerSpriteRenderer.Get()) {
    body->SetEnabled(true);
  }
  if (Animator* a = animator.Get()) {
    a->Play("BallSpawnAnim");
  }
  if (SpriteRenderer* edge = circleEdge.Get()) {
    edge->SetEnabled(true);
  }
  if (auto* trail = Object().Get<TrailRenderer>()) {
    // Comes after the move, since the trail would otherwise draw a streak from the ball's old
    // place to the new one.
    trail->Clear();
  }
  // Obstacle splats have their animator switched on and go 3 s later, while floor splats go at
  // once.
  for (SceneObject* splat : engine.FindAllWithTag(tag::kColorSplat)) {
    if (auto* splatAnimator = splat->Get<Animator>()) {
      splatAnimator->SetEnabled(true);
    }
    engine.Destroy(*splat, kObstacleSplatSeconds);
  }
  for (SceneObject* splat : engine.FindAllWithTag(tag::kFloorColorSplat)) {
    engine.Destroy(*splat);
  }
  if (Stars* levelStars = stars.Get()) {
    levelStars->ResetStarts();
  }
  if (const SetUpEnvironment* environment = obstacles.Get()) {
    for (const ObjectRef& obstacle : environment->obstacles) {
      if (SceneObject* root = obstacle.Get()) {
        // The manager is used without a check, so an object in this list must carry an
        // ObstacleManager.
        root->Get<ObstacleManager>()->ResetObstacles();
      }
    }
  }
  if (SceneObject* masks = engine.Find("SpriteMasksMoving")) {
    // Walking up by index relies on Destroy leaving the child list as it is for now; if children
    // dropped out at once, every second one would be passed over.
    for (std::size_t i = 0; i < masks->ChildCount(); ++i) {
      engine.Destroy(*masks->Child(i));
    }
  }
}

void PlayerHandler::ShowAndEditAngle() {
  // Times 180, then over pi: times kRadToDeg would come out a bit apart for about a third of angles.
  angle = std::atan2(pos2.y - pos1.y, pos2.x - pos1.x) * 180.0f / kPi;
  if (reverseAimIsOn) {
    // Turns the angle by half a circle and keeps it between -180 and 180: 30 becomes -150, and
    // -150 becomes 30. Snapping still moves pos2 correctly, because opposite windows share the
    // same kind of move: 43 turns into -137, which is also on the diagonal.
    angle = angle > 0 ? angle - 180 : angle + 180;
  }
  StickAngleTo45Degrees();
  if (SceneObject* canvas = angleCanvas.Get()) {
    if (SceneObject* holder = canvas->Child(0)) {
      if (auto* text = holder->Get<Text>()) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%d\u00B0", RoundHalfToEven(angle));
        text->SetText(buffer);
      }
    }
  }
}

void PlayerHandler::StickAngleTo45Degrees() {
  if (!lockAngles) {
    float a = std::fabs(currentAngle - angle);
    if (a > 180) {
      // Takes the short way round the circle: 170 and -170 differ by 340, which is really 20, too
      // little to bring snapping back.
      a = 360 - a;
    }
    if (a > kSnapReturnDegrees) {
      lockAngles = true;  // snapping starts again with the next pointer movement
    }
    return;
  }
  const AimSnapWindow* window = AimSnapWindow::Find(angle);
  angleIsLocked = window != nullptr;
  if (window != nullptr) {
    angle = window->snapped;
    pos2 = window->MovedEnd(pos1, pos2);
  } else {
    // Leaving the windows clears the hold time, so sweeping across several of them does not add up
    // to a switch-off.
    angleLockTime = 0;
  }
}

int PlayerHandler::RoundHalfToEven(float value) {
  const float floor = std::floor(value);
  const float fraction = value - floor;
  float rounded = fraction > 0.5f ? floor + 1 : floor;
  // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, which
  // is odd) gives -2.
  if (fraction == 0.5f) {
    rounded = std::fmod(floor, 2.0f) == 0 ? floor : floor + 1;
  }
  return static_cast<int>(rounded);
}

void PlayerHandler::UpdateAim() {
  const Vec3 ball = Object().Position();
  const float n = static_cast<float>(aimTrail.size());
  for (std::size_t i = 0; i < aimTrail.size(); ++i) {
    if (SceneObject* dot = aimTrail[i].Get()) {
      // The dots divide the drag evenly and the last one sits at its full length: with five dots
      // they stand at 1/5, 2/5 and so on up to 5/5. With no dots the loop does not run, so 1 / n
      // is not used.
      const Vec2 p = ball.xy() + dir * ((1 / n) * static_cast<float>(i + 1));
      dot->SetPosition({p, 0});
    }
  }
  if (SceneObject* canvas = angleCanvas.Get()) {
    // Without a direction there is no side to choose, so the readout goes above the ball.
    if (dir.SqrLength() < 1e-10f) {
      canvas->SetPosition(ball + Vec3{0, kReadoutDistance, 0});
    } else {
      const Vec2 u = dir.Normalized();
      // The readout sits on the side away from the aim, further out sideways than up or down:
      // aiming right puts it 0.405 to the left, aiming up puts it 0.3 below.
      canvas->SetPosition(ball - kReadoutDistance * Vec3{kReadoutWidthStretch * u.x, u.y, 0});
    }
  }
}

void PlayerHandler::ActivateAimAndAngle(bool activate) {
  if (!activate) {
    for (const ObjectRef& dotRef : aimTrail) {
      if (SceneObject* dot = dotRef.Get()) {
        // Clears the places of the last aim. When the next aim is shown, Hold calls UpdateAim
        // right after, which sets the dots along the new direction.
        dot->SetPosition({0, 0, 0});
      }
    }
  }
  if (SceneObject* container = aimContainer.Get()) {
    container->SetActive(activate);
  }
  if (SceneObject* canvas = angleCanvas.Get()) {
    canvas->SetActive(activate);
  }
}

void PlayerHandler::SetPlayerColor(Color color) {
  if (SpriteRenderer* body = playerSpriteRenderer.Get()) {
    body->SetColor(color);
  }
  if (SpriteRenderer* edge = circleEdge.Get()) {
    // The outline is white around a ball of the blue colour and black around one of another
    // colour.
    edge->SetColor(Color::Approx(color, GameValues::GetColorFromNumber(kBlueColorNumber))
                       ? Color{1, 1, 1, 1}
                       : Color{0, 0, 0, 1});
  }
  if (auto* trail = Object().Get<TrailRenderer>()) {
    trail->startColor = color;
    trail->endColor = color;
  }
  // Kept for later, because the cross does not exist yet; Press applies it to each new copy.
  crossColor = color;
  hasCrossColor = true;
}

void PlayerHandler::SwitchReverseAim() {
  // An aim in progress takes up the change with the next pointer movement, when Hold works out dir
  // again.
  reverseAimIsOn = ToggleOption(GetEngine().Get<PrefStore>(), pref::kReverseAim) != 0;
}

void PlayerHandler::SetCantShoot() {
  // This blocks new presses only; a ball already moving keeps its speed, as HoldSpeed does not
  // look at canShoot.
  canShoot = false;
}

ComponentType PlayerHandler::Describe() {
  return ComponentType::Of<PlayerHandler>("PlayerHandler")
      .Field("angleCanvas", &PlayerHandler::angleCanvas)
      .Field("noSpawnCrossTemplate", &PlayerHandler::noSpawnCrossTemplate)
      .Field("stars", &PlayerHandler::stars)
      .Field("obstacles", &PlayerHandler::obstacles)
      .Field("playerSpeed", &PlayerHandler::playerSpeed, Range{0, 10000})
      .Field("isTutorialLevel", &PlayerHandler::isTutorialLevel)
      .Field("handTutorialAnimator", &PlayerHandler::handTutorialAnimator)
      .Handler("SwitchReverseAim", &PlayerHandler::SwitchReverseAim);
}

}  // namespace ink
