#include "support/code_obstacle.hpp"

#include <memory>

#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/sprite_mask.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace ink::support {

SceneObject& AddObstacle(Engine& engine, const ObstacleSpec& spec) {
  std::unique_ptr<SceneObject> root = engine.NewObject("Obstacle");
  root->SetTag(spec.rootTag);
  root->SetLocalPosition({spec.position, 0});
  root->SetLocalRotation(spec.rotation);
  root->SetLocalScale(spec.rootScale);
  root->Add<Rigidbody2D>().bodyType = BodyType::Kinematic;
  SceneObject& parent = engine.Attach(std::move(root));

  std::unique_ptr<SceneObject> body = engine.NewObject("Body");
  body->SetTag(spec.bodyTag);
  body->SetLocalScale({spec.bodyScale, 1});
  body->Add<BoxCollider2D>();
  auto& sprite = body->Add<SpriteRenderer>();
  sprite.sprite = "Box";
  sprite.sortingOrder = 20;
  auto& mask = body->Add<SpriteMask>();
  mask.sprite = "Box";
  mask.isCustomRange = true;
  mask.backSortingOrder = 1000 + spec.maskIndex;
  mask.frontSortingOrder = 1001 + spec.maskIndex;
  engine.Attach(std::move(body), &parent);
  engine.CreateObject("Companion", &parent);
  return parent;
}

}  // namespace ink::support
