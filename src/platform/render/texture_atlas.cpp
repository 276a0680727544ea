#include "platform/render/texture_atlas.hpp"

#include <stb_rect_pack.h>

#include <algorithm>
#include <cstring>

namespace ink {

namespace {

// Pending texels beyond this are given back after an upload rather than kept for the next blocks.
constexpr std::size_t kKeptPendingBytes = std::size_t{1} << 20;
constexpr int kWhiteSide = 4;

}  // namespace

// The skyline packer keeps its state between passes, so glyphs placed later fill the space left. It
// packs in cells of kAlign texels, which keeps every block aligned for the mip levels, and places
// each block as high up as it fits (its bottom-left rule), so the used rows grow from the top.
struct TextureAtlas::Packer {
  stbrp_context context{};
  std::vector<stbrp_node> nodes;
  std::vector<stbrp_rect> rects;  // scratch for one pass
};

TextureAtlas::TextureAtlas(int size) : size_(size), packer_(std::make_unique<Packer>()) {
  const int cells = size / kAlign;
  packer_->nodes.resize(static_cast<std::size_t>(cells));
  stbrp_init_target(&packer_->context, cells, cells, packer_->nodes.data(), cells);

  static const std::string kWhiteName = kWhite;
  const std::vector<std::uint8_t> white(kWhiteSide * kWhiteSide * 4, 255);
  const Picture picture{&kWhiteName, kWhiteSide, kWhiteSide, white, {}};
  std::vector<std::string> leftOut;
  AddNamed({&picture, 1}, leftOut);
  white_ = Find(kWhiteName);
  // Shrink the white picture's coordinates to its centre texels: a stretched rectangle then never
  // samples its edge, whatever the filtering.
  AtlasRegion& region = named_.at(kWhiteName);
  const float texel = 1.0f / static_cast<float>(size_);
  region.u0 += texel;
  region.v0 += texel;
  region.u1 -= texel;
  region.v1 -= texel;
}

TextureAtlas::~TextureAtlas() = default;

void TextureAtlas::AddNamed(std::span<const Picture> pictures, std::vector<std::string>& leftOut) {
  std::vector<std::optional<AtlasRegion>> placed;
  std::vector<Picture> fresh;
  for (const Picture& picture : pictures) {
    if (!named_.contains(*picture.name)) {
      fresh.push_back(picture);
    }
  }
  Pack(fresh, placed);
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    if (placed[i]) {
      named_.emplace(*fresh[i].name, *placed[i]);
    } else {
      leftOut.push_back(*fresh[i].name);
    }
  }
}

void TextureAtlas::AddUnnamed(std::span<const Picture> pictures,
                              std::vector<std::optional<AtlasRegion>>& out) {
  Pack(pictures, out);
}

const AtlasRegion* TextureAtlas::Find(const std::string& name) const {
  const auto it = named_.find(name);
  return it != named_.end() ? &it->second : nullptr;
}

void TextureAtlas::Pack(std::span<const Picture> pictures, std::vector<std::optional<AtlasRegion>>& placed) {
  placed.assign(pictures.size(), std::nullopt);
  std::vector<stbrp_rect>& rects = packer_->rects;
  rects.clear();
  const auto cellsFor = [](int texels) { return (texels + 2 * kPadding + kAlign - 1) / kAlign; };
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    if (p.width <= 0 || p.height <= 0 || p.rgba.size() < static_cast<std::size_t>(p.width) * p.height * 4) {
      continue;
    }
    stbrp_rect rect{};
    rect.id = static_cast<int>(i);
    rect.w = cellsFor(p.width);
    rect.h = cellsFor(p.height);
    rects.push_back(rect);
  }
  if (rects.empty()) {
    return;
  }
  stbrp_pack_rects(&packer_->context, rects.data(), static_cast<int>(rects.size()));
  const float scale = 1.0f / static_cast<float>(size_);
  std::size_t bytes = pixels_.size();
  for (const stbrp_rect& rect : rects) {
    // The base level and its smaller levels: a third more.
    bytes += static_cast<std::size_t>(rect.w) * rect.h * kAlign * kAlign * 4 * 4 / 3 + 64;
  }
  pixels_.reserve(bytes);
  for (const stbrp_rect& rect : rects) {
    if (!rect.was_packed) {
      continue;
    }
    const Picture& p = pictures[static_cast<std::size_t>(rect.id)];
    AtlasRegion region;
    region.x = rect.x * kAlign + kPadding;
    region.y = rect.y * kAlign + kPadding;
    region.width = p.width;
    region.height = p.height;
    region.u0 = static_cast<float>(region.x) * scale;
    region.v0 = static_cast<float>(region.y) * scale;
    region.u1 = static_cast<float>(region.x + region.width) * scale;
    region.v1 = static_cast<float>(region.y + region.height) * scale;
    region.sliceBorder = p.sliceBorder;
    Store(p, rect.x * kAlign, rect.y * kAlign, rect.w * kAlign, rect.h * kAlign);
    usedHeight_ = std::max(usedHeight_, (rect.y + rect.h) * kAlign);
    placed[static_cast<std::size_t>(rect.id)] = region;
  }
}

