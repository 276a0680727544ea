#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/anim/animation_curve.hpp"
#include "platform/base/color.hpp"
#include "platform/base/gradient.hpp"
#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/scene_object.hpp"

namespace ink {

// Where new particles start and which way they fly, in the emitter object's local frame. The shapes
// that aim use the object's +x axis (rotation 0, the engine's angle convention): turn the object to
// turn the spray.
enum class EmitterShape {
  Point,   // at the object's origin, in any direction
  Circle,  // on a circle of `shapeRadius` (its edge, or anywhere on the disc), flying straight outward
  Cone,    // from a base of 2 x `shapeRadius` across the +x axis, within `shapeAngle` degrees either
           // side of +x: the further out from the centre of the base, the further the turn
  Box,     // anywhere in a rectangle of `shapeBoxSize` centred on the origin, flying along +x
};

template <>
struct EnumNames<EmitterShape> {
  static constexpr std::pair<const char*, EmitterShape> kValues[] = {{"Point", EmitterShape::Point},
                                                                     {"Circle", EmitterShape::Circle},
                                                                     {"Cone", EmitterShape::Cone},
                                                                     {"Box", EmitterShape::Box}};
};

// Local: live particles move with the emitter object (its position, rotation and scale apply at
// every frame). World: a particle is placed in the world when it is born (the object's transform
// at that moment, scale included) and stays there however the object moves afterwards.
enum class SimulationSpace { Local, World };

template <>
struct EnumNames<SimulationSpace> {
  static constexpr std::pair<const char*, SimulationSpace> kValues[] = {{"Local", SimulationSpace::Local},
                                                                        {"World", SimulationSpace::World}};
};

// A value drawn uniformly from [min, max] for each new particle; min == max is a constant.
struct RandomRange {
  float min = 0;
  float max = 0;

  friend bool operator==(const RandomRange&, const RandomRange&) = default;
};

// A number (a constant) or [min, max] with min <= max.
template <>
struct FieldCodec<RandomRange> {
  static bool Check(const Json& v, CheckContext& ctx);
  static void Read(const Json& v, RandomRange& out, LinkContext&);
};

// `count` particles at once when the emitter's cycle reaches `time` seconds (0 <= time < duration).
struct ParticleBurst {
  float time = 0;
  int count = 0;

  friend bool operator==(const ParticleBurst&, const ParticleBurst&) = default;
};

// {"time": 0, "count": 10}; time (default 0) at least 0, count at least 0.
template <>
struct FieldCodec<ParticleBurst> {
  static bool Check(const Json& v, CheckContext& ctx);
  static void Read(const Json& v, ParticleBurst& out, LinkContext&);
};

// One live particle as drawing sees it: a quad of `size` x `stretch` by `size` world units centred on
// `position` (world units), its first side along `rotation` degrees counter-clockwise, tinted by
// `color` (the start colour times the colour over lifetime, already applied).
struct Particle {
  Vec2 position;
  float size = 0;
  float rotation = 0;
  Color color;
  float stretch = 1;
};

// A particle effect simulated on the game clock: while emitting, it gives `rateOverTime` particles
// per second and its bursts, through cycles of `duration` seconds (repeated when looping; otherwise
// emission stops at the end of the first), and `rateOverDistance` particles per world unit its object
// travels (a trail: none while the object stands still). Each particle lives `startLifetime` seconds, leaves
// the emission shape at `startSpeed` world units per second, falls under `gravity` times the physics gravity,
// and is `startSize` world units across times `sizeOverLifetime`, coloured `startColor` times
// `colorOverLifetime`; both over-lifetime functions take the particle's age as a fraction of its lifetime
// (0..1). A particle turns at `rotationSpeed`, or, when `isAlignedToVelocity`, is drawn along the way it
// flies, `lengthScale` times as long as it is wide (a spark). At most `maxParticles` live at once: emission
// beyond that is dropped.
//
// Travel is the distance the object's origin moved in the world between two per-frame steps; the
// particles it owes are spread evenly along that stretch, each as old as the part of the frame since
// the object passed its birthplace, so a fast object leaves an even line, not a clump per frame. A
// move longer than `jumpDistance` in one frame is a jump (the object was placed elsewhere), not
// travel: it emits nothing. Random
// numbers come from the engine's seeded generator, so a headless run is repeatable.
//
// Emission on and off: each time the object becomes active (or the component enabled), the emitter
// starts clean (no particles, a new cycle) with emission as `isEmitting` was at creation, so an
// effect that plays on activation plays again on every re-activation. Switching emission on starts
// a new cycle, so bursts at time 0 fire in the next per-frame step: switching on, then off again
// after at least one frame, gives one short burst. Switching off lets live particles finish.
//
// Live particles are simulated in the per-frame step (an inactive or disabled emitter is frozen).
// Storage is reserved for `maxParticles` at creation: a steady state allocates nothing.
class ParticleEmitter : public Component {
 public:
  bool isEmitting = true;      // emitting now; in the data, whether it plays when its object becomes active
  float rateOverTime = 10;     // particles per second while emitting
  float rateOverDistance = 0;  // particles per world unit travelled while emitting
  float jumpDistance = 1;      // world units: a longer move in one frame emits nothing
  std::vector<ParticleBurst> bursts;
  float duration = 5;                 // seconds of one cycle (at least 1 ms counts)
  bool isLooping = true;              // cycles repeat; otherwise emission stops after one
  RandomRange startLifetime{1, 1};    // seconds
  RandomRange startSpeed{1, 1};       // world units per second
  RandomRange startSize{0.1f, 0.1f};  // world units across
  RandomRange startRotation{0, 0};    // degrees counter-clockwise
  RandomRange rotationSpeed{0, 0};    // degrees per second counter-clockwise
  bool isAlignedToVelocity = false;   // drawn along its flight; startRotation and rotationSpeed unused
  float lengthScale = 1;              // isAlignedToVelocity: length along the flight over width
  AnimationCurve sizeOverLifetime = AnimationCurve({{.time = 0, .value = 1}});  // multiplies startSize
  Color startColor;
  Gradient colorOverLifetime;  // multiplies startColor
  EmitterShape shape = EmitterShape::Point;
  float shapeRadius = 0.5f;         // Circle and Cone: local units
  bool isEmittingFromEdge = false;  // Circle: on the circle itself rather than anywhere inside
  float shapeAngle = 25;            // Cone: degrees either side of +x
  Vec2 shapeBoxSize{1, 1};          // Box: local units
  SimulationSpace simulationSpace = SimulationSpace::Local;
  // The most `maxParticles` and a burst's count may be in the data: storage is reserved up front.
  static constexpr int kMaxParticles = 100000;
  int maxParticles = 1000;
  float gravity = 0;  // multiplies the physics gravity (9.81 world units/s² down the world's y axis)
  std::string sprite = "Particle";  // the art each particle is drawn with
  int sortingOrder = 0;

