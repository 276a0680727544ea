#include "platform/physics/physics_world.hpp"

namespace ink {

struct PhysicsWorld::Impl {};

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::Reset() {}
void PhysicsWorld::Advance(double) {}
Collider2D* PhysicsWorld::QueryPoint(Vec2) const { return nullptr; }

}  // namespace ink
