#pragma once

#include <span>
#include <vector>

#include "app/script.hpp"
#include "app/trace_writer.hpp"

namespace ink {

class Engine;
class SceneObject;

// The objects a selector names, in scene order: a path names its object (active or not) or nothing;
// PATH/* the object's children (nothing when PATH names no object; "/*" the scene's roots); tag:TAG
// every object active in the hierarchy with that tag; name:NAME every object named NAME, active or not.
std::vector<SceneObject*> SelectObjects(const Engine& engine, const ObjectSelector& selector);

// The `objects` list of a dump record: the state of every selected object, selector by selector. A
// path (or the parent of PATH/*) that names no object gives {"path": PATH, "found": false}, a name no
// object has {"path": "name:NAME", "found": false}; a tag no active object has gives nothing.
TraceRecord DumpObjects(const Engine& engine, std::span<const ObjectSelector> selectors);

// One object's state: path, found, activeInHierarchy, tag, position (world), localPosition, rotation
// (world, degrees), scale (local), childCount; then, for the components it has: velocity (body,
// world units per second), collider {enabled, trigger}, text, color / visible / sortingOrder (a sprite;
// an image has no sorting order), interactable (button, toggle), on (toggle), scroll (scroll view: 1
// at the start, 0 at the end), value (scroll bar) and animState (animation controller).
TraceRecord DescribeObject(const SceneObject& object);

}  // namespace ink
