/*
 * Builds obstacles as a root with two children and uses four of them to fence in the field.
 */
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
  sprite.SetSprite("Box");
  sprite.SetSortingOrder(20);
  auto& mask = body->Add<SpriteMask>();
  mask.sprite = "Box";
  mask.isCustomRange = true;
  // Each index gets a range one order wide: index 2 covers 1002 (exclusive) to 1003, so obstacles
  // with different indexes do not share a range.
  mask.backSortingOrder = 1000 + spec.maskIndex;
  mask.frontSortingOrder = 1001 + spec.maskIndex;
  // Attached before the companion is created, which makes the body child 0.
  engine.Attach(std::move(body), &parent);
  engine.CreateObject("Companion", &parent);
  return parent;
}

void BoxTheFieldIn(Engine& engine) {
  for (const char* name : {"Goal", "Stars"}) {
    // A level without one of these objects is accepted.
    if (SceneObject* object = engine.Find(name)) {
      object->SetActive(false);
    }
  }
  // Bars 0.2 thick centred on 2.3 and 4.3 leave inner faces at x = ±2.2 and y = ±4.2. The lengths
  // 8.8 and 4.8 reach the outer edges at ±4.4 and ±2.4, so the corners are closed.
  AddObstacle(engine, {.position = {-2.3f, 0}, .bodyScale = {0.2f, 8.8f}});
  AddObstacle(engine, {.position = {2.3f, 0}, .bodyScale = {0.2f, 8.8f}, .maskIndex = 1});
  AddObstacle(engine, {.position = {0, 4.3f}, .bodyScale = {4.8f, 0.2f}, .maskIndex = 2});
  AddObstacle(engine, {.position = {0, -4.3f}, .bodyScale = {4.8f, 0.2f}, .maskIndex = 3});
}

}  // namespace ink::support
