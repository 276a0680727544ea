#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/anim/controller_def.hpp"
#include "platform/data/registry.hpp"

namespace ink {

// The game's animation controllers, read from DATA/anims/*.json (one controller per file, named by
// the file; the format is in controller_reader.hpp). All files are read and checked when the
// library is made, once; definitions are immutable and shared by every animator that uses them.
//
// The session owns the library and lends it to the engine (Engine::Lend), which is how an
// Animator finds the controller its data names. It must outlive the engine and every animator that
// holds one of its definitions.
class AnimationLibrary {
 public:
  // An empty library (tests, a data folder without animations).
  AnimationLibrary() = default;
  // Reads every controller file of `dataDir`/anims; a folder without one gives an empty library.
  // Tracks name what they animate through `registry` (see controller_reader.hpp), which must
  // outlive the library. Throws DataError for the first broken file.
  AnimationLibrary(const std::filesystem::path& dataDir, const Registry& registry);
  AnimationLibrary(const AnimationLibrary&) = delete;
  AnimationLibrary& operator=(const AnimationLibrary&) = delete;

  // The controller of that name; null when there is none.
  const ControllerDef* Find(std::string_view name) const;
  // Adds a controller made elsewhere (tests, tools); a second one of a name replaces nothing and
  // throws std::invalid_argument. The returned definition lives as long as the library.
  const ControllerDef& Add(ControllerDef controller);
  const std::map<std::string, std::unique_ptr<const ControllerDef>, std::less<>>& Controllers() const {
    return controllers_;
  }

 private:
  std::map<std::string, std::unique_ptr<const ControllerDef>, std::less<>> controllers_;
};

}  // namespace ink
