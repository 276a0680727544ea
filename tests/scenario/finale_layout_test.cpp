// The finale's screen on the 16:9 screen and on the narrowest the game supports: every line either
// script can type into a box fits in that box once wrapped, the boxes keep clear of each other, of the
// screen's edges, of the house button and of the ball's flight, and the ball's blocks are on the screen.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "finale/game_over_handler.hpp"
#include "platform/base/log.hpp"
#include "platform/render/glyph_cache.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/text_layout.hpp"
#include "platform/render/texture_atlas.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "scenario.hpp"

namespace ink::scenario {
namespace {

constexpr ScreenSize kScreens[] = {{1080, 1920}, {1000, 2320}};

// The lines a finale visit after `stored` visits types, by box (1..10).
std::vector<std::pair<int, std::string>> LinesOfAVisit(ScreenSize screen, const std::string& stored) {
  Scenario game(SessionOptions{.screen = screen, .firstScene = "GameOverScene"});
  EXPECT_TRUE(game.Run("pref set CompletedGame " + stored + "\nframes 1"));
  const auto& h = game.ComponentAt<GameOverHandler>("/GameOverHandler");
  if (stored == "0") {
    return {{1, h.text1}, {2, h.text2}, {3, h.text3}, {4, h.text4}, {5, h.text5},
            {6, h.text6}, {7, h.text7}, {8, h.text8}, {9, h.text9}, {10, h.text10}};
  }
  return {{1, h.text1}, {2, h.text2}, {3, h.text3}, {7, h.text5}};
}

Rect Extent(std::span<const PlacedGlyph> glyphs) {
  Rect r{glyphs.front().box.min, glyphs.front().box.max};
  for (const PlacedGlyph& g : glyphs) {
    r.min = {std::min(r.min.x, g.box.min.x), std::min(r.min.y, g.box.min.y)};
    r.max = {std::max(r.max.x, g.box.max.x), std::max(r.max.y, g.box.max.y)};
  }
  return r;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST(FinaleLayoutTest, EveryLineFitsItsBoxAndNothingOverlapsOnEitherScreen) {
  Log log;
  log.SetEcho(false);
  TextureAtlas atlas(1024);
  GlyphCache glyphs(atlas, log);
  TextLayout layout(glyphs);
  for (const ScreenSize screen : kScreens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    Scenario game(SessionOptions{.screen = screen, .firstScene = "GameOverScene"});
    ASSERT_TRUE(game.Run("frames 1"));
    const float halfWidth = 5.0f * static_cast<float>(screen.width) / static_cast<float>(screen.height);
    const Rect screenRect{{-halfWidth, -5}, {halfWidth, 5}};
    const auto inside = [](const Rect& inner, const Rect& outer) {
      return inner.min.x >= outer.min.x && inner.max.x <= outer.max.x && inner.min.y >= outer.min.y &&
             inner.max.y <= outer.max.y;
    };

    // The boxes against each other, the screen, the house button and the ball's band (its blocks
    // are the tallest things in it).
    const Rect house = game.ComponentAt<RectTransform>("/GameOverCanvas/HouseButton").WorldRect();
    std::vector<Rect> worldThings{house};
    for (const char* block : {"/FinaleStartBlock/Shade", "/FinaleTargetBlock/Shade"}) {
      const Rect bounds = game.ComponentAt<SpriteRenderer>(block).Bounds();
      EXPECT_TRUE(inside(bounds, screenRect)) << block;
      EXPECT_FALSE(Overlap(bounds, house)) << block;
      worldThings.push_back(bounds);
    }
    std::vector<Rect> boxes;
    for (int i = 1; i <= 10; ++i) {
      const Rect box =
          game.ComponentAt<RectTransform>("/GameOverCanvas/Dialog" + std::to_string(i)).WorldRect();
      EXPECT_TRUE(inside(box, screenRect)) << "box " << i;
      for (const Rect& other : boxes) {
        EXPECT_FALSE(Overlap(box, other)) << "box " << i;
      }
      for (const Rect& thing : worldThings) {
        EXPECT_FALSE(Overlap(box, thing)) << "box " << i;
      }
      boxes.push_back(box);
    }

    // Every line of the first visit, and of the visits whose counting lines are the longest: each
    // exclamation with its largest count, the last one with the largest count there is.
    const float pixelsPerUnit = static_cast<float>(screen.width) / Canvas::kReferenceWidth;
    std::vector<std::pair<int, std::string>> lines = LinesOfAVisit(screen, "0");
    for (const std::string& stored :
         std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", std::to_string(INT_MAX)}) {
      for (auto& line : LinesOfAVisit(screen, stored)) {
        lines.push_back(std::move(line));
      }
    }
    for (const auto& [box, line] : lines) {
      SCOPED_TRACE(line);
      const std::string path = "/GameOverCanvas/Dialog" + std::to_string(box);
      const Text& text = game.ComponentAt<Text>(path);
      const Rect rect = game.ComponentAt<RectTransform>(path).LocalRect();
      const auto placed =
          layout.Layout({line, text.fontSize, text.alignment, rect, text.verticalAlignment}, pixelsPerUnit);
      ASSERT_FALSE(placed.empty());
      const Rect extent = Extent(placed);
      EXPECT_GE(extent.min.x, rect.min.x - 2);  // a glyph's ink may start a hair left of its pen
      EXPECT_LE(extent.max.x, rect.max.x);
      EXPECT_LE(extent.max.y, rect.max.y);
      EXPECT_GE(extent.min.y, rect.min.y);
    }
  }
}

}  // namespace
}  // namespace ink::scenario
