/*
 * Runs particle emitters inside a small test engine and checks what they emit, where particles go,
 * how they look and how emitters are read from data. Most tests build an emitter through the
 * ParticlesTest fixture, which quiets it first and then switches on just the behaviour under test.
 * Time moves only when frames are run, so expected counts and positions follow from the number of
 * frames. Emit and Clear act at once, and Particles() resolves the live particles against a
 * transform whenever it is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/data/data_library.hpp"
#include "platform/data/instantiate.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/scene/engine.hpp"
#include "support/allocation_counter.hpp"
#include "support/game_data.hpp"
#include "support/test_engine.hpp"
#include "ui_test_support.hpp"

namespace ink {
namespace {

using support::PlatformRegistry;
using ui_test::SetField;

// The engine takes the frame time as a double, while the expected positions are worked out with
// the float.
constexpr double kFrame = 1.0 / 60;
constexpr float kDt = 1.0f / 60;

// Emits nothing by itself; particles stand still and live long, so tests switch on only what they test.
void Quiet(ParticleEmitter& e) {
  e.rateOverTime = 0;
  // Ten seconds is longer than the tests that rely on this default run, so a particle count there
  // equals the number of births.
  e.startLifetime = {10, 10};
  e.startSpeed = {0, 0};
}

// Each test gets a fresh engine, so no particles or objects carry over from another test.
class ParticlesTest : public ::testing::Test {
 protected:
  ParticlesTest() { engine.GetLog().SetEcho(false); }

  // An emitter on a new root object, its fields set by `setUp` before the object joins the scene
  // (as data would set them).
  ParticleEmitter& MakeEmitter(const std::function<void(ParticleEmitter&)>& setUp) {
    // The object stays outside the scene until Attach, so activation sees the final field values.
    // Setting them afterwards would test a change on a running emitter instead. The returned
    // reference is good only as long as the object lives, so it must not be used once the object
    // is destroyed.
    auto object = engine.NewObject("Emitter");
    auto& emitter = object->Add<ParticleEmitter>();
    Quiet(emitter);
    setUp(emitter);
    engine.Attach(std::move(object));
    return emitter;
  }
  void Frames(int count, double seconds = kFrame) {
    for (int i = 0; i < count; ++i) {
      engine.RunFrame(seconds);
    }
  }

  TestEngine engine{EngineDef{}};
};

// ---- Emission ---------------------------------------------------------------------------------------

struct RateCase {
  // Rate is in particles per second, and the test lasts frames / fps seconds: 150 frames at 60 fps
  // make 2.5 s.
  float rate;
  int fps;
  int frames;
};

class EmissionRate : public ParticlesTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(EmissionRate, GivesRateTimesTimeWithinOne) {
  const RateCase& c = GetParam();
  ParticleEmitter& emitter = MakeEmitter([&](ParticleEmitter& e) {
    e.rateOverTime = c.rate;
    e.duration = 0.7f;  // several cycles: the rate's fraction carries across cycle ends
    // Well above the largest expected count, 2000 per second for half a second, so the cap cannot
    // hide a wrong rate.
    e.maxParticles = 100000;
  });
  Frames(c.frames, 1.0 / c.fps);
  // For 33 per second over 2.5 s this is 82.5, so 82 and 83 both pass. Losing the fraction at each
  // cycle end would add up and fall outside the tolerance.
  const float expected = c.rate * static_cast<float>(c.frames) / static_cast<float>(c.fps);
  EXPECT_NEAR(static_cast<float>(emitter.ParticleCount()), expected, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Rates, EmissionRate,
                         ::testing::Values(RateCase{10, 60, 60}, RateCase{33, 60, 150}, RateCase{45, 30, 45},
                                           RateCase{7, 144, 500}, RateCase{2000, 60, 30}),
                         [](const auto& info) {
                           // Test names may not hold a decimal point, so the rate is cut to a
                           // whole number first, giving names such as 33PerSecondAt60Fps. Rates
                           // that differ only after the point would collide.
                           return std::to_string(static_cast<int>(info.param.rate)) + "PerSecondAt" +
                                  std::to_string(info.param.fps) + "Fps";
                         });

// Exactly one particle is due per frame, so a sum that rounds to just under one would skip a frame
// and then give two. Checking after each frame catches that, where a final count would not.
TEST_F(ParticlesTest, RateOfTheFrameRateGivesOneParticleEveryFrame) {
  ParticleEmitter& emitter = MakeEmitter([](ParticleEmitter& e) { e.rateOverTime = 60; });
  for (std::size_t frame = 1; frame <= 120; ++frame) {
    Frames(1);
    ASSERT_EQ(emitter.ParticleCount(), frame);
  }
}

// The counts go 25, then 25 + 3 = 28, then 28 + 25 = 53 when the cycle comes round. The checks
// stay at least one frame away from 0.5 s and 1 s, so rounding of the summed time cannot decide
// the result.
TEST_F(ParticlesTest, BurstsFireExactlyTheirCountOncePerCycle) {
  ParticleEmitter& emitter = MakeEmitter([](ParticleEmitter& e) {
    e.bursts = {{.time = 0, .count = 25}, {.time = 0.5f, .count = 3}};
    e.duration = 1;
  });
  Frames(1);
  EXPECT_EQ(emitter.ParticleCount(), 25u);
  Frames(28);  // 29 frames: 0.47 s
  EXPECT_EQ(emitter.ParticleCount(), 25u);
  Frames(3);  // 32 frames: the burst at 0.5 s is behind
  EXPECT_EQ(emitter.ParticleCount(), 28u);
  Frames(27);  // 59 frames: the first cycle is not over
  EXPECT_EQ(emitter.ParticleCount(), 28u);
  Frames(2);  // 61 frames: the second cycle has started
  EXPECT_EQ(emitter.ParticleCount(), 53u);
}

TEST_F(ParticlesTest, OneCycleWithoutLoopingThenEmissionStops) {
  ParticleEmitter& emitter = MakeEmitter([](ParticleEmitter& e) {
    e.rateOverTime = 60;
    e.bursts = {{.time = 0, .count = 5}};
    e.duration = 0.5f;
    e.isLooping = false;
  });
  // Forty frames are 0.67 s, past the single cycle of 0.5 s. That cycle gives 30 particles from
  // the rate and 5 from the burst, and its end clears isEmitting without a call to Stop.
  Frames(40);
  EXPECT_FALSE(emitter.isEmitting);
  EXPECT_NEAR(static_cast<float>(emitter.ParticleCount()), 5 + 30, 1.0f);
  const std::size_t count = emitter.ParticleCount();
  // Still within the 10 s lifetime, so the count may neither grow nor shrink. The emitter counts
  // as alive because particles remain, although emission is over.
  Frames(60);
  EXPECT_EQ(emitter.ParticleCount(), count);
  EXPECT_TRUE(emitter.IsAlive());
}

// A burst particle does not age in the frame of its birth, and it dies in the frame in which its
// age reaches the lifetime. IsAlive turns false here because emission has ended and no particle is
// left.
TEST_F(ParticlesTest, ParticlesDieAtTheEndOfTheirLifetime) {
  ParticleEmitter& emitter = MakeEmitter([](ParticleEmitter& e) {
    e.bursts = {{.time = 0, .count = 10}};
    e.duration = 0.1f;
    e.isLooping = false;
    e.startLifetime = {0.5f, 0.5f};
  });
  Frames(30);  // born at the end of frame 1: 29 frames old
  EXPECT_EQ(emitter.ParticleCount(), 10u);
  Frames(1);  // 30 frames old: 0.5 s
  EXPECT_EQ(emitter.ParticleCount(), 0u);
  EXPECT_FALSE(emitter.IsAlive());
}

// About 17 births are due per frame, and the burst of 50 alone exceeds the cap. The count can stay
// at 20 only if deaths free their places before the births of the same frame. The other order
// would leave gaps.
TEST_F(ParticlesTest, MaxParticlesCapsEveryWayOfEmitting) {
  ParticleEmitter& emitter = MakeEmitter([](ParticleEmitter& e) {
    e.rateOverTime = 1000;
    e.bursts = {{.time = 0, .count = 50}};
    e.startLifetime = {0.2f, 0.3f};
    e.maxParticles = 20;
  });
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    ASSERT_EQ(emitter.ParticleCount(), 20u) << "frame " << i;  // dying ones are replaced at once
  }
  // A direct Emit obeys the same cap, so with 20 alive it adds nothing.
  emitter.Emit(5);
  EXPECT_EQ(emitter.ParticleCount(), 20u);
}

TEST_F(ParticlesTest, StopLetsLiveParticlesFinish) {
  ParticleEmitter& emitter = MakeEmitter([](ParticleEmitter& e) {
    e.rateOverTime = 60;
    e.startLifetime = {0.5f, 0.5f};
  });
  Frames(60);
  const std::size_t live = emitter.ParticleCount();
  // One birth per frame and a life of 30 frames give about 30 alive. The bound leaves one frame
  // for rounding.
  ASSERT_GE(live, 29u);
  emitter.Stop();
  EXPECT_FALSE(emitter.isEmitting);
  Frames(1);
  EXPECT_LT(emitter.ParticleCount(), live);  // the oldest died, none was born
  EXPECT_GT(emitter.ParticleCount(), 0u);
  EXPECT_TRUE(emitter.IsAlive());
  // The youngest particle was born just before Stop, so 30 more frames outlast its half second.
  Frames(30);
  EXPECT_EQ(emitter.ParticleCount(), 0u);
  EXPECT_FALSE(emitter.IsAlive());
}

TEST_F(ParticlesTest, SwitchingEmissionOnStartsANewCycleEachTime) {
  // A burst emitter that waits, switched on and off again a frame later: one burst per switch.
  ParticleEmitter& emitter = MakeEmitter([](ParticleEmitter& e) {
    e.isEmitting = false;
    e.bursts = {{.time = 0, .count = 8}};
    e.duration = 1;
  });
  Frames(5);
  EXPECT_EQ(emitter.ParticleCount(), 0u);
  // Switching on starts the cycle at time 0, and the burst fires in the frame that follows. The
  // second frame runs with emission off.
  const auto burst = [&] {
    emitter.SetEmission(true);
    Frames(1);
    emitter.SetEmission(false);
    Frames(1);
  };
  burst();
  EXPECT_EQ(emitter.ParticleCount(), 8u);
  burst();
  EXPECT_EQ(emitter.ParticleCount(), 16u);
  // Switching on while already emitting does not start the cycle again.
  emitter.Play();
  Frames(1);
  emitter.Play();
  Frames(1);
  // This is 16 + 8. Only the first Play starts a cycle, since emission was off before it. If the
  // second one restarted the cycle too, the count would be 32.
  EXPECT_EQ(emitter.ParticleCount(), 24u);
}

TEST_F(ParticlesTest, ActivationStartsCleanWithTheDataEmission) {
  ParticleEmitter& emitter = MakeEmitter([](ParticleEmitter& e) {
    e.bursts = {{.time = 0, .count = 4}};
    e.duration = 0.1f;
    e.isLooping = false;
  });
  Frames(10);
  ASSERT_EQ(emitter.ParticleCount(), 4u);
  ASSERT_FALSE(emitter.isEmitting);  // the one cycle is over
  // Nothing runs between switching off and on, so the empty emitter and the renewed isEmitting
  // below come from the activation itself. The burst then fires again in the next frame.
  emitter.Object().SetActive(false);
  emitter.Object().SetActive(true);
  EXPECT_EQ(emitter.ParticleCount(), 0u);
  EXPECT_TRUE(emitter.isEmitting);
  Frames(1);
  EXPECT_EQ(emitter.ParticleCount(), 4u);
}

// No frame is run here: Emit and Clear take effect within the call. A negative count is accepted
// and adds nothing.
TEST_F(ParticlesTest, EmitAndClearWorkWhetherEmittingOrNot) {
  ParticleEmitter& emitter = MakeEmitter([](ParticleEmitter& e) { e.isEmitting = false; });
  emitter.Emit(7);
  EXPECT_EQ(emitter.ParticleCount(), 7u);
  EXPECT_TRUE(emitter.IsAlive());
  emitter.Emit(-3);
  EXPECT_EQ(emitter.ParticleCount(), 7u);
  emitter.Clear();
  EXPECT_EQ(emitter.ParticleCount(), 0u);
  EXPECT_TRUE(emitter.Particles().empty());
  EXPECT_FALSE(emitter.IsAlive());
}

// A cycle of no length never uses up any frame time, so a loop that runs cycles until the time is
// spent would not end. The test needs the frame to finish and still emit something.
TEST_F(ParticlesTest, ZeroDurationLoopDoesNotStallTheFrame) {
  ParticleEmitter& emitter = MakeEmitter([](ParticleEmitter& e) {
    e.duration = 0;
    e.bursts = {{.time = 0, .count = 1}};
    e.maxParticles = 100000;
  });
  Frames(1);
  EXPECT_GT(emitter.ParticleCount(), 0u);
}

// ---- Placement ------------------------------------------------------------------------------------

// One particle flying along the emitter's +x axis at 1 unit/s, 0.1 across.
void OneStraightParticle(ParticleEmitter& e) {
  e.isEmitting = false;
  e.shape = EmitterShape::Cone;
  // With no angle and no radius the cone has nothing left to draw at random: the particle starts
  // at the emitter's origin and flies straight along +x. Speed and size have equal ends for the
  // same reason.
  e.shapeAngle = 0;
  e.shapeRadius = 0;
  e.startSpeed = {1, 1};
  e.startSize = {0.1f, 0.1f};
}

// The first group of values is expected straight after the object is changed, with no frame in
// between, and afterMoreTime is expected 0.1 s later.
struct SpaceCase {
  const char* name;
  SimulationSpace space;
  Vec2 afterMove;  // world position once the object has moved, turned and grown
  float size;
  float rotation;
  Vec2 afterMoreTime;
};

class SimulationSpaces : public ParticlesTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(SimulationSpaces, DecideWhetherParticlesFollowTheObject) {
  const SpaceCase& c = GetParam();
  ParticleEmitter& emitter = MakeEmitter([&](ParticleEmitter& e) {
    OneStraightParticle(e);
    e.simulationSpace = c.space;
  });
  emitter.Emit(1);
  Frames(30);  // 0.5 s along +x
  ASSERT_EQ(emitter.Particles().size(), 1u);
  EXPECT_NEAR(emitter.Particles()[0].position.x, 0.5f, 1e-4f);

  SceneObject& object = emitter.Object();
  object.SetLocalPosition({2, 1, 0});
  object.SetLocalRotation(90);
  object.SetLocalScale({2, 2, 1});
  // Taken before another frame runs, so the difference comes from resolving against the object's
  // new transform, not from simulation. The particle is copied because the span shows the
  // emitter's current state.
  const Particle moved = emitter.Particles()[0];
  EXPECT_NEAR(moved.position.x, c.afterMove.x, 1e-4f) << c.name;
  EXPECT_NEAR(moved.position.y, c.afterMove.y, 1e-4f) << c.name;
  EXPECT_NEAR(moved.size, c.size, 1e-5f) << c.name;
  EXPECT_NEAR(moved.rotation, c.rotation, 1e-4f) << c.name;

  Frames(6);  // 0.1 s more
  const Particle later = emitter.Particles()[0];
  EXPECT_NEAR(later.position.x, c.afterMoreTime.x, 1e-4f) << c.name;
  EXPECT_NEAR(later.position.y, c.afterMoreTime.y, 1e-4f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Spaces, SimulationSpaces,
    ::testing::Values(
        // Local: (0.5, 0) in the object's frame, doubled, turned to +y, moved to (2, 1); it keeps flying
        // along the object's +x, now the world's +y, at twice the world speed.
        SpaceCase{"Local", SimulationSpace::Local, {2, 2}, 0.2f, 90, {2, 2.2f}},
        // World: it stays where it was and flies on along the world's +x.
        SpaceCase{"World", SimulationSpace::World, {0.5f, 0}, 0.1f, 0, {0.6f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A World particle takes position, angle and scale from the object at birth and keeps them. Born
// at (1, 0), flying up at 1 × 2 units per second, it reaches (1, 1) after 0.5 s, and moving the
// object to (-3, -3) does not drag it along.
TEST_F(ParticlesTest, WorldParticlesAreBornWithTheObjectsTransform) {
  ParticleEmitter& emitter = MakeEmitter([](ParticleEmitter& e) {
    OneStraightParticle(e);
    e.simulationSpace = SimulationSpace::World;
  });
  SceneObject& object = emitter.Object();
  object.SetLocalPosition({1, 0, 0});
  object.SetLocalRotation(90);
  object.SetLocalScale({2, 2, 1});
  emitter.Emit(1);
  Frames(30);
  object.SetLocalPosition({-3, -3, 0});
  const Particle p = emitter.Particles()[0];
  EXPECT_NEAR(p.position.x, 1, 1e-4f);
  EXPECT_NEAR(p.position.y, 1, 1e-4f);  // 0.5 s up at twice the speed
  EXPECT_NEAR(p.size, 0.2f, 1e-5f);
  EXPECT_NEAR(p.rotation, 90, 1e-4f);
}

TEST_F(ParticlesTest, ParticlesAreResolvedAgainstAGivenTransform) {
  ParticleEmitter& emitter = MakeEmitter(OneStraightParticle);
  emitter.Emit(1);
  Frames(30);
  // The object itself stays at the origin, so the height of 3 can only come from the transform
  // passed in.
  const Affine2 drawn = Affine2::FromTrs({0, 3}, 0, {1, 1});
  EXPECT_NEAR(emitter.Particles(drawn)[0].position.x, 0.5f, 1e-4f);
  EXPECT_NEAR(emitter.Particles(drawn)[0].position.y, 3, 1e-4f);
}

TEST_F(ParticlesTest, GravityPullsDownTheWorldInBothSpaces) {
  for (SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
    ParticleEmitter& emitter = MakeEmitter([&](ParticleEmitter& e) {
      e.isEmitting = false;
      e.gravity = 1;
      e.simulationSpace = space;
    });
    emitter.Object().SetLocalRotation(90);  // a Local particle must still fall down the world
    emitter.Emit(1);
    Frames(60);
    // Velocity first, then position, each frame: 9.81 × dt² × (1 + 2 + ... + 60).
    const float fallen = 9.81f * kDt * kDt * (60 * 61 / 2);
    const Particle p = emitter.Particles()[0];
    EXPECT_NEAR(p.position.x, 0, 1e-3f);
    EXPECT_NEAR(p.position.y, -fallen, 1e-3f);
    // The emitter reference is dead after this. The extra frame runs before the next space gets
    // its own emitter.
    engine.Destroy(emitter.Object());
    Frames(1);
  }
}

struct ShapeCase {
  const char* name;
  std::function<void(ParticleEmitter&)> setUp;
  // Checks one particle's start position and its unit direction of flight.
  std::function<void(Vec2 position, Vec2 direction)> check;
};

class EmitterShapes : public ParticlesTest, public ::testing::WithParamInterface<ShapeCase> {};

// Positions are read before any frame, so they are birthplaces, and one frame of movement at speed
// 1 then gives the direction. Pairing by index works because no particle dies in between and the
// order is kept.
TEST_P(EmitterShapes, PlaceAndAimNewParticles) {
  const ShapeCase& c = GetParam();
  ParticleEmitter& emitter = MakeEmitter([&](ParticleEmitter& e) {
    e.isEmitting = false;
    e.startSpeed = {1, 1};
    c.setUp(e);
  });
  emitter.Emit(300);
  std::vector<Vec2> start;
  for (const Particle& p : emitter.Particles()) {
    start.push_back(p.position);
  }
  Frames(1);
  const std::span<const Particle> moved = emitter.Particles();
  ASSERT_EQ(moved.size(), start.size());
  // No component of a unit vector exceeds 1, so the first direction replaces the starting value or
  // equals it.
  float minX = 1, minY = 1;
  for (std::size_t i = 0; i < start.size(); ++i) {
    const Vec2 direction = (moved[i].position - start[i]) / kDt;
    // Stops the test here if the speed is wrong, because the shape's check expects a unit
    // direction.
    ASSERT_NEAR(direction.Length(), 1, 1e-3f) << c.name << " particle " << i;
    c.check(start[i], direction);
    minX = std::min(minX, direction.x);
    minY = std::min(minY, direction.y);
  }
  // The case is chosen by its name. A new shape that should emit all round gets this spread check
  // only if its name starts with "Circle". The cone and box aim to one side and would fail it.
  if (std::string(c.name) == "Point" || std::string(c.name).starts_with("Circle")) {
    EXPECT_LT(minX, -0.9f) << "directions spread all round";
    EXPECT_LT(minY, -0.9f) << "directions spread all round";
  }
}

// A circle's particles fly straight away from its centre, so the normalised start position is the
// expected direction. This needs a position clearly away from the centre, where no outward
// direction exists.
void ExpectRadial(Vec2 position, Vec2 direction) {
  const Vec2 outward = position.Normalized();
  EXPECT_NEAR(direction.x, outward.x, 1e-3f);
  EXPECT_NEAR(direction.y, outward.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, EmitterShapes,
    ::testing::Values(ShapeCase{"Point", [](ParticleEmitter& e) { e.shape = EmitterShape::Point; },
                                [](Vec2 p, Vec2) {
                                  EXPECT_EQ(p, (Vec2{0, 0}));
                                }},
                      ShapeCase{"CircleEdge",
                                [](ParticleEmitter& e) {
                                  e.shape = EmitterShape::Circle;
                                  e.shapeRadius = 0.5f;
                                  e.isEmittingFromEdge = true;
                                },
                                [](Vec2 p, Vec2 d) {
                                  EXPECT_NEAR(p.Length(), 0.5f, 1e-5f);
                                  ExpectRadial(p, d);
                                }},
                      ShapeCase{"CircleArea",
                                [](ParticleEmitter& e) {
                                  e.shape = EmitterShape::Circle;
                                  e.shapeRadius = 0.5f;
                                },
                                [](Vec2 p, Vec2 d) {
                                  EXPECT_LE(p.Length(), 0.5f + 1e-5f);
                                  // Very near the centre, rounding decides the direction, so those
                                  // few particles are checked for distance alone.
                                  if (p.Length() > 1e-3f) {
                                    ExpectRadial(p, d);
                                  }
                                }},
                      ShapeCase{"Cone",
                                [](ParticleEmitter& e) {
                                  e.shape = EmitterShape::Cone;
                                  e.shapeRadius = 0.2f;
                                  e.shapeAngle = 30;
                                },
                                [](Vec2 p, Vec2 d) {
                                  // The cone's base is a line across the flight axis, so births
                                  // spread only in y.
                                  EXPECT_EQ(p.x, 0);
                                  EXPECT_LE(std::fabs(p.y), 0.2f + 1e-6f);
                                  // The turn from +x grows with the distance from the base's centre.
                                  EXPECT_NEAR(std::atan2(d.y, d.x) * kRadToDeg, p.y / 0.2f * 30, 0.1f);
                                }},
                      ShapeCase{"Box",
                                [](ParticleEmitter& e) {
                                  e.shape = EmitterShape::Box;
                                  e.shapeBoxSize = {2, 1};
                                },
                                [](Vec2 p, Vec2 d) {
                                  // The box is centred on the emitter, so a size of {2, 1} reaches
                                  // 1 to either side in x and 0.5 in y. Its particles all fly
                                  // along +x.
                                  EXPECT_LE(std::fabs(p.x), 1 + 1e-6f);
                                  EXPECT_LE(std::fabs(p.y), 0.5f + 1e-6f);
                                  EXPECT_NEAR(d.x, 1, 1e-3f);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticlesTest, CircleAreaFillsTheDiscEvenly) {
  ParticleEmitter& emitter = MakeEmitter([](ParticleEmitter& e) {
    e.isEmitting = false;
    e.shape = EmitterShape::Circle;
    e.shapeRadius = 1;
  });
  emitter.Emit(1000);
  int inner = 0;  // within half the radius: a quarter of the area
  for (const Particle& p : emitter.Particles()) {
    inner += p.position.Length() < 0.5f ? 1 : 0;
  }
  // Drawing the radius evenly instead of the area would put about 500 particles here. For an even
  // disc the standard deviation is about 14, so a margin of 60 leaves room for chance without
  // letting that mistake pass.
  EXPECT_NEAR(inner, 250, 60);
}

// ---- Looks ----------------------------------------------------------------------------------------

TEST_F(ParticlesTest, ColourAndSizeFollowTheParticlesAge) {
  ParticleEmitter& emitter = MakeEmitter([](ParticleEmitter& e) {
    e.isEmitting = false;
    e.startLifetime = {1, 1};
    e.startSize = {0.1f, 0.1f};
    e.startColor = {1, 0.5f, 1, 1};
    // At half life this gives (0.5, 1, 0.5) with alpha 0.5. Multiplied by the start colour, whose
    // green is 0.5, it becomes 0.5 in all four channels.
    e.colorOverLifetime = Gradient({{{1, 1, 0, 1}, 0}, {{0, 1, 1, 1}, 1}}, {{1, 0}, {0, 1}});
    // The tangents of -1 match the slope between the keys, so the curve is a straight line and
    // gives 0.5 at half life: 0.1 × 0.5 = 0.05.
    e.sizeOverLifetime =
        AnimationCurve({{.time = 0, .value = 1, .outTangent = -1}, {.time = 1, .value = 0, .inTangent = -1}});
  });
  emitter.Emit(1);
  Frames(30);  // half its life
  Particle p = emitter.Particles()[0];
  EXPECT_TRUE(Color::Approx(p.color, {0.5f, 0.5f, 0.5f, 0.5f}))
      << p.color.r << " " << p.color.g << " " << p.color.b << " " << p.color.a;
  EXPECT_NEAR(p.size, 0.05f, 1e-5f);
  // A new gradient recolours live particles at once (a recoloured ball's burst in flight).
  emitter.colorOverLifetime.SetKeys({{{0, 0, 1, 1}, 0}}, {{1, 0}});
  // No frame has run since the keys were replaced, so the colour must be worked out on reading and
  // not stored at birth.
  p = emitter.Particles()[0];
  EXPECT_TRUE(Color::Approx(p.color, {0, 0, 1, 1}));
}

TEST_F(ParticlesTest, StartValuesAreDrawnWithinTheirRanges) {
  ParticleEmitter& emitter = MakeEmitter([](ParticleEmitter& e) {
    e.isEmitting = false;
    e.startSize = {0.1f, 0.3f};
    e.startRotation = {-45, 45};
  });
  emitter.Emit(200);
  float minSize = 1, maxSize = 0;
  for (const Particle& p : emitter.Particles()) {
    ASSERT_GE(p.size, 0.1f);
    ASSERT_LE(p.size, 0.3f);
    ASSERT_GE(p.rotation, -45);
    ASSERT_LE(p.rotation, 45);
    minSize = std::min(minSize, p.size);
    maxSize = std::max(maxSize, p.size);
  }
  // The two limits each mark off a tenth of the range. With 200 even draws the chance of missing
  // either is tiny, so this shows that the whole range is used.
  EXPECT_LT(minSize, 0.12f);
  EXPECT_GT(maxSize, 0.28f);
}

TEST_F(ParticlesTest, SpinTurnsEachParticleAtItsDrawnSpeed) {
  ParticleEmitter& emitter = MakeEmitter([](ParticleEmitter& e) {
    e.isEmitting = false;
    e.startRotation = {10, 10};
    e.rotationSpeed = {90, 90};
  });
  emitter.Emit(1);
  Frames(30);
  // Half a second at 90 degrees per second adds 45 to the start rotation of 10. Without alignment
  // to the velocity the stretch stays at 1.
  EXPECT_NEAR(emitter.Particles()[0].rotation, 10 + 45, 1e-3f);
  EXPECT_EQ(emitter.Particles()[0].stretch, 1);
}

// A spark is drawn along its flight, `lengthScale` times as long as wide, in either space and
// whatever its start rotation.
TEST_F(ParticlesTest, AlignedParticlesPointWhereTheyFly) {
  for (SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
    ParticleEmitter& emitter = MakeEmitter([&](ParticleEmitter& e) {
      OneStraightParticle(e);  // along the object's +x
      e.simulationSpace = space;
      // An angle that must not show in the result: alignment replaces the start rotation, so the
      // particle is drawn at the object's 30 degrees.
      e.startRotation = {33, 33};
      e.isAlignedToVelocity = true;
      e.lengthScale = 4;
    });
    emitter.Object().SetLocalRotation(30);
    emitter.Emit(1);
    // In Local space the particle turns with the object, so the object is left at 30. In World
    // space the flight was fixed at birth, and turning to -60 has to leave it at 30.
    emitter.Object().SetLocalRotation(
        space == SimulationSpace::Local ? 30 : -60);  // World: turning later changes nothing
    const Particle p = emitter.Particles()[0];
    EXPECT_NEAR(p.rotation, 30, 1e-3f);
    EXPECT_EQ(p.stretch, 4);
  }
}

// ---- Emission along travel ------------------------------------------------------------------------

class TravelTest : public ParticlesTest {
 protected:
  // The rate over time stays at 0 from Quiet, so births here come only from distance travelled.
  ParticleEmitter& MakeTrail(float rate, SimulationSpace space = SimulationSpace::World) {
    return MakeEmitter([&](ParticleEmitter& e) {
      e.rateOverDistance = rate;
      e.simulationSpace = space;
      e.startSpeed = {1, 1};  // flying outward, so a particle's age shows in its place
      e.startLifetime = {10, 10};
    });
  }
  // Moves the emitter's object by `step` (world units) every frame.
  void Travel(ParticleEmitter& emitter, Vec2 step, int frames) {
    for (int i = 0; i < frames; ++i) {
      // The object is moved before the frame runs, so the frame sees the step as travel made
      // within it. It has no parent, so its local position is also its world position.
      emitter.Object().SetLocalPosition(emitter.Object().LocalPosition() + Vec3{step.x, step.y, 0});
      Frames(1);
    }
  }
};

TEST_F(TravelTest, GivesRateTimesDistanceAndNothingWhileStill) {
  ParticleEmitter& emitter = MakeTrail(20);
  Frames(10);
  EXPECT_EQ(emitter.ParticleCount(), 0u) << "an emitter at rest leaves no trail";
  // Sixty steps of 0.07 are 4.2 units, and at 20 per unit that makes 84. One particle may be
  // pending as a fraction, and the extra 0.01 absorbs rounding.
  Travel(emitter, {0.07f, 0}, 60);  // 4.2 units
  EXPECT_NEAR(static_cast<float>(emitter.ParticleCount()), 84, 1.01f);
  Frames(10);
  EXPECT_NEAR(static_cast<float>(emitter.ParticleCount()), 84, 1.01f);
}

// Particles owed in one frame are spread evenly back along the stretch travelled, each born as old as
// the part of the frame since the object passed there.
TEST_F(TravelTest, BirthsAreSpreadAlongTheStretchOfTheFrame) {
  ParticleEmitter& emitter = MakeTrail(10);
  emitter.startSpeed = {0, 0};
  // A frame at rest comes first, so the next step is measured from the origin and is exactly 0.5
  // long.
  Frames(1);
  Travel(emitter, {0.5f, 0}, 1);  // five particles, at 0.1, 0.2, ... 0.5
  ASSERT_EQ(emitter.ParticleCount(), 5u);
  for (int k = 0; k < 5; ++k) {
    // The index follows the path: Particles()[0] is the one born earliest on the stretch.
    EXPECT_NEAR(emitter.Particles()[k].position.x, 0.1f * static_cast<float>(k + 1), 1e-4f) << k;
  }
  // The oldest, born at the start of the stretch, is almost a whole frame old: flying at 1 unit per
  // second it has come 0.8 of a frame's flight from its birthplace.
  emitter.Clear();
  emitter.startSpeed = {1, 1};
  emitter.shape = EmitterShape::Cone;
  emitter.shapeAngle = 0;
  emitter.shapeRadius = 0;
  emitter.Object().SetLocalRotation(90);  // flying up, across the stretch
  Travel(emitter, {0.5f, 0}, 1);
  ASSERT_EQ(emitter.ParticleCount(), 5u);
  // The first birth falls at 0.1 of a 0.5 step, a fifth of the way through the frame, which leaves
  // 0.8 of the frame to fly. The last is born at the very end and has not moved yet.
  EXPECT_NEAR(emitter.Particles()[0].position.y, 0.8f * kDt, 1e-5f);
  EXPECT_NEAR(emitter.Particles()[4].position.y, 0, 1e-5f);
}

TEST_F(TravelTest, AJumpLeavesNoLineOfParticles) {
  ParticleEmitter& emitter = MakeTrail(20);
  // A step of 3 units is longer than this, so it counts as being placed elsewhere and owes
  // nothing. The two steps of 0.5 that follow are shorter and give 1 × 20 particles.
  emitter.jumpDistance = 1;
  Frames(1);
  Travel(emitter, {3, 0}, 1);  // placed elsewhere
  EXPECT_EQ(emitter.ParticleCount(), 0u);
  Travel(emitter, {0.5f, 0}, 2);  // then travelling again
  EXPECT_NEAR(static_cast<float>(emitter.ParticleCount()), 20, 1.01f);
  // Re-activation forgets where the object was.
  emitter.Object().SetActive(false);
  emitter.Object().SetLocalPosition({-5, 0, 0});
  emitter.Object().SetActive(true);
  // Raised so far that the move to -5 would count as ordinary travel. The zero below therefore
  // shows that activation dropped the old position, not that the jump rule caught it.
  emitter.jumpDistance = 100;
  Frames(1);
  EXPECT_EQ(emitter.ParticleCount(), 0u);
}

TEST_F(TravelTest, OnlyWhileEmittingAndUpToTheCap) {
  ParticleEmitter& emitter = MakeTrail(1000);
  emitter.maxParticles = 50;
  // Lets the later step of 5 units count as travel. At 1000 per unit it owes 5000 particles, of
  // which the cap lets 50 through.
  emitter.jumpDistance = 10;
  Frames(1);
  emitter.Stop();
  Travel(emitter, {0.5f, 0}, 3);
  EXPECT_EQ(emitter.ParticleCount(), 0u);
  emitter.Play();
  Travel(emitter, {5, 0}, 1);
  EXPECT_EQ(emitter.ParticleCount(), 50u);
}

// ---- Determinism and allocations ------------------------------------------------------------------

void Lively(ParticleEmitter& e) {
  // Turns on births by rate, burst and distance, and gives most start values a real range, so that
  // random draws affect nearly everything a particle shows.
  e.rateOverTime = 120;
  e.bursts = {{.time = 0, .count = 10}};
  e.duration = 0.5f;
  e.startLifetime = {0.3f, 0.6f};
  e.startSpeed = {0.5f, 2};
  e.startSize = {0.05f, 0.2f};
  e.startRotation = {0, 360};
  e.rotationSpeed = {-90, 90};
  e.rateOverDistance = 30;
  e.shape = EmitterShape::Circle;
  e.simulationSpace = SimulationSpace::World;
  e.gravity = 0.2f;
  e.maxParticles = 200;
}

// Each run has its own engine, so the seed is the only difference between two runs. Ninety frames
// pass several cycles and lifetimes.
std::vector<Particle> RunLively(std::uint64_t seed) {
  EngineDef def;
  def.randomSeed = seed;
  TestEngine engine{def};
  engine.GetLog().SetEcho(false);
  Lively(engine.CreateObject("Emitter").Add<ParticleEmitter>());
  for (int i = 0; i < 90; ++i) {
    engine.RunFrame(kFrame);
  }
  const std::span<const Particle> view = engine.FindComponent<ParticleEmitter>()->Particles();
  // Copied out because the span refers to particles that go away with the engine at the end of
  // this function.
  return {view.begin(), view.end()};
}

bool SameParticles(const std::vector<Particle>& p, const std::vector<Particle>& q) {
  // With both ends given, sequences of different length are unequal and not read past their end.
  // Floats are compared exactly because a repeated run should do the same arithmetic.
  return std::equal(p.begin(), p.end(), q.begin(), q.end(), [](const Particle& a, const Particle& b) {
    return a.position == b.position && a.size == b.size && a.rotation == b.rotation && a.color == b.color;
  });
}

TEST(ParticlesDeterminism, TheSameSeedGivesTheSameParticles) {
  const std::vector<Particle> first = RunLively(7);
  // Two empty runs would also be equal, so this makes sure there is something to compare. The run
  // with seed 8 shows that the seed really has an effect.
  ASSERT_GT(first.size(), 30u);
  EXPECT_TRUE(SameParticles(first, RunLively(7)));
  EXPECT_FALSE(SameParticles(first, RunLively(8)));
}

TEST_F(ParticlesTest, SteadyStateAllocatesNothing) {
  ParticleEmitter& emitter = MakeEmitter([](ParticleEmitter& e) {
    Lively(e);
    e.sizeOverLifetime = AnimationCurve({{.time = 0, .value = 1}, {.time = 1, .value = 0}});
    e.colorOverLifetime = Gradient({{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}}, {{0, 0}, {1, 0.2f}, {0, 1}});
  });
  SceneObject& local = engine.CreateObject("LocalEmitter");
  ParticleEmitter& follower = local.Add<ParticleEmitter>();
  Lively(follower);
  follower.simulationSpace = SimulationSpace::Local;
  // Each frame also reads both emitters' particles, so resolving them for drawing is part of what
  // must not allocate. The sine movement keeps births by distance going.
  const auto frame = [&](int i) {
    emitter.Object().SetLocalPosition({std::sin(i * 0.1f), 0, 0});  // a moving emitter
    local.SetLocalRotation(static_cast<float>(i));
    engine.RunFrame(kFrame);
    return emitter.Particles().size() + follower.Particles().size();
  };
  // Two seconds of warm-up cover several cycles and more than the longest life, 0.6 s, so buffers
  // have reached their working size before counting starts.
  for (int i = 0; i < 120; ++i) {
    frame(i);
  }
  std::size_t drawn = 0;
  support::StartCountingAllocations();
  for (int i = 120; i < 300; ++i) {
    drawn += frame(i);
  }
  EXPECT_EQ(support::StopCountingAllocations(), 0);
  // An average of more than 40 particles per frame over the 180 counted frames. Without this, an
  // emitter that had stopped would pass the allocation check with ease.
  EXPECT_GT(drawn, 180u * 40);  // both emitters kept a crowd alive
}

// ---- Data -----------------------------------------------------------------------------------------

TEST_F(ParticlesTest, FieldsReadFromData) {
  // The object is never attached, so these fields are set and read without a running scene.
  auto object = engine.NewObject("FromData");
  ParticleEmitter& e = object->Add<ParticleEmitter>();
  SetField(e, "startLifetime", 2);
  SetField(e, "startSpeed", Json::parse("[1, 3]"));
  SetField(e, "bursts", Json::parse(R"([{"count": 4}, {"time": 0.25, "count": 2}])"));
  SetField(e, "shape", "Cone");
  SetField(e, "simulationSpace", "World");
  SetField(e, "colorOverLifetime", Json::parse(R"({"alphaKeys": [[1, 0], [0, 1]]})"));
  SetField(e, "rateOverDistance", 12);
  SetField(e, "jumpDistance", 0.5);
  SetField(e, "rotationSpeed", Json::parse("[-90, 90]"));
  SetField(e, "isAlignedToVelocity", true);
  SetField(e, "lengthScale", 3);
  EXPECT_EQ(e.rateOverDistance, 12);
  EXPECT_EQ(e.jumpDistance, 0.5f);
  EXPECT_EQ(e.rotationSpeed, (RandomRange{-90, 90}));
  EXPECT_TRUE(e.isAlignedToVelocity);
  EXPECT_EQ(e.lengthScale, 3);
  // A single number in the data stands for a range with equal ends, so 2 becomes {2, 2}.
  EXPECT_EQ(e.startLifetime, (RandomRange{2, 2}));
  EXPECT_EQ(e.startSpeed, (RandomRange{1, 3}));
  // The first burst gives no time in the data and gets 0.
  const std::vector<ParticleBurst> bursts = {{.time = 0, .count = 4}, {.time = 0.25f, .count = 2}};
  EXPECT_EQ(e.bursts, bursts);
  EXPECT_EQ(e.shape, EmitterShape::Cone);
  EXPECT_EQ(e.simulationSpace, SimulationSpace::World);
  EXPECT_EQ(e.colorOverLifetime.Evaluate(0.5f).a, 0.5f);
}

TEST(ParticleData, BadFieldsAreRejectedWithAReason) {
  // The check goes through the type's registered fields, looked up by name, so it needs no emitter
  // and no engine. A misspelt field name in the table fails the assertion below instead of being
  // passed over.
  const ComponentType* type = PlatformRegistry().Find("ParticleEmitter");
  ASSERT_NE(type, nullptr);
  const struct {
    const char* field;
    const char* json;
    const char* reason;
  } cases[] = {
      {"startLifetime", "[2, 1]", "min must not exceed max"},
      {"startLifetime", "[1]", "a number or [min, max]"},
      {"startSpeed", "\"fast\"", "a number or [min, max]"},
      {"startSize", "[0, 1e300]", "a number or [min, max]"},
      {"bursts", "[[0, 5]]", "item 0: expected {\"time\""},
      {"bursts", R"([{"time": 0}])", "needs a \"count\""},
      {"bursts", R"([{"count": -1}])", "burst \"count\": expected a whole number from 0"},
      {"bursts", R"([{"count": 1.5}])", "burst \"count\": expected a whole number from 0"},
      {"bursts", R"([{"count": 1}, {"time": -0.5, "count": 1}])", "item 1: burst \"time\": expected seconds"},
      {"bursts", R"([{"count": 1, "cycles": 2}])", "unknown burst key \"cycles\""},
      {"shape", "\"Sphere\"", "one of: Point, Circle, Cone, Box"},
      {"simulationSpace", "\"Screen\"", "one of: Local, World"},
      {"colorOverLifetime", R"({"alphaKeys": []})", "alphaKeys: expected a list"},
  };
  for (const auto& c : cases) {
    const FieldInfo* field = type->FindField(c.field);
    ASSERT_NE(field, nullptr) << c.field;
    std::vector<RefNeed> needs;
    CheckContext check{PlatformRegistry(), needs, {}};
    EXPECT_FALSE(field->check(Json::parse(c.json), check)) << c.field << " " << c.json;
    // As the reason is only searched for, a row may quote just the part that matters, and the
    // whole error is printed if it is not found.
    EXPECT_NE(check.error.find(c.reason), std::string::npos)
        << c.field << " " << c.json << ": " << check.error;
  }
}

TEST(ParticleData, SampleSceneLoadsAndPlays) {
  DataLibrary library(INK_SOURCE_DATA_DIR, PlatformRegistry());
  std::ifstream file(std::string(INK_SOURCE_DATA_DIR) + "/samples/particles.json");
  // Stops the test if the file cannot be opened. Otherwise the parser would get an empty text and
  // report a misleading error.
  ASSERT_TRUE(file) << "data/samples/particles.json";
  std::stringstream text;
  text << file.rdbuf();
  const SceneDef scene = library.ParseScene(text.str(), "samples/particles.json");
  TestEngine engine{EngineDef{}};
  engine.GetLog().SetEcho(false);
  InstantiateScene(engine, scene);
  for (int i = 0; i < 100; ++i) {
    engine.RunFrame(kFrame);
  }
  const std::vector<ParticleEmitter*> emitters = engine.FindComponents<ParticleEmitter>();
  ASSERT_GE(emitters.size(), 1u);
  for (ParticleEmitter* emitter : emitters) {
    // Looping is what makes the next check fair: after 100 frames a one-cycle emitter could
    // rightly have no particles left.
    EXPECT_TRUE(emitter->isLooping) << emitter->Object().Path();
    EXPECT_GT(emitter->Particles().size(), 0u) << emitter->Object().Path();
  }
}

}  // namespace
}  // namespace ink
