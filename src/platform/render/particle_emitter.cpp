#include "platform/render/particle_emitter.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/base/random.hpp"
#include "platform/data/gradient_field.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

namespace {

// A cycle shorter than this counts as this long, so a zero duration cannot stall the step.
constexpr float kMinDuration = 0.001f;
// A particle's age (a sum of frame times) is compared with its lifetime with the clock's tolerance.
constexpr float kAgeEpsilon = static_cast<float>(kTimeEpsilon);
// Tolerance on the rate's running total: 60 per second at 60 frames per second is one per frame,
// not 0 then 2.
constexpr float kCountEpsilon = 1e-4f;

Color Tint(Color p, Color q) {
  return {p.r * q.r, p.g * q.g, p.b * q.b, p.a * q.a};
}

float Draw(Random& random, RandomRange range) {
  return random.Range(range.min, range.max);
}

// The linear part of a transform, for directions: rotation in degrees and the uniform scale it
// applies to lengths and areas (the square root of its determinant's size).
float RotationOf(const Affine2& m) {
  return std::atan2(m.b, m.a) * kRadToDeg;
}
float ScaleOf(const Affine2& m) {
  return std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
}

Vec2 Direction(float degrees) {
  return Rotate({1, 0}, degrees);
}

}  // namespace

void ParticleEmitter::Play() {
  if (!isEmitting) {
    isEmitting = true;
    Rewind();
  }
}

void ParticleEmitter::Stop() {
  isEmitting = false;
}

void ParticleEmitter::SetEmission(bool isOn) {
  isOn ? Play() : Stop();
}

void ParticleEmitter::Clear() {
  particles_.clear();
}

void ParticleEmitter::Emit(int count) {
  EmitNow(count, Object().LocalToWorld());
}

void ParticleEmitter::Rewind() {
  cycleTime_ = 0;
  owedParticles_ = 0;
}

void ParticleEmitter::OnCreate() {
  const auto capacity = static_cast<std::size_t>(std::max(0, maxParticles));
  particles_.reserve(capacity);
  view_.reserve(capacity);
  isPlayingOnActivation_ = isEmitting;
}

void ParticleEmitter::OnEnable() {
  Clear();
  Rewind();
  isEmitting = isPlayingOnActivation_;
  owedTravelParticles_ = 0;
  hasLastOrigin_ = false;  // travel counts from the first step on
}

void ParticleEmitter::OnUpdate() {
  const float dt = GetEngine().DeltaTime();

  // Age, retire, then move the particles already alive.
  for (State& p : particles_) {
    p.age += dt;
  }
  std::erase_if(particles_, [](const State& p) { return p.age >= p.lifetime - kAgeEpsilon; });
  Vec2 fall = PhysicsWorld::kGravity * gravity;
  if (simulationSpace == SimulationSpace::Local) {
    fall = Object().LocalToWorld().Inverse().ApplyVector(fall);  // world down, in the object's frame
  }
  for (State& p : particles_) {
    p.velocity += fall * dt;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
  }

  if (isEmitting) {
    RunCycle(dt);
  }
  const Affine2 toWorld = Object().LocalToWorld();
  const Vec2 origin{toWorld.tx, toWorld.ty};
  if (isEmitting && rateOverDistance > 0 && hasLastOrigin_) {
    EmitAlongTravel(lastOrigin_, origin, dt, toWorld);
  }
  lastOrigin_ = origin;
  hasLastOrigin_ = true;
}

void ParticleEmitter::EmitAlongTravel(Vec2 from, Vec2 to, float dt, const Affine2& objectToWorld) {
  const Vec2 move = to - from;
  const float distance = move.Length();
  if (distance > jumpDistance) {
    owedTravelParticles_ = 0;  // a jump: the trail starts again at the new place
    return;
  }
  const float owedBefore = owedTravelParticles_;
  const float perStretch = rateOverDistance * distance;  // particles owed for this stretch
  const float owed = owedBefore + perStretch;
  // Clamped as a float first: a huge rate must not overflow the conversion.
  const float whole = std::min(std::floor(owed + kCountEpsilon), static_cast<float>(maxParticles));
  owedTravelParticles_ = std::max(0.0f, owed - whole);
  for (int k = 1; k <= static_cast<int>(whole); ++k) {
    // The k-th particle is due where the running total reaches k: at fraction f of the stretch.
    const float f = std::clamp((static_cast<float>(k) - owedBefore) / perStretch, 0.0f, 1.0f);
    EmitNow(1, objectToWorld, move * (f - 1), (1 - f) * dt);
  }
}

