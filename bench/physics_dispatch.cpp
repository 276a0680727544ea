// The cost of the game's physics layer: one 50 Hz step of level 0 with 20 obstacles and the ball
// bouncing among them, through PhysicsWorld (bodies and colliders synced, poses written back, the
// step's contacts dispatched to the game: splats, sounds, particle bursts), beside raw Box2D stepping
// a copy of the same world with no game code. Both step in one loop, interleaved, each timed on its
// own; every kStepsPerAttempt steps the splats are cleared, a frame lets the game's sequences and
// removals run, and the copy is made again from the game's world as it stands, so the two always step
// the same world (outside the timing). The figure is the ratio of their mean steps, printed beside
// its target of 1.3. A second run leaves the contact effects out, to tell PhysicsWorld's own cost
// from the game's.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "app/game_session.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "play/player_collision_handler.hpp"
#include "support/ball_flight.hpp"
#include "support/code_obstacle.hpp"

namespace ink {
namespace {

constexpr double kStep = 0.02;
constexpr int kStepsPerAttempt = 250;  // 5 s of flight
constexpr Vec2 kBallStart{0.1f, -2.6f};
constexpr Vec2 kBallVelocity{2.4f, 3.2f};  // speed 4, as the game holds it

// Level 0 without its goal and stars, its walls in place, 20 obstacles: four bars boxing the ball in (so that
// no wall ends the shot) and sixteen turned squares inside; the ball flying.
std::unique_ptr<GameSession> MakeLevel() {
  setenv("ALSOFT_DRIVERS", "null", 0);
  auto session = std::make_unique<GameSession>(SessionOptions{.firstScene = "0"});
  Engine& engine = session->GetEngine();
  engine.GetLog().SetEcho(false);
  for (int frame = 0; frame < 240; ++frame) {  // the walls slide into place
    session->Frame();
  }
  // No win: the ball is to bounce for as long as the benchmark runs.
  support::BoxTheFieldIn(engine);
  for (int i = 0; i < 16; ++i) {
    const float x = -1.5f + 1.0f * static_cast<float>(i % 4);
    const float y = -1.9f + 1.5f * static_cast<float>(i / 4);
    support::AddObstacle(engine, {.position = {x, y},
                                  .rotation = 15.0f * static_cast<float>(i),
                                  .bodyScale = {0.35f, 0.35f},
                                  .maskIndex = 4 + i});
  }
  support::Launch(*engine.Find("Player"), kBallStart, kBallVelocity);
  session->Frame();
  return session;
}

// What a new attempt does to the paint, and the frame after it (sequences, removals, the speed hold).
void ClearSplats(GameSession& session) {
  Engine& engine = session.GetEngine();
  for (const char* tag : {"ColorSplat", "FloorColorSplat", "WallColorSplat"}) {
    for (SceneObject* splat : engine.FindAllWithTag(tag)) {
      engine.Destroy(*splat);
    }
  }
  if (SceneObject* masks = engine.Find("SpriteMasksMoving")) {
    for (std::size_t i = 0; i < masks->ChildCount(); ++i) {
      engine.Destroy(*masks->Child(i));
    }
  }
  session.Frame();
}

// The same bodies and shapes straight in Box2D: one b2Body per Rigidbody2D at its pose, colliders
// without a body on static bodies of their own, the same materials, sensors for triggers, the ball's
// mass 1, gravity and no sleeping, as PhysicsWorld sets them.
std::unique_ptr<b2World> MirrorWorld(Engine& engine, b2Body*& ball) {
  auto world = std::make_unique<b2World>(b2Vec2(PhysicsWorld::kGravity.x, PhysicsWorld::kGravity.y));
  world->SetAllowSleeping(false);
  std::map<const Rigidbody2D*, b2Body*> bodies;
  for (Rigidbody2D* rb : engine.FindComponents<Rigidbody2D>()) {
    b2BodyDef def;
    def.type = rb->bodyType == BodyType::Dynamic     ? b2_dynamicBody
               : rb->bodyType == BodyType::Kinematic ? b2_kinematicBody
                                                     : b2_staticBody;
    const SceneObject& object = rb->Object();
    def.position.Set(object.Position().x, object.Position().y);
    def.angle = object.Rotation() * b2_pi / 180;
    def.linearVelocity.Set(rb->Velocity().x, rb->Velocity().y);
    def.bullet = rb->isBullet;
    def.gravityScale = rb->gravityScale;
    def.fixedRotation = rb->isFixedRotation;
    bodies[rb] = world->CreateBody(&def);
    if (object.Name() == "Player") {
      ball = bodies[rb];
    }
  }
  for (Collider2D* collider : engine.FindComponents<Collider2D>()) {
    const Rigidbody2D* rb = collider->AttachedBody();
    b2Body* body = rb != nullptr ? bodies.at(rb) : nullptr;
    if (body == nullptr) {
      b2BodyDef def;
      body = world->CreateBody(&def);
    }
    const b2Transform& pose = body->GetTransform();
    const Affine2 toBody =
        Affine2::FromTrs({pose.p.x, pose.p.y}, pose.q.GetAngle() * 180 / b2_pi, {1, 1}).Inverse() *
        collider->Object().LocalToWorld();
    b2PolygonShape polygon;
    b2CircleShape circle;
    b2FixtureDef fixture;
    if (const auto* box = dynamic_cast<const BoxCollider2D*>(collider)) {
      const Vec2 h = box->size * 0.5f;
      b2Vec2 points[4];
      const Vec2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
      for (int i = 0; i < 4; ++i) {
        const Vec2 p = toBody.Apply(corners[i] + box->offset);
        points[i].Set(p.x, p.y);
      }
      polygon.Set(points, 4);
      fixture.shape = &polygon;
    } else if (const auto* round = dynamic_cast<const CircleCollider2D*>(collider)) {
      const Vec3 scale = collider->Object().LossyScale();
      const Vec2 c = toBody.Apply(round->offset);
      circle.m_p.Set(c.x, c.y);
      circle.m_radius = round->radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
      fixture.shape = &circle;
    } else {
      const auto& points = dynamic_cast<const PolygonCollider2D&>(*collider).points;
      b2Vec2 mapped[b2_maxPolygonVertices];
      const int n = std::min<int>(static_cast<int>(points.size()), b2_maxPolygonVertices);
      for (int i = 0; i < n; ++i) {
        const Vec2 p = toBody.Apply(points[static_cast<std::size_t>(i)] + collider->offset);
        mapped[i].Set(p.x, p.y);
      }
      polygon.Set(mapped, n);
      fixture.shape = &polygon;
    }
    fixture.density = 1;
    fixture.friction = collider->material.friction;
    fixture.restitution = collider->material.restitution;
    fixture.restitutionThreshold = collider->material.restitutionThreshold;
    fixture.isSensor = collider->IsTrigger();
    body->CreateFixture(&fixture);
  }
  for (const auto& [rb, body] : bodies) {
    if (body->GetType() == b2_dynamicBody) {
      b2MassData mass;
      body->GetMassData(&mass);
      const float ratio = rb->mass / mass.mass;
      mass.mass = rb->mass;
      mass.I *= ratio;
      body->SetMassData(&mass);
    }
  }
  return world;
}

// Counts the ball's contacts that begin (sensors aside), as the game's dispatch would hear them.
struct BallContacts : b2ContactListener {
  const b2Body* ball = nullptr;
  int begun = 0;
  void BeginContact(b2Contact* contact) override {
    const b2Fixture* a = contact->GetFixtureA();
    const b2Fixture* b = contact->GetFixtureB();
    begun += !a->IsSensor() && !b->IsSensor() && (a->GetBody() == ball || b->GetBody() == ball);
  }
};

constexpr double kTargetRatio = 1.3;

// Steps the level through the game and its copy through raw Box2D, interleaved. `isPainting`: with
// the ball's contact effects, or with its contact handler ignoring every contact (its body reference
// cleared, as for a ball at rest), which leaves the cost of PhysicsWorld itself: syncing, writing
// back, collecting and delivering events.
void RunInterleaved(benchmark::State& state, bool isPainting) {
  const std::unique_ptr<GameSession> session = MakeLevel();
  Engine& engine = session->GetEngine();
  if (!isPainting) {
    engine.Find("Player")->Get<PlayerCollisionHandler>()->rb = {};
  }
  PhysicsWorld& physics = engine.Get<PhysicsWorld>();
  BallContacts listener;
  std::unique_ptr<b2World> raw;
  const auto mirror = [&] {
    b2Body* ball = nullptr;
    raw = MirrorWorld(engine, ball);
    listener.ball = ball;
    raw->SetContactListener(&listener);
  };
  mirror();
  std::size_t contacts = 0;  // each obstacle contact leaves one floor splat
  double gameSeconds = 0, rawSeconds = 0;
  int steps = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    physics.Advance(kStep);
    const auto between = std::chrono::steady_clock::now();
    raw->Step(static_cast<float>(kStep), 8, 3);
    const auto end = std::chrono::steady_clock::now();
    const double game = std::chrono::duration<double>(between - start).count();
    gameSeconds += game;
    rawSeconds += std::chrono::duration<double>(end - between).count();
    state.SetIterationTime(game);
    if (++steps % kStepsPerAttempt == 0) {
      contacts += engine.FindAllWithTag("FloorColorSplat").size();
      ClearSplats(*session);
      mirror();
    }
    if (engine.Find("Player")->Get<Rigidbody2D>()->Velocity() == Vec2{0, 0}) {
      state.SkipWithError("the ball is not in flight");
      return;
    }
  }
  const double n = std::max(steps, 1);
  state.counters["game_us"] = gameSeconds / n * 1e6;
  state.counters["raw_us"] = rawSeconds / n * 1e6;
  state.counters["ratio"] = rawSeconds > 0 ? gameSeconds / rawSeconds : 0;
  state.counters["target_ratio"] = kTargetRatio;
  state.counters["raw_contacts_per_100_steps"] = 100.0 * listener.begun / n;
  if (isPainting) {
    state.counters["contacts_per_100_steps"] = 100.0 * static_cast<double>(contacts) / n;
  }
}

void BM_GameStepBesideRaw(benchmark::State& state) {
  RunInterleaved(state, true);
}
BENCHMARK(BM_GameStepBesideRaw)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_GameStepWithoutContactEffectsBesideRaw(benchmark::State& state) {
  RunInterleaved(state, false);
}
BENCHMARK(BM_GameStepWithoutContactEffectsBesideRaw)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ink

BENCHMARK_MAIN();
