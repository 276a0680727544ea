/*
 * Checks the atlas without a GL context, by reading the blocks it queues for upload. Solid makes
 * one-colour input, so the expected texel is the same all over a picture and its padding, and
 * TexelAt looks the stored value up in the pending blocks. That lookup works only until
 * ClearPending, which the second test therefore calls last.
 */
#include "platform/render/texture_atlas.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ink {
namespace {

// A picture of one colour, straight alpha.
std::vector<std::uint8_t> Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                std::uint8_t a) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = a;
  }
  return rgba;
}

// The texel at (x, y) of a level, from the pending blocks.
std::array<int, 4> TexelAt(const TextureAtlas& atlas, int level, int x, int y) {
  // A block's position is in texels of its own level, so the level has to match before the bounds
  // mean anything. The first block covering the texel wins.
  for (const AtlasUpload& u : atlas.PendingUploads()) {
    if (u.level == level && x >= u.x && x < u.x + u.width && y >= u.y && y < u.y + u.height) {
      const std::uint8_t* p = atlas.PendingPixels().data() + u.offset +
                              (static_cast<std::size_t>(y - u.y) * u.width + (x - u.x)) * 4;
      return {p[0], p[1], p[2], p[3]};
    }
  }
  // No byte can be -1, so a texel outside the pending blocks can't pass for a real colour, not
  // even for transparent black.
  return {-1, -1, -1, -1};
}

TEST(TextureAtlas, StoresPremultipliedPicturesWithRepeatedEdgesAndTheirMipLevels) {
  TextureAtlas atlas(256);
  const std::string name = "Half";
  const auto pixels = Solid(6, 3, 200, 100, 50, 128);
  const TextureAtlas::Picture picture{&name, 6, 3, pixels, {1, 0, 1, 0}};
  std::vector<std::string> leftOut;
  atlas.AddNamed({&picture, 1}, leftOut);
  ASSERT_TRUE(leftOut.empty());
  const AtlasRegion& r = *atlas.Find(name);
  EXPECT_EQ(r.width, 6);
  EXPECT_EQ(r.height, 3);
  EXPECT_EQ(r.sliceBorder, (std::array<int, 4>{1, 0, 1, 0}));
  EXPECT_FLOAT_EQ(r.u0, r.x / 256.0f);
  EXPECT_FLOAT_EQ(r.v1, (r.y + 3) / 256.0f);
  // Each colour channel is scaled by alpha, 128/255: 200 gives 100.4, 100 gives 50.2 and 50 gives
  // 25.1, stored as 100, 50 and 25.
  const std::array<int, 4> premultiplied{100, 50, 25, 128};
  EXPECT_EQ(TexelAt(atlas, 0, r.x, r.y), premultiplied);
  // The padding repeats the edge: corners and sides alike.
  EXPECT_EQ(TexelAt(atlas, 0, r.x - TextureAtlas::kPadding, r.y - TextureAtlas::kPadding), premultiplied);
  EXPECT_EQ(TexelAt(atlas, 0, r.x + 6 + 1, r.y + 1), premultiplied);
  // Blocks are aligned for the levels, which average their block.
  const int block = r.x - TextureAtlas::kPadding;
  EXPECT_EQ(block % TextureAtlas::kAlign, 0);
  // Coordinates halve with each level. Averaging one colour leaves it unchanged, so a different
  // value here would mean that texels from outside the block were mixed in.
  EXPECT_EQ(TexelAt(atlas, 1, r.x / 2, r.y / 2), premultiplied);
  EXPECT_EQ(TexelAt(atlas, TextureAtlas::kMipLevels, r.x / TextureAtlas::kAlign, r.y / TextureAtlas::kAlign),
            premultiplied);
  // The same name again keeps its first picture.
  const auto other = Solid(2, 2, 0, 0, 0, 255);
  // The size differs from the first picture's, so the width alone tells which one was kept.
  const TextureAtlas::Picture again{&name, 2, 2, other, {}};
  atlas.AddNamed({&again, 1}, leftOut);
  EXPECT_EQ(atlas.Find(name)->width, 6);
}

TEST(TextureAtlas, FillsFromTheTopAndReportsWhatDoesNotFit) {
  TextureAtlas atlas(128);
  EXPECT_GT(atlas.UsedHeight(), 0) << "the white picture is always there";
  EXPECT_NE(atlas.Find(TextureAtlas::kWhite), nullptr);
  const int whiteRows = atlas.UsedHeight();
  const auto pixels = Solid(48, 48, 255, 255, 255, 255);
  std::vector<std::string> names{"A", "B", "C", "D", "E", "F"};
  std::vector<TextureAtlas::Picture> pictures;
  for (const std::string& n : names) {
    pictures.push_back({&n, 48, 48, pixels, {}});
  }
  std::vector<std::string> leftOut;
  atlas.AddNamed(pictures, leftOut);
  // 56-texel blocks: two to a row of 128, two rows below the white one; the rest stays out.
  EXPECT_EQ(leftOut.size(), 2u);
  EXPECT_GT(atlas.UsedHeight(), whiteRows);
  EXPECT_LE(atlas.UsedHeight(), 128);
  std::vector<std::optional<AtlasRegion>> glyphs;
  const TextureAtlas::Picture glyph{&names[0], 40, 40, pixels, {}};
  atlas.AddUnnamed({&glyph, 1}, glyphs);
  // A failure is reported in place: the picture still gets its entry, but an empty one, while
  // AddNamed lists what it left out in leftOut.
  ASSERT_EQ(glyphs.size(), 1u);
  EXPECT_FALSE(glyphs[0]) << "a full atlas places nothing more";
  atlas.ClearPending();
  EXPECT_TRUE(atlas.PendingUploads().empty());
}

}  // namespace
}  // namespace ink
