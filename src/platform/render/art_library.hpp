#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ink {

// One piece of procedural art, rasterised on the CPU. Pixels are RGBA, 8 bits per channel, with
// straight (not premultiplied) alpha, rows from the top of the picture down. Most art is white or
// gray so that a sprite's colour tints it; a few icons carry fixed colours.
struct ArtImage {
  std::string name;  // the name sprites use, e.g. "Circle"
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
  // 9-slice borders in pixels: left, bottom, right, top. All zero: the art stretches as a whole.
  // Otherwise the corners keep their size and the edges and centre stretch (or tile: patterns in
  // sliced art repeat with a period that divides the middle span).
  std::array<int, 4> sliceBorder{};
};

// The game's art, read from the shape descriptions in a folder (data/art/*.json, described in
// art_shape.hpp) and rasterised once. The library owns its images; pointers and spans into it stay
// valid for the library's lifetime.
class ArtLibrary {
 public:
  // Reads every *.json in `artDir` (in file-name order) and rasterises each shape (spread over a few
  // threads; the images do not depend on how many). Throws DataError naming the file, the shape and
  // the field of the first problem; shape names are unique across files.
  static ArtLibrary Load(const std::filesystem::path& artDir);

  // Null when no shape has that name.
  const ArtImage* Find(std::string_view name) const;
  // Every image, sorted by name.
  std::span<const ArtImage> Images() const { return images_; }

 private:
  std::vector<ArtImage> images_;
};

}  // namespace ink
