/*
 * Reads a data file under the shared size cap, turning a read failure into a DataError naming it.
 */
#include "platform/data/data_file.hpp"

#include "platform/data/data_error.hpp"

namespace ink {

std::string ReadDataFile(const std::filesystem::path& path, const std::string& file) {
  try {
    return ReadWholeFile(path, kMaxDataFileBytes);
  } catch (const FileReadError& e) {
    throw DataError({file, {}, {}}, e.what());
  }
}

}  // namespace ink