void ParticleEmitter::RunCycle(float dt) {
  const float cycle = std::max(duration, kMinDuration);
  const Affine2 toWorld = Object().LocalToWorld();
  float remaining = dt;
  while (isEmitting && remaining > 0) {
    // This step runs to the end of the cycle, or to the end of the frame's time if that comes first.
    // (A duration shortened mid-cycle ends the cycle at once.)
    const float start = cycleTime_;
    const float room = std::max(0.0f, cycle - start);
    const bool isCycleEnd = remaining >= room;
    const float step = isCycleEnd ? room : remaining;
    const float end = isCycleEnd ? cycle : start + step;

    owedParticles_ += std::max(0.0f, rateOverTime) * step;
    const float whole = std::floor(owedParticles_ + kCountEpsilon);
    owedParticles_ -= whole;
    // Clamped as a float first: a huge rate must not overflow the conversion.
    EmitNow(static_cast<int>(std::min(whole, static_cast<float>(maxParticles))), toWorld);
    for (const ParticleBurst& burst : bursts) {
      if (burst.time >= start && burst.time < end) {
        EmitNow(burst.count, toWorld);
      }
    }

    remaining -= step;
    cycleTime_ = end;
    if (isCycleEnd) {
      cycleTime_ = 0;  // the next cycle's bursts are armed; the rate's fraction carries over
      isEmitting = isLooping;
    }
  }
}

void ParticleEmitter::EmitNow(int count, const Affine2& objectToWorld, Vec2 shift, float age) {
  const auto cap = static_cast<std::size_t>(std::max(0, maxParticles));
  Random& random = GetEngine().GetRandom();
  const bool isWorld = simulationSpace == SimulationSpace::World;
  // A local particle keeps the shift in the object's own frame.
  const Vec2 ownShift =
      isWorld || (shift.x == 0 && shift.y == 0) ? shift : objectToWorld.Inverse().ApplyVector(shift);
  const float birthRotation = isWorld ? RotationOf(objectToWorld) : 0;
  const float birthScale = isWorld ? ScaleOf(objectToWorld) : 1;
  for (int i = 0; i < count && particles_.size() < cap; ++i) {
    State p{};
    p.lifetime = Draw(random, startLifetime);
    const float speed = Draw(random, startSpeed);
    p.size = Draw(random, startSize) * birthScale;
    p.rotation = Draw(random, startRotation) + birthRotation;
    p.spin = Draw(random, rotationSpeed);

    Vec2 direction;
    switch (shape) {
      case EmitterShape::Point:
        direction = Direction(random.Range(0.0f, 360.0f));
        break;
      case EmitterShape::Circle: {
        direction = Direction(random.Range(0.0f, 360.0f));
        // The square root spreads points evenly over the disc's area rather than bunching them inward.
        const float r = isEmittingFromEdge ? shapeRadius : shapeRadius * std::sqrt(random.Range(0.0f, 1.0f));
        p.position = direction * r;
        break;
      }
      case EmitterShape::Cone: {
        const float across = random.Range(-1.0f, 1.0f);
        p.position = {0, across * shapeRadius};
        direction = Direction(across * shapeAngle);
        break;
      }
      case EmitterShape::Box:
        p.position = {random.Range(-0.5f, 0.5f) * shapeBoxSize.x, random.Range(-0.5f, 0.5f) * shapeBoxSize.y};
        direction = {1, 0};
        break;
    }
    p.velocity = direction * speed;
    if (isWorld) {
      p.position = objectToWorld.Apply(p.position);
      p.velocity = objectToWorld.ApplyVector(p.velocity);
    }
    p.position += ownShift + p.velocity * age;
    p.rotation += p.spin * age;
    p.age = age;
    if (p.lifetime - p.age > kAgeEpsilon) {
      particles_.push_back(p);
    }
  }
}

std::span<const Particle> ParticleEmitter::Particles(const Affine2& objectToWorld) const {
  const bool isLocal = simulationSpace == SimulationSpace::Local;
  const float rotation = isLocal ? RotationOf(objectToWorld) : 0;
  const float scale = isLocal ? ScaleOf(objectToWorld) : 1;
  view_.clear();
  for (const State& p : particles_) {
    const float t = p.age / p.lifetime;
    float drawnRotation = p.rotation + rotation;
    if (isAlignedToVelocity) {
      const Vec2 flight = isLocal ? objectToWorld.ApplyVector(p.velocity) : p.velocity;
      drawnRotation = flight.SqrLength() > 0 ? std::atan2(flight.y, flight.x) * kRadToDeg : rotation;
    }
    view_.push_back({.position = isLocal ? objectToWorld.Apply(p.position) : p.position,
                     .size = p.size * scale * sizeOverLifetime.Evaluate(t),
                     .rotation = drawnRotation,
                     .color = Tint(startColor, colorOverLifetime.Evaluate(t)),
                     .stretch = isAlignedToVelocity ? lengthScale : 1});
  }
  return view_;
}