void TextureAtlas::Store(const Picture& picture, int x, int y, int w, int h) {
  // The base level: the picture premultiplied, its edge repeated out to the block's sides.
  AtlasUpload upload{0, x, y, w, h, pixels_.size()};
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  pixels_.resize(pixels_.size() + rowBytes * static_cast<std::size_t>(h));
  std::uint8_t* block = pixels_.data() + upload.offset;
  const int right = kPadding + picture.width;  // the first column past the picture
  for (int row = 0; row < picture.height; ++row) {
    const std::uint8_t* in = picture.rgba.data() + static_cast<std::size_t>(row) * picture.width * 4;
    std::uint8_t* out = block + static_cast<std::size_t>(kPadding + row) * rowBytes;
    std::uint8_t* texel = out + kPadding * 4;
    for (int col = 0; col < picture.width; ++col, in += 4, texel += 4) {
      const unsigned a = in[3];
      texel[0] = static_cast<std::uint8_t>((in[0] * a + 127) / 255);
      texel[1] = static_cast<std::uint8_t>((in[1] * a + 127) / 255);
      texel[2] = static_cast<std::uint8_t>((in[2] * a + 127) / 255);
      texel[3] = static_cast<std::uint8_t>(a);
    }
    for (int col = 0; col < kPadding; ++col) {
      std::memcpy(out + col * 4, out + kPadding * 4, 4);
    }
    for (int col = right; col < w; ++col) {
      std::memcpy(out + col * 4, out + (right - 1) * 4, 4);
    }
  }
  // The rows above and below repeat the picture's first and last rows.
  for (int row = 0; row < kPadding; ++row) {
    std::memcpy(block + row * rowBytes, block + kPadding * rowBytes, rowBytes);
  }
  for (int row = kPadding + picture.height; row < h; ++row) {
    std::memcpy(block + row * rowBytes, block + (kPadding + picture.height - 1) * rowBytes, rowBytes);
  }
  uploads_.push_back(upload);
  // Each smaller level averages 2 x 2 texels of the one above (premultiplied, so the average is right).
  for (int level = 1; level <= kMipLevels; ++level) {
    const AtlasUpload above = uploads_.back();
    AtlasUpload next{level, above.x / 2, above.y / 2, above.width / 2, above.height / 2, pixels_.size()};
    pixels_.resize(pixels_.size() + static_cast<std::size_t>(next.width) * next.height * 4);
    const std::uint8_t* src = pixels_.data() + above.offset;
    std::uint8_t* dst = pixels_.data() + next.offset;
    const std::size_t stride = static_cast<std::size_t>(above.width) * 4;
    for (int row = 0; row < next.height; ++row) {
      for (int col = 0; col < next.width; ++col) {
        const std::uint8_t* p =
            src + static_cast<std::size_t>(2 * row) * stride + static_cast<std::size_t>(2 * col) * 4;
        for (int c = 0; c < 4; ++c) {
          *dst++ = static_cast<std::uint8_t>((p[c] + p[c + 4] + p[stride + c] + p[stride + c + 4] + 2) / 4);
        }
      }
    }
    uploads_.push_back(next);
  }
}

void TextureAtlas::ClearPending() {
  uploads_.clear();
  if (pixels_.capacity() > kKeptPendingBytes) {
    std::vector<std::uint8_t>().swap(pixels_);
  } else {
    pixels_.clear();
  }
}

}  // namespace ink