  // Starts emitting from the beginning of a cycle; does nothing while already emitting.
  void Play();
  // Stops emitting; live particles finish their lives.
  void Stop();
  // Switches emission on (Play) or off (Stop).
  void SetEmission(bool isOn);
  // Removes every live particle at once; emission carries on as it was.
  void Clear();
  // Emits `count` particles now, emitting or not (up to the cap), at the object's current transform.
  void Emit(int count);
  // Emitting, or some particle still alive.
  bool IsAlive() const { return isEmitting || !particles_.empty(); }
  std::size_t ParticleCount() const { return particles_.size(); }

  // The live particles, oldest first (draw them in this order, newer over older). Local particles
  // are placed by the object's current LocalToWorld, or by `objectToWorld` when given (the renderer
  // passes the interpolated transform it draws the object's sprites with); World particles ignore
  // both. The view is computed on each call and stays valid until the next call, the next
  // per-frame step, Emit or Clear.
  std::span<const Particle> Particles() const { return Particles(Object().LocalToWorld()); }
  std::span<const Particle> Particles(const Affine2& objectToWorld) const;

  static ComponentType Describe();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  // A particle in the simulation space: the object's local frame (Local) or the world (World).
  struct State {
    Vec2 position;
    Vec2 velocity;   // units per second of the simulation space
    float rotation;  // degrees; World: the object's rotation at birth included
    float spin;      // degrees per second
    float size;      // World: the object's scale at birth included
    float age;       // seconds
    float lifetime;  // seconds
  };

  // Back to the beginning of a cycle: time 0, bursts armed, no fractional particle owed.
  void Rewind();
  // Runs `dt` seconds of the cycle clock: the rate's particles and the bursts due, cycle ends.
  void RunCycle(float dt);
  // The particles owed for the travel from `from` to `to` (world units) in a frame of `dt` seconds.
  void EmitAlongTravel(Vec2 from, Vec2 to, float dt, const Affine2& objectToWorld);
  // `count` new particles at the object's transform; `shift` moves their birthplace (world units) and
  // `age` (seconds) makes them that much older, as if born earlier in the frame.
  void EmitNow(int count, const Affine2& objectToWorld, Vec2 shift = {}, float age = 0);

  std::vector<State> particles_;        // oldest first; reserved for maxParticles
  mutable std::vector<Particle> view_;  // what Particles() hands out; reserved for maxParticles
  float cycleTime_ = 0;                 // seconds into the current cycle
  float owedParticles_ = 0;             // the rate's fraction of a particle carried to the next step
  float owedTravelParticles_ = 0;       // likewise for the rate over distance
  Vec2 lastOrigin_;                     // the object's world origin at the last per-frame step
  bool hasLastOrigin_ = false;          // false until the first step after activation
  bool isPlayingOnActivation_ = true;   // isEmitting as the data set it, taken at creation
};

}  // namespace ink
