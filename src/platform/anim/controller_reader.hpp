#pragma once

#include <string>
#include <string_view>

#include "platform/anim/controller_def.hpp"
#include "platform/data/data_error.hpp"
#include "platform/data/json_reader.hpp"
#include "platform/data/registry.hpp"

namespace ink {

// Reads animation controllers. A controller file, data/anims/NAME.json, defines the controller NAME:
//
//   {"defaultState": "BallIdle",
//    "states": [{"name": "BallIdle"}, {"name": "BallSpawnAnim", "clip": "Pop"}],
//    "clips": [{"name": "Pop", "length": 0.22, "isLooping": false, "tracks": [
//        {"path": "PlayerSprite", "property": "scale", "interpolation": "smooth",
//         "keys": [[0, 0, 0], [0.12, 1.15, 1.15], [0.22, 1, 1]]}]}],
//    "transitions": [{"from": "BallSpawnAnim", "to": "BallIdle", "atEnd": true},
//                    {"from": "any", "to": "BallHitGoal", "trigger": "HitGoal"}]}
//
// - "states": at least one, names unique ("any" is reserved); "clip" names a clip, or is left out
//   for a state that holds. "defaultState" (the first state when left out) is where an animator
//   starts.
// - "clips": names unique. "length" in seconds, more than 0; when left out, the last key's time.
//   "isLooping" (false): wrap around at the end instead of holding the last values.
// - A track: "path" ("" = the animated object itself, else a descendant "A/B"), "property",
//   "interpolation" ("linear" or "smooth"; not for true/false keys), "keys": one or more
//   [time, value...] in strictly increasing time from 0 to the clip's length, every key with the
//   same number of values: 2 or 3 for position and scale, 3 or 4 for colours, 1 otherwise; active
//   tracks take true or false.
// - A property is one of the object's own (position, scale, rotation, active; see
//   ObjectProperties), "COMPONENT.FIELD" naming a field its component type registers with
//   AnimatedField ("SpriteRenderer.color"), or one of the data's short names for such fields:
//   color, alpha (SpriteRenderer.color, or its alpha alone), imageColor, imageAlpha (Image.color),
//   textColor, textAlpha (Text.color). The registry given to the reader resolves them; it must
//   outlive the definitions read.
// - "transitions": "from" a state or "any", "to" a state, and a "trigger" name, "atEnd": true (the
//   clip has played to its end), or both. "atEnd" needs a "from" state with a clip; a transition
//   from "any" needs a trigger. The triggers of a controller are those its transitions name.
//
// Unknown keys and wrong shapes are errors, reported as DataError naming the file, the controller,
// the clip, state or transition, the track and the field.
ControllerDef ReadController(const Json& json, const std::string& name, const std::string& file,
                             const Registry& registry);
// Parses the text of a controller file (syntax errors with line and column) and reads it.
ControllerDef ParseController(std::string_view text, const std::string& name, const std::string& file,
                              const Registry& registry);

}  // namespace ink
