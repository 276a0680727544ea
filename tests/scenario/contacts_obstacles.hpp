#pragma once

// Obstacles built in code with the game's obstacle layout: a root carrying a kinematic body (and the
// root tags the ball's contacts sort by), child 0 "Body" with a 1 x 1 box collider, sprite and body
// mask, child 1 a companion. Shared by the contact tests and the physics dispatch benchmark.

#include <memory>
#include <string>

#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/sprite_mask.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/engine.hpp"

namespace ink::scenario {

struct ObstacleSpec {
  std::string rootTag = "Untagged";
  std::string bodyTag = "Obstacle";
  Vec2 position;
  float rotation = 0;       // degrees, on the root
  Vec3 rootScale{1, 1, 1};  // the body's own scale
  Vec2 bodyScale{1, 1};     // child 0's: its box and sprite are 1 x 1 local units
  int maskIndex = 0;        // body mask range (1000 + i, 1001 + i]
};

// Attaches the obstacle to the running scene, as a root.
inline SceneObject& AddObstacle(Engine& engine, const ObstacleSpec& spec) {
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

}  // namespace ink::scenario
