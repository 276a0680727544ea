#pragma once

// The one way the game reads a whole file: every file it reads (scripts, scene files, the data
// folder's descriptions) has a cap on its size, so that a device or an endless pipe named by mistake
// (/dev/zero) fails at once instead of filling memory.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace ink {

inline constexpr std::uintmax_t kMiB = std::uintmax_t{1} << 20;

// Why a file could not be read. what() is the reason without the file's name, so each reader can
// name the file its own way: "cannot be read" or "is larger than the 16 MiB cap".
class FileReadError : public std::runtime_error {
 public:
  FileReadError(const std::string& reason, bool isTooLarge)
      : std::runtime_error(reason), isTooLarge_(isTooLarge) {}
  // The file was readable but held more than the cap.
  bool IsTooLarge() const { return isTooLarge_; }

 private:
  bool isTooLarge_;
};

// The bytes of the file at `path`, which may hold at most `maxBytes` (a whole number of MiB, as the
// message names it). Reading stops one chunk past the cap, so a file without end costs no more memory
// than the cap. Throws FileReadError for a file that does not exist, cannot be opened or read, is a
// folder, or holds more than `maxBytes`.
std::string ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes);

}  // namespace ink
