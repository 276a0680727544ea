#pragma once

#include "platform/base/vec.hpp"
#include "platform/data/object_def.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_object.hpp"

namespace ink {

// Builds a scene's objects as new roots of the engine: every object with its components, transform,
// tag and active flag first, then every field read (references resolve within the new scene), then
// all are attached together, so that each creation step runs when every object exists.
void InstantiateScene(Engine& engine, const SceneDef& scene);

// Copies a template into the running scene under `parent` (null: a root) with its root at a world
// position and rotation (degrees); its own scale is kept. Relative references resolve within the
// copy. Absolute ones resolve against the live scene; one that names no suitable object stays empty,
// with a warning in the log. The copy's creation steps run before the call returns (unless it or
// `parent` is inactive). The template must not be empty.
SceneObject& Instantiate(Engine& engine, const Template& t, Vec3 worldPosition, float worldRotation,
                         SceneObject* parent);

}  // namespace ink
