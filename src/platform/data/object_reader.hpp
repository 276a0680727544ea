#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/data/object_def.hpp"
#include "platform/data/prefab_source.hpp"

namespace ink {

// Reads scene and prefab files into checked definitions. The format of both:
//
//   scene file   {"objects": [OBJECT, ...]}             the scene's roots, in order
//   prefab file  OBJECT                                 the prefab's root; the prefab's name is the file's
//   OBJECT       {"name": "Player", "tag": "Player", "active": true,
//                 "position": [0, 0, 0], "rotation": 0, "scale": [1, 1, 1],
//                 "components": [{"type": "PlayerHandler", "playerSpeed": 200}, ...],
//                 "children": [OBJECT, ...]}
//   instance     {"prefab": "Ball", ...the keys of OBJECT..., "overrides": {"Aim/Dot0": {...}, ...}}
//
// Only "name" is required (not for instances); positions and scales take 2 or 3 numbers, rotations
// are degrees. An instance copies the prefab's tree. Its own name, tag, active flag and transform
// replace the root's; each of its component entries merges its fields into the root's first
// component of that type (or adds the component when the root has none); its children are appended
// to the root's. "overrides" apply the same rules to descendants named by a path relative to the
// instance's root ("." is the root itself), all resolved against the tree before any is applied.
// Objects nest at most 64 levels deep within one file.
//
// Object paths in fields: "/A/B" starts at the scene's roots. Any other path is relative to the
// root of the prefab instance whose file holds the text, "." naming that root; text in a scene file
// (also in its instances' entries and overrides) names objects from the scene's roots. A path must
// name one object at each step: through a name that two siblings share, it is refused.
//
// Numbers are checked against the ranges their fields declare (see Range), and an object with a
// collider needs a world scale (its own times its parents') from 0.001 to 10000 on x and y.
struct ReadContext {
  const DataLibrary* library;  // its registry knows the component types; stamped on every definition
  PrefabSource& prefabs;
  std::string file;  // the file's name in messages
};

// The roots of a scene file, expanded and checked (every reference included).
std::vector<ObjectDef> ReadScene(const Json& json, const ReadContext& ctx);
// The root of a prefab file, expanded and checked (absolute paths excepted; see CheckReferences).
ObjectDef ReadPrefab(const Json& json, const ReadContext& ctx);

}  // namespace ink
