/*
 * Gives each test a folder of its own and reads and writes whole files as raw bytes.
 */
#include "support/files.hpp"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace ink::support {

ScratchDir::ScratchDir(std::string_view purpose) {
  static std::atomic<int> counter = 0;
  path_ =
      std::filesystem::temp_directory_path() / ("inkbounce-" + std::string(purpose) + "-" +
                                                std::to_string(getpid()) + "-" + std::to_string(++counter));
  // Process ids come round again, so a folder left by an earlier run may have this very name; its
  // files must not show up in the new one.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code error;
  // The overload with an error code does not throw on a failed removal, which in a destructor
  // would end the program.
  std::filesystem::remove_all(path_, error);
}

std::filesystem::path ScratchDir::Write(const std::filesystem::path& relative, std::string_view text) const {
  const std::filesystem::path path = path_ / relative;
  std::filesystem::create_directories(path.parent_path());
  WriteFile(path, text);
  return path;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path.string());
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are handed over before
  // the function returns.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace ink::support
