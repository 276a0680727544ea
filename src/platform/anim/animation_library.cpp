/*
 * Loads the controller files of the "anims" folder at construction and looks them up by name
 * afterwards. Each file is parsed into a definition named after its stem and passed through Add,
 * which refuses a repeated name. Definitions are held by pointer, so the addresses given out by
 * Find and Add stay valid as more are added.
 */
#include "platform/anim/animation_library.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/anim/controller_reader.hpp"
#include "platform/data/data_file.hpp"

namespace ink {

namespace fs = std::filesystem;

AnimationLibrary::AnimationLibrary(const fs::path& dataDir, const Registry& registry) {
  const fs::path dir = dataDir / "anims";
  if (!fs::is_directory(dir)) {
    return;
  }
  // Files are named in messages as the scene loader names them: from the data folder's own name.
  fs::path folder = dataDir.lexically_normal();
  // A path ending in a separator, such as "game/data/", has an empty last part. Stepping up to
  // "game/data" lets messages say "data/anims/..." in both spellings.
  if (!folder.has_filename()) {
    folder = folder.parent_path();
  }
  std::vector<fs::path> paths;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") {
      paths.push_back(entry.path());
    }
  }
  // Directory order is unspecified; sorting makes the first broken file reported the same from run
  // to run.
  std::sort(paths.begin(), paths.end());
  for (const fs::path& path : paths) {
    const std::string file = (folder.filename() / "anims" / path.filename()).generic_string();
    Add(ParseController(ReadDataFile(path, file), path.stem().string(), file, registry));
  }
}

const ControllerDef* AnimationLibrary::Find(std::string_view name) const {
  const auto it = controllers_.find(name);
  return it != controllers_.end() ? it->second.get() : nullptr;
}

const ControllerDef& AnimationLibrary::Add(ControllerDef controller) {
  if (controllers_.contains(controller.name)) {
    throw std::invalid_argument("a second animation controller named \"" + controller.name + "\"");
  }
  // Copied beforehand because the same call moves the controller, and its name with it, into the
  // stored definition.
  std::string name = controller.name;
  return *controllers_.emplace(std::move(name), std::make_unique<const ControllerDef>(std::move(controller)))
              .first->second;
}

}  // namespace ink
