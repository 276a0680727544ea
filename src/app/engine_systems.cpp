/*
 * Equips an engine with input, physics and UI, the same way for the game and the advert break.
 */
#include "app/engine_systems.hpp"

#include <memory>

#include "platform/input/input.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/ui_system.hpp"

namespace ink {

void InstallPlatformSystems(Engine& engine) {
  engine.Add(std::make_unique<Input>());
  PhysicsWorld::Install(engine, [](const SceneObject& object) {
    const SpriteRenderer* sprite = object.Get<SpriteRenderer>();
    // A collider whose object has no sprite ranks as sorting order 0.
    return sprite != nullptr ? sprite->SortingOrder() : 0;
  });
  UiSystem::Install(engine);
}

}  // namespace ink
