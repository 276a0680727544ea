/*
 * Loads a file into a string under a size cap that is checked twice: first against the size the
 * file system reports, then again after each chunk, because pipes and devices report no size and a
 * file may grow meanwhile.
 */
#include "platform/base/file_reader.hpp"

#include <array>
#include <fstream>
#include <system_error>

namespace ink {

namespace fs = std::filesystem;

std::string ReadWholeFile(const fs::path& path, std::uintmax_t maxBytes) {
  const auto tooLarge = [&] {
    return FileReadError("is larger than the " + std::to_string(maxBytes / kMiB) + " MiB cap", true);
  };
  std::error_code error;
  if (fs::is_directory(path, error)) {
    throw FileReadError("cannot be read", false);
  }
  // An ordinary file tells its size: one over the cap fails before a byte is read.
  if (fs::is_regular_file(path, error)) {
    if (const std::uintmax_t size = fs::file_size(path, error); !error && size > maxBytes) {
      throw tooLarge();
    }
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw FileReadError("cannot be read", false);
  }
  std::string text;
  std::array<char, 64 * 1024> chunk;
  while (in) {
    // The last read usually comes up short and sets eof and fail, yet gcount() still counts the
    // bytes that arrived.
    in.read(chunk.data(), chunk.size());
    const auto count = static_cast<std::size_t>(in.gcount());
    if (text.size() + count > maxBytes) {
      throw tooLarge();
    }
    text.append(chunk.data(), count);
  }
  if (in.bad()) {
    throw FileReadError("cannot be read", false);
  }
  return text;
}

}  // namespace ink