// ---- Data ---------------------------------------------------------------------------------------

bool FieldCodec<RandomRange>::Check(const Json& v, CheckContext& ctx) {
  if (v.is_number()) {
    return FieldCodec<float>::Check(v, ctx);
  }
  if (!v.is_array() || v.size() != 2 || !IsFloatNumber(v[0]) || !IsFloatNumber(v[1])) {
    return ctx.Fail("expected a number or [min, max]");
  }
  return v[0].get<float>() <= v[1].get<float>() || ctx.Fail("[min, max]: min must not exceed max");
}

void FieldCodec<RandomRange>::Read(const Json& v, RandomRange& out, LinkContext&) {
  out = v.is_number() ? RandomRange{v.get<float>(), v.get<float>()}
                      : RandomRange{v[0].get<float>(), v[1].get<float>()};
}

bool FieldCodec<ParticleBurst>::Check(const Json& v, CheckContext& ctx) {
  if (!v.is_object()) {
    return ctx.Fail(R"(expected {"time": SECONDS, "count": N})");
  }
  for (const auto& [key, value] : v.items()) {
    if (key == "time") {
      if (!IsFloatNumber(value) || value.get<float>() < 0) {
        return ctx.Fail("burst \"time\": expected seconds from 0");
      }
    } else if (key == "count") {
      if (!value.is_number_integer() || value.get<long long>() < 0 ||
          value.get<long long>() > ParticleEmitter::kMaxParticles) {
        return ctx.Fail("burst \"count\": expected a whole number from 0 to " +
                        std::to_string(ParticleEmitter::kMaxParticles));
      }
    } else {
      return ctx.Fail("unknown burst key \"" + key + "\" (expected \"time\" or \"count\")");
    }
  }
  return v.contains("count") || ctx.Fail("a burst needs a \"count\"");
}

void FieldCodec<ParticleBurst>::Read(const Json& v, ParticleBurst& out, LinkContext&) {
  out = {.time = v.value("time", 0.0f), .count = v["count"].get<int>()};
}

ComponentType ParticleEmitter::Describe() {
  return ComponentType::Of<ParticleEmitter>("ParticleEmitter")
      .Field("isEmitting", &ParticleEmitter::isEmitting)
      .Field("rateOverTime", &ParticleEmitter::rateOverTime, Range{0, 10000})
      .Field("rateOverDistance", &ParticleEmitter::rateOverDistance, Range{0, 10000})
      .Field("jumpDistance", &ParticleEmitter::jumpDistance, Range{0, 10000})
      .Field("bursts", &ParticleEmitter::bursts)
      .Field("duration", &ParticleEmitter::duration, Range{0, 3600})
      .Field("isLooping", &ParticleEmitter::isLooping)
      .Field("startLifetime", &ParticleEmitter::startLifetime, Range{0, 3600})
      .Field("startSpeed", &ParticleEmitter::startSpeed, Range{-1000, 1000})
      .Field("startSize", &ParticleEmitter::startSize, Range{0, 1000})
      .Field("startRotation", &ParticleEmitter::startRotation)
      .Field("rotationSpeed", &ParticleEmitter::rotationSpeed)
      .Field("isAlignedToVelocity", &ParticleEmitter::isAlignedToVelocity)
      .Field("lengthScale", &ParticleEmitter::lengthScale, Range{0, 1000})
      .Field("sizeOverLifetime", &ParticleEmitter::sizeOverLifetime)
      .Field("startColor", &ParticleEmitter::startColor)
      .Field("colorOverLifetime", &ParticleEmitter::colorOverLifetime)
      .Field("shape", &ParticleEmitter::shape)
      .Field("shapeRadius", &ParticleEmitter::shapeRadius, Range{0, 10000})
      .Field("isEmittingFromEdge", &ParticleEmitter::isEmittingFromEdge)
      .Field("shapeAngle", &ParticleEmitter::shapeAngle)
      .Field("shapeBoxSize", &ParticleEmitter::shapeBoxSize, Range{0, 10000})
      .Field("simulationSpace", &ParticleEmitter::simulationSpace)
      .Field("maxParticles", &ParticleEmitter::maxParticles, Range{0, kMaxParticles})
      .Field("gravity", &ParticleEmitter::gravity)
      .Field("sprite", &ParticleEmitter::sprite)
      .Field("sortingOrder", &ParticleEmitter::sortingOrder);
}

}  // namespace ink
