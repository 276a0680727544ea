#include "platform/render/texture_atlas.hpp"

#include <stb_rect_pack.h>

#include <algorithm>

namespace ink {

namespace {

// Pending texels beyond this are given back after an upload rather than kept for the next blocks.
constexpr std::size_t kKeptPendingBytes = std::size_t{1} << 20;
constexpr int kWhiteSide = 4;

}  // namespace

// The skyline packer keeps its state between passes, so glyphs placed later fill the space left.
struct TextureAtlas::Packer {
  stbrp_context context{};
  std::vector<stbrp_node> nodes;
  std::vector<stbrp_rect> rects;  // scratch for one pass
};

TextureAtlas::TextureAtlas(int size) : size_(size), packer_(std::make_unique<Packer>()) {
  packer_->nodes.resize(static_cast<std::size_t>(size));
  stbrp_init_target(&packer_->context, size, size, packer_->nodes.data(), size);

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
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    if (p.width <= 0 || p.height <= 0 || p.rgba.size() < static_cast<std::size_t>(p.width) * p.height * 4) {
      continue;
    }
    stbrp_rect rect{};
    rect.id = static_cast<int>(i);
    rect.w = p.width + 2 * kPadding;
    rect.h = p.height + 2 * kPadding;
    rects.push_back(rect);
  }
  if (rects.empty()) {
    return;
  }
  stbrp_pack_rects(&packer_->context, rects.data(), static_cast<int>(rects.size()));
  const float scale = 1.0f / static_cast<float>(size_);
  for (const stbrp_rect& rect : rects) {
    if (!rect.was_packed) {
      continue;
    }
    const Picture& p = pictures[static_cast<std::size_t>(rect.id)];
    AtlasRegion region;
    region.x = rect.x + kPadding;
    region.y = rect.y + kPadding;
    region.width = p.width;
    region.height = p.height;
    region.u0 = static_cast<float>(region.x) * scale;
    region.v0 = static_cast<float>(region.y) * scale;
    region.u1 = static_cast<float>(region.x + region.width) * scale;
    region.v1 = static_cast<float>(region.y + region.height) * scale;
    region.sliceBorder = p.sliceBorder;
    Store(p, region);
    placed[static_cast<std::size_t>(rect.id)] = region;
  }
}

void TextureAtlas::Store(const Picture& picture, const AtlasRegion& region) {
  const int w = region.width + 2 * kPadding, h = region.height + 2 * kPadding;
  AtlasUpload upload{region.x - kPadding, region.y - kPadding, w, h, pixels_.size()};
  pixels_.resize(pixels_.size() + static_cast<std::size_t>(w) * h * 4);
  std::uint8_t* out = pixels_.data() + upload.offset;
  for (int y = 0; y < h; ++y) {
    // The padding repeats the nearest edge texel.
    const int sy = std::clamp(y - kPadding, 0, picture.height - 1);
    for (int x = 0; x < w; ++x) {
      const int sx = std::clamp(x - kPadding, 0, picture.width - 1);
      const std::uint8_t* in = picture.rgba.data() + (static_cast<std::size_t>(sy) * picture.width + sx) * 4;
      const unsigned a = in[3];
      out[0] = static_cast<std::uint8_t>((in[0] * a + 127) / 255);
      out[1] = static_cast<std::uint8_t>((in[1] * a + 127) / 255);
      out[2] = static_cast<std::uint8_t>((in[2] * a + 127) / 255);
      out[3] = static_cast<std::uint8_t>(a);
      out += 4;
    }
  }
  uploads_.push_back(upload);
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
