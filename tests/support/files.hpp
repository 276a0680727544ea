#pragma once

// Files for tests: scratch folders that clean up after themselves, and whole files read and written.

#include <filesystem>
#include <string>
#include <string_view>

namespace ink::support {

// A fresh folder under the system's temporary folder, removed with everything in it on destruction.
class ScratchDir {
 public:
  // The folder's name holds `purpose`, the process id and a count, so that tests running at the
  // same time never share one and a leftover tells whose it was.
  explicit ScratchDir(std::string_view purpose);
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();

  const std::filesystem::path& Path() const { return path_; }
  // Writes `text` as the file at `relative` (below Path()), making its folders; returns its path.
  std::filesystem::path Write(const std::filesystem::path& relative, std::string_view text) const;

 private:
  std::filesystem::path path_;
};

// The file's bytes; throws std::runtime_error when it cannot be opened.
std::string ReadFile(const std::filesystem::path& path);
// Replaces the file's contents with `bytes` (creating the file, not its folder).
void WriteFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace ink::support
