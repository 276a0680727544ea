#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>

namespace ink {

// No game data folder where the program looks for one; the message names every place it looked.
class DataDirError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The folder holding the running program's file, with every symbolic link resolved (so a link to the
// program in another folder still finds the program's own data); none when the system cannot tell.
// It asks SDL_GetBasePath, which needs no SDL_Init: on Linux it reads the kernel's /proc/self/exe,
// and it knows how the other systems SDL runs on tell it.
std::optional<std::filesystem::path> ProgramDir();

// The game data folder when the command line names none: the first of these that is a folder.
//   1. The installed layout, beside the program: <programDir>/INK_DATA_DIR_FROM_PROGRAM, that is
//      <prefix>/bin/../share/inkbounce (skipped when the program's folder is unknown).
//   2. The build tree's: `buildTreeData`, the data/ folder of the source tree the program was built
//      from, for a program run where it was built.
// A folder found is taken as it is: an incomplete install fails when its files load, rather than
// quietly mixing in another copy. Throws DataDirError when neither is a folder.
std::filesystem::path FindDataDir(const std::optional<std::filesystem::path>& programDir,
                                  const std::filesystem::path& buildTreeData = INK_SOURCE_DATA_DIR);

}  // namespace ink
