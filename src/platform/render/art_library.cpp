#include "platform/render/art_library.hpp"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

#include "platform/data/data_error.hpp"
#include "platform/data/data_file.hpp"
#include "platform/data/json_reader.hpp"
#include "platform/render/art_raster.hpp"
#include "platform/render/art_shape.hpp"

namespace ink {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kMaxThreads = 8;
constexpr std::size_t kShapesPerThread = 4;  // fewer shapes than this do not pay for a thread
}  // namespace

ArtLibrary ArtLibrary::Load(const fs::path& artDir) {
  // Files are named in messages from the art folder's own name, e.g. "art/icons.json".
  fs::path normal = artDir.lexically_normal();
  if (normal.filename().empty()) {
    normal = normal.parent_path();  // "data/art/" names the folder "art"
  }
  const std::string folder = normal.filename().generic_string();
  std::error_code error;
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(artDir, error)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") {
      files.push_back(entry.path());
    }
  }
  if (error) {
    throw DataError({artDir.generic_string(), {}, {}}, "cannot be read");
  }
  std::sort(files.begin(), files.end());

  std::vector<ArtShapeDef> shapes;
  std::map<std::string, std::string, std::less<>> definedIn;  // shape name -> file
  for (const fs::path& path : files) {
    const std::string file =
        folder.empty() ? path.filename().generic_string() : folder + "/" + path.filename().generic_string();
    for (ArtShapeDef& shape : ReadArtShapes(ParseJson(ReadDataFile(path, file), file), file)) {
      const auto [it, isNew] = definedIn.emplace(shape.name, file);
      if (!isNew) {
        throw DataError({file, shape.name, "name"}, "is defined by " + it->second + " already");
      }
      shapes.push_back(std::move(shape));
    }
  }

  // Rasterising is most of the start-up cost and every shape is independent: spread the shapes over
  // a few threads, which each take the next shape not yet taken. They only read the checked
  // definitions and write their own images.
  ArtLibrary library;
  library.images_.resize(shapes.size());
  std::atomic<std::size_t> next = 0;
  const auto work = [&] {
    for (std::size_t i = next++; i < shapes.size(); i = next++) {
      library.images_[i] = RasteriseArt(shapes[i]);
    }
  };
  const std::size_t threads =
      std::min<std::size_t>({kMaxThreads, std::max(1u, std::thread::hardware_concurrency()),
                             (shapes.size() + kShapesPerThread - 1) / kShapesPerThread});
  {
    std::vector<std::jthread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
      helpers.emplace_back(work);
    }
    work();
  }
  std::sort(library.images_.begin(), library.images_.end(),
            [](const ArtImage& a, const ArtImage& b) { return a.name < b.name; });
  return library;
}

const ArtImage* ArtLibrary::Find(std::string_view name) const {
  const auto it = std::lower_bound(images_.begin(), images_.end(), name,
                                   [](const ArtImage& image, std::string_view n) { return image.name < n; });
  return it != images_.end() && it->name == name ? &*it : nullptr;
}

}  // namespace ink
