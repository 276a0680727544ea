#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/base/rect.hpp"
#include "platform/render/glyph_cache.hpp"
#include "platform/render/text_alignment.hpp"

namespace ink {

// What to lay out, in the text's local units (UI units under a canvas, else its object's units).
struct TextBlock {
  std::string_view text;  // UTF-8; "\n" breaks a line; <b> and </b> switch bold on and off
  float lineHeight = 1;   // baseline to baseline
  TextAlignment alignment = TextAlignment::Center;
  // A rectangle to lay the lines in: aligned horizontally inside it, wrapped at spaces to its width,
  // placed vertically by `verticalAlignment`. None: a world-space text at the origin (Left starts
  // there, Center is centred on it, Right ends there), centred vertically on it, never wrapped.
  std::optional<Rect> box;
  TextVerticalAlignment verticalAlignment = TextVerticalAlignment::Middle;  // in the box only
};

// One character's inked box, ready to draw.
struct PlacedGlyph {
  Rect box;  // local units
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// Turns texts into glyph boxes. Keeps its buffers between calls: once a text's characters have been
// rasterised, laying it out again (changed or not) allocates nothing.
class TextLayout {
 public:
  explicit TextLayout(GlyphCache& glyphs) : glyphs_(glyphs) {}

  // `pixelsPerUnit`: how many target pixels one local unit covers (picks the glyph size). The result
  // is valid until the next call.
  std::span<const PlacedGlyph> Layout(const TextBlock& block, float pixelsPerUnit);

 private:
  struct Line {
    std::size_t begin = 0, end = 0;  // bytes of the text
    float width = 0;                 // face pixels
    bool startsBold = false;
  };

  // Splits the text into lines (newlines, and wrapping at spaces past `wrapWidth` face pixels; <= 0
  // never wraps).
  void BreakLines(std::string_view text, int bucket, float wrapWidth);

  GlyphCache& glyphs_;
  std::vector<Line> lines_;
  std::vector<PlacedGlyph> placed_;
};

}  // namespace ink
