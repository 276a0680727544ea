// Writes every shape of the procedural art to a PNG, plus contact sheets that show them on the
// playing field's gray, white and tinted as sprites draw them, to look at the art outside the game:
// sheet_white.png and sheet_tinted.png fit every shape into a small cell; sheet_native_N.png show a
// dozen shapes each at the size they were rasterised at.
//
//   art_preview OUT_DIR [ART_DIR]      ART_DIR defaults to the source tree's data/art
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/base/color.hpp"
#include "platform/render/art_library.hpp"

namespace {

struct SheetLayout {
  int cell;  // pixels
  int fit;   // art larger than this is scaled down to it (nearest pixel)
  int columns;
};
constexpr SheetLayout kSmall{160, 128, 8}, kNative{272, 256, 4};
constexpr std::size_t kNativePerSheet = 12;
const ink::Color kField{0.55f, 0.56f, 0.6f, 1};

std::uint8_t Byte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

bool WritePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& rgba) {
  if (stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// The images on the field's gray, each fitted into its cell and tinted (straight alpha over).
std::vector<std::uint8_t> Sheet(std::span<const ink::ArtImage> images, ink::Color tint,
                                const SheetLayout& layout, int& width, int& height) {
  const int rows = static_cast<int>((images.size() + layout.columns - 1) / layout.columns);
  width = layout.columns * layout.cell, height = rows * layout.cell;
  std::vector<std::uint8_t> sheet(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < sheet.size(); i += 4) {
    sheet[i] = Byte(kField.r), sheet[i + 1] = Byte(kField.g), sheet[i + 2] = Byte(kField.b),
    sheet[i + 3] = 255;
  }
  const float channel[3] = {tint.r, tint.g, tint.b};
  for (std::size_t n = 0; n < images.size(); ++n) {
    const ink::ArtImage& image = images[n];
    const float scale = std::min(
        1.0f, static_cast<float>(layout.fit) / static_cast<float>(std::max(image.width, image.height)));
    const int w = static_cast<int>(std::lround(image.width * scale));
    const int h = static_cast<int>(std::lround(image.height * scale));
    const int left = static_cast<int>(n % layout.columns) * layout.cell + (layout.cell - w) / 2;
    const int top = static_cast<int>(n / layout.columns) * layout.cell + (layout.cell - h) / 2;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int sx = std::min(image.width - 1, static_cast<int>(static_cast<float>(x) / scale));
        const int sy = std::min(image.height - 1, static_cast<int>(static_cast<float>(y) / scale));
        const std::uint8_t* src = &image.rgba[(static_cast<std::size_t>(sy) * image.width + sx) * 4];
        std::uint8_t* dst = &sheet[(static_cast<std::size_t>(top + y) * width + left + x) * 4];
        const float a = src[3] / 255.0f * tint.a;
        for (int c = 0; c < 3; ++c) {
          dst[c] = Byte(dst[c] / 255.0f * (1 - a) + src[c] / 255.0f * channel[c] * a);
        }
      }
    }
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: art_preview OUT_DIR [ART_DIR]\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const std::filesystem::path artDir =
      argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::path(INK_SOURCE_DATA_DIR) / "art";
  try {
    const ink::ArtLibrary art = ink::ArtLibrary::Load(artDir);
    std::filesystem::create_directories(out);
    for (const ink::ArtImage& image : art.Images()) {
      if (!WritePng(out / (image.name + ".png"), image.width, image.height, image.rgba)) {
        return 1;
      }
    }
    struct Page {
      std::string file;
      std::span<const ink::ArtImage> images;
      ink::Color tint;
      SheetLayout layout;
    };
    std::vector<Page> pages = {{"sheet_white.png", art.Images(), {1, 1, 1, 1}, kSmall},
                               {"sheet_tinted.png", art.Images(), {0.1f, 0.75f, 0.85f, 1}, kSmall}};
    for (std::size_t i = 0; i < art.Images().size(); i += kNativePerSheet) {
      pages.push_back({"sheet_native_" + std::to_string(i / kNativePerSheet) + ".png",
                       art.Images().subspan(i, std::min(kNativePerSheet, art.Images().size() - i)),
                       {1, 1, 1, 1},
                       kNative});
    }
    for (const Page& page : pages) {
      int width = 0, height = 0;
      const std::vector<std::uint8_t> sheet = Sheet(page.images, page.tint, page.layout, width, height);
      if (!WritePng(out / page.file, width, height, sheet)) {
        return 1;
      }
    }
    std::printf("%zu shapes written to %s\n", art.Images().size(), out.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
