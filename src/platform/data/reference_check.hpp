#pragma once

#include <span>
#include <string>

#include "platform/data/object_def.hpp"
#include "platform/data/prefab_source.hpp"

namespace ink {

// Which paths a reference check covers.
enum class RefScope {
  // A prefab's own tree: relative paths and templates. Absolute paths name scene objects; they are
  // checked where the prefab is instanced in a scene (or resolved at run time for a template).
  Prefab,
  // A scene's expanded tree: every reference.
  Scene,
};

// Checks every reference the fields of a tree read from `file` make (object paths, components on
// them, binding targets, template names). Throws the first DataError.
void CheckReferences(std::span<const ObjectDef> roots, RefScope scope, const std::string& file,
                     PrefabSource& prefabs);

// Whether a component meets a component reference: of the type the reference needs (by RefNeed::accepts,
// or for a binding by the exact registered type named). `type` may be null for an unregistered component.
bool NeedMetBy(const RefNeed& need, const ComponentType* type, const Component& component);

}  // namespace ink
