/*
 * Finds the game data folder by trying the installed place and then the build tree's, collecting
 * each failed place in the text that the final exception carries.
 */
#include "app/data_dir.hpp"

#include <SDL.h>

#include <memory>
#include <string>
#include <system_error>

namespace ink {

std::optional<std::filesystem::path> ProgramDir() {
  // SDL allocates this string, so it must be released with SDL_free.
  const std::unique_ptr<char, decltype(&SDL_free)> base(SDL_GetBasePath(), &SDL_free);
  if (base == nullptr) {
    return std::nullopt;
  }
  return std::filesystem::path(base.get());
}

std::filesystem::path FindDataDir(const std::optional<std::filesystem::path>& programDir,
                                  const std::filesystem::path& buildTreeData) {
  std::string looked = "no game data folder found; looked for";
  const auto isFolder = [](const std::filesystem::path& place) {
    std::error_code error;
    // With an error code the test gives false for a missing or unreadable path instead of
    // throwing, so the search goes on.
    return std::filesystem::is_directory(place, error);
  };
  if (programDir) {
    const std::filesystem::path installed = (*programDir / INK_DATA_DIR_FROM_PROGRAM).lexically_normal();
    if (isFolder(installed)) {
      return installed;
    }
    looked += "\n  " + installed.string() + " (installed beside the program)";
  } else {
    looked += "\n  the installed data beside the program (the program's own folder is unknown)";
  }
  if (isFolder(buildTreeData)) {
    return buildTreeData;
  }
  looked += "\n  " + buildTreeData.string() + " (the build tree's)";
  throw DataDirError(looked + "\nname the data folder with --data DIR");
}

}  // namespace ink
