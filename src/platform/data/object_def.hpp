#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/vec.hpp"
#include "platform/data/registry.hpp"

namespace ink {

class DataLibrary;

// Definitions read from scene and prefab files. They are immutable once the library has read and
// checked them (it hands out const references only); instances copy from them. A prefab instance
// is expanded when its file is read: its definition holds the copied, merged and overridden tree.

// One field value of a component, as written in the data.
struct FieldDef {
  // Where relative object paths in the value start: the root of the prefab whose file holds the
  // text, this many levels above the field's object. kSceneScope when a scene file holds it: its
  // relative paths then start at the scene's roots, like absolute ones.
  static constexpr int kSceneScope = -1;

  const FieldInfo* info = nullptr;  // owned by the registry's component type
  Json value;
  std::vector<RefNeed> needs;  // the references the value makes, as FieldInfo::check reported them
  int scopeLevelsUp = kSceneScope;
};

struct ComponentDef {
  const ComponentType* type = nullptr;  // owned by the registry
  std::vector<FieldDef> fields;         // the fields the data sets; the others keep their defaults
};

struct ObjectDef {
  std::string name;
  std::string tag = "Untagged";
  bool isActive = true;
  Vec3 position;       // local, world units
  float rotation = 0;  // local, degrees counter-clockwise
  Vec3 scale{1, 1, 1};
  std::vector<ComponentDef> components;
  std::vector<ObjectDef> children;
  // The library that read it: its registry and its prefabs serve the Binding and Template fields.
  const DataLibrary* library = nullptr;
};

struct SceneDef {
  std::string file;
  std::vector<ObjectDef> roots;
};

// Path lookups in definition trees. They find exactly what SceneObject::FindChild and
// Engine::FindPath find in the instantiated tree: the first child of each name along the path.
//
// The child indices leading from `from` to its descendant at a relative path "A/B/C"; none when no
// object is there.
std::optional<std::vector<std::size_t>> ChildIndexPath(const ObjectDef& from, std::string_view namePath);
const ObjectDef* FindChildDef(const ObjectDef& from, std::string_view namePath);
// An object by path from the roots ("A/B", or "/A/B").
const ObjectDef* FindRootDef(std::span<const ObjectDef> roots, std::string_view path);

}  // namespace ink
