#include "platform/render/text_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/base/log.hpp"

namespace ink {
namespace {

class TextLayoutTest : public ::testing::Test {
 protected:
  TextLayoutTest() : glyphs_(atlas_, log_), layout_(glyphs_) {}

  // Lays out with 60 target pixels per unit; the boxes are copied out.
  std::vector<PlacedGlyph> Lay(std::string_view text, float lineHeight = 1,
                               TextAlignment alignment = TextAlignment::Center,
                               std::optional<Rect> box = {}) {
    const auto placed = layout_.Layout({text, lineHeight, alignment, box}, 60);
    return {placed.begin(), placed.end()};
  }
  static Rect Extent(const std::vector<PlacedGlyph>& glyphs) {
    Rect r{glyphs.front().box.min, glyphs.front().box.max};
    for (const PlacedGlyph& g : glyphs) {
      r.min = {std::min(r.min.x, g.box.min.x), std::min(r.min.y, g.box.min.y)};
      r.max = {std::max(r.max.x, g.box.max.x), std::max(r.max.y, g.box.max.y)};
    }
    return r;
  }
  // Lines, told apart by their glyphs' bottoms (letters without descenders share one per line).
  static std::size_t LineCount(const std::vector<PlacedGlyph>& glyphs, float lineHeight = 1) {
    std::set<int> lines;
    for (const PlacedGlyph& g : glyphs) {
      lines.insert(static_cast<int>(std::floor(g.box.min.y / lineHeight + 0.5f)));
    }
    return lines.size();
  }

  TextureAtlas atlas_{1024};
  Log log_;
  GlyphCache glyphs_;
  TextLayout layout_;
};

TEST_F(TextLayoutTest, AlignsAWorldTextOnItsOrigin) {
  const Rect left = Extent(Lay("HELLO", 1, TextAlignment::Left));
  EXPECT_GE(left.min.x, 0);
  EXPECT_LT(left.min.x, 0.2f);
  const Rect right = Extent(Lay("HELLO", 1, TextAlignment::Right));
  EXPECT_LE(right.max.x, 0);
  EXPECT_GT(right.max.x, -0.2f);
  const Rect centre = Extent(Lay("HELLO", 1, TextAlignment::Center));
  EXPECT_NEAR(centre.min.x + centre.max.x, 0, 0.1f);
  // Capitals sit on the baseline of a line box centred on the origin: around it, a bit above.
  EXPECT_LT(centre.min.y, 0);
  EXPECT_GT(centre.max.y, 0);
  EXPECT_NEAR(centre.max.y - centre.min.y, 0.62f, 0.1f);  // DejaVu's capitals are ~0.62 of a line
}

TEST_F(TextLayoutTest, BreaksLinesAtNewlinesAndWrapsInABox) {
  const std::vector<PlacedGlyph> three = Lay("A\nB\nC", 0.5f);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_NEAR(three[0].box.min.y - three[1].box.min.y, 0.5f, 1e-3f);
  EXPECT_NEAR(three[1].box.min.y - three[2].box.min.y, 0.5f, 1e-3f);
  EXPECT_NEAR(three[0].box.max.y + three[2].box.min.y, 0, 0.2f) << "the block is centred vertically";

  const Rect box{{-2, -3}, {2, 3}};
  const std::vector<PlacedGlyph> wrapped =
      Lay("the quick brown fox jumps over the lazy dog again and again", 0.4f, TextAlignment::Left, box);
  EXPECT_GT(LineCount(wrapped, 0.4f), 2u);
  const Rect extent = Extent(wrapped);
  EXPECT_GE(extent.min.x, box.min.x - 0.05f);  // a glyph's ink may start a hair left of its pen
  EXPECT_LE(extent.max.x, box.max.x);
  // Without a box the same text stays on one line.
  EXPECT_EQ(LineCount(Lay("the quick brown fox jumps over the lazy dog again and again", 0.4f), 0.4f), 1u);
  // A word longer than the box keeps its line rather than being cut.
  EXPECT_EQ(LineCount(Lay("Supercalifragilistic", 1, TextAlignment::Left, Rect{{-1, -1}, {1, 1}})), 1u);
}

TEST_F(TextLayoutTest, BoldTagsSwitchTheFaceAndAreNotDrawn) {
  EXPECT_EQ(Lay("<b>x</b>").size(), 1u);
  EXPECT_EQ(Lay("a<i>").size(), 4u) << "other tags are plain text";
  const Rect regular = Extent(Lay("mmmm"));
  const Rect bold = Extent(Lay("<b>mmmm</b>"));
  EXPECT_GT(bold.Size().x, regular.Size().x * 1.05f);
  // Bold carries over a line break.
  const std::vector<PlacedGlyph> lines = Lay("<b>mm\nmm</b>mm", 1, TextAlignment::Left);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_GT(lines[3].box.min.x - lines[2].box.min.x, lines[5].box.min.x - lines[4].box.min.x);
}

TEST_F(TextLayoutTest, OddInputDrawsSafely) {
  EXPECT_TRUE(Lay("").empty());
  EXPECT_TRUE(Lay("text", 0).empty());
  EXPECT_TRUE(Lay("   ").empty()) << "spaces take room but draw nothing";
  EXPECT_LE(Lay("\xff\xfe\xc3").size(), 3u);  // malformed UTF-8: replacement boxes at most
  EXPECT_EQ(Lay("45\u00B0").size(), 3u);
  EXPECT_EQ(Lay("\u00E9t\u00E9").size(), 3u) << "characters beyond ASCII are rasterised on first use";
}

TEST_F(TextLayoutTest, GlyphsScaleWithTheLineHeight) {
  const float small = Extent(Lay("H", 0.5f)).Size().y;
  const float large = Extent(Lay("H", 2)).Size().y;
  EXPECT_NEAR(large / small, 4, 0.3f);
}

// In a box, the block of lines sits against its top or bottom edge or in its middle. Growing from
// one line to two keeps the first line in place only at the top.
TEST_F(TextLayoutTest, PlacesTheLinesVerticallyInTheirBox) {
  const Rect box{{-2, -3}, {2, 3}};
  const auto lay = [&](std::string_view text, TextVerticalAlignment vertical) {
    const auto placed = layout_.Layout({text, 0.5f, TextAlignment::Left, box, vertical}, 60);
    return Extent({placed.begin(), placed.end()});
  };
  const Rect top = lay("HELLO", TextVerticalAlignment::Top);
  EXPECT_LE(top.max.y, box.max.y);
  EXPECT_GT(top.max.y, box.max.y - 0.25f);
  const Rect bottom = lay("HELLO", TextVerticalAlignment::Bottom);
  EXPECT_GE(bottom.min.y, box.min.y);
  EXPECT_LT(bottom.min.y, box.min.y + 0.25f);
  const Rect middle = lay("HELLO", TextVerticalAlignment::Middle);
  EXPECT_NEAR(middle.min.y + middle.max.y, 0, 0.2f);

  const Rect topTwo = lay("HELLO\nHELLO", TextVerticalAlignment::Top);
  EXPECT_NEAR(topTwo.max.y, top.max.y, 1e-4f);
  EXPECT_NEAR(topTwo.min.y, top.min.y - 0.5f, 1e-3f);
  EXPECT_GT(lay("HELLO\nHELLO", TextVerticalAlignment::Middle).max.y, middle.max.y + 0.2f);
  EXPECT_NEAR(lay("HELLO\nHELLO", TextVerticalAlignment::Bottom).min.y, bottom.min.y, 1e-4f);
}

}  // namespace
}  // namespace ink
