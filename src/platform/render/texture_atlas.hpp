#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace ink {

// Where one picture lies in the atlas texture. The texture's row 0 is the picture's top row, so v
// grows downward through a picture.
struct AtlasRegion {
  int x = 0, y = 0, width = 0, height = 0;  // texels of the base level, the picture without its padding
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;     // texture coordinates of its left, top, right, bottom edges
  std::array<int, 4> sliceBorder{};         // 9-slice borders in texels: left, bottom, right, top

  bool IsSliced() const { return sliceBorder != std::array<int, 4>{}; }
};

// A block of texels placed since the last upload, for one mip level: the GPU copy must receive it.
struct AtlasUpload {
  int level = 0;                            // 0 is the base level
  int x = 0, y = 0, width = 0, height = 0;  // texels of that level
  std::size_t offset = 0;                   // into PendingPixels(), rows top-down, RGBA
};

// The CPU side of the one texture every sprite, glyph, trail and particle is drawn from: packs
// pictures into a square of Size() texels, filling it from the top down, and keeps the texel blocks the GPU
// copy has not received yet, with their mip levels (made here, block by block, so that adding glyphs never
// rebuilds the texture's mipmaps). Pictures are stored with premultiplied alpha in blocks aligned to, and
// sized in multiples of, 2^kMipLevels texels, with a border of kPadding texels that repeats their edge: every
// level's texels come from one picture's block, so filtering never reads a neighbour. The atlas owns
// no GPU resource: the renderer uploads the pending blocks and then calls ClearPending.
class TextureAtlas {
 public:
  static constexpr int kMipLevels = 2;  // levels below the base
  static constexpr int kAlign = 1 << kMipLevels;
  static constexpr int kPadding = kAlign;  // one texel of the smallest level

  // A white picture named kWhite is always there: plain rectangles, trails and missing art use it.
  static constexpr const char* kWhite = "";

  // `size` texels a side, a multiple of kAlign.
  explicit TextureAtlas(int size);
  TextureAtlas(const TextureAtlas&) = delete;
  TextureAtlas& operator=(const TextureAtlas&) = delete;
  ~TextureAtlas();

  // Texture coordinates are fractions of this square; the GPU copy need only be UsedHeight() high.
  int Size() const { return size_; }
  // Texel rows from the top that hold pictures: the GPU copy grows as this does.
  int UsedHeight() const { return usedHeight_; }

  // Places named pictures (RGBA, straight alpha, top row first; `rgba` holds width * height * 4
  // bytes) in one packing pass. A picture that does not fit is left out and its name returned in
  // `leftOut`. A name already present keeps its first picture.
  struct Picture {
    const std::string* name;
    int width = 0, height = 0;
    std::span<const std::uint8_t> rgba;
    std::array<int, 4> sliceBorder{};
  };
  void AddNamed(std::span<const Picture> pictures, std::vector<std::string>& leftOut);
  // Places unnamed pictures (glyphs) in one pass; `out[i]` is empty for a picture that did not fit.
  void AddUnnamed(std::span<const Picture> pictures, std::vector<std::optional<AtlasRegion>>& out);

  // Null when no picture has that name. Does not allocate.
  const AtlasRegion* Find(const std::string& name) const;
  const AtlasRegion& White() const { return *white_; }

  std::span<const AtlasUpload> PendingUploads() const { return uploads_; }
  std::span<const std::uint8_t> PendingPixels() const { return pixels_; }
  // The GPU copy has every pending block. Keeps the buffers' room for the next blocks, except after a
  // large batch (the start-up art), whose memory is given back.
  void ClearPending();

 private:
  struct Packer;

  // Packs `pictures`; `placed[i]` is the picture's region, empty when it did not fit.
  void Pack(std::span<const Picture> pictures, std::vector<std::optional<AtlasRegion>>& placed);
  // Queues the picture's block at (x, y), `w` x `h` base texels, and its smaller levels.
  void Store(const Picture& picture, int x, int y, int w, int h);

  int size_ = 0;
  int usedHeight_ = 0;
  std::unique_ptr<Packer> packer_;
  std::unordered_map<std::string, AtlasRegion> named_;
  const AtlasRegion* white_ = nullptr;
  std::vector<AtlasUpload> uploads_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace ink
