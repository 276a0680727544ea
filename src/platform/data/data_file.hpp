#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/base/file_reader.hpp"

namespace ink {

// The most a file of the data folder (a scene, a prefab, an art, animation or sound description) or a
// scene file may hold: the largest shipped one is a small fraction of it.
inline constexpr std::uintmax_t kMaxDataFileBytes = 16 * kMiB;

// The text of the data file at `path`, named `file` in errors. Throws DataError ("FILE: cannot be
// read", "FILE: is larger than the 16 MiB cap").
std::string ReadDataFile(const std::filesystem::path& path, const std::string& file);

}  // namespace ink
