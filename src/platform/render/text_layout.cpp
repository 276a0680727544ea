/*
 * Lays text out in two passes over the same tokens. BreakLines measures in face pixels and records
 * each line's byte range, width and starting weight; Layout then reads each range again, scales it
 * to local units and emits a box per inked glyph. The width has to be known before a line's first
 * glyph is placed, since centring and right alignment start from it.
 */
#include "platform/render/text_layout.hpp"

namespace ink {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One step through a rich text: a character, a bold switch or a line break.
struct Token {
  enum class Kind { Char, BoldOn, BoldOff, Newline, End } kind = Kind::End;
  char32_t ch = 0;
  // The range is half open. An End token leaves `end` at 0, so loops must test the kind before
  // stepping on from it.
  std::size_t begin = 0, end = 0;  // bytes
};

// Decodes one UTF-8 sequence at `i`; a malformed one counts as one replacement character per byte.
char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  int extra = 0;
  char32_t ch = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1, ch = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, ch = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, ch = lead & 0x07;
  } else {
    ++i;
    return kReplacement;
  }
  // The last byte needed is at i + extra, so a sequence cut short by the end of the text is turned
  // down before any read past it.
  if (i + static_cast<std::size_t>(extra) >= s.size()) {
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const unsigned char next = byte(i + static_cast<std::size_t>(k));
    if ((next & 0xC0) != 0x80) {
      // Skips the lead byte alone, so the byte that broke the sequence is read again as a lead: C3
      // 41 gives a replacement, then "A".
      ++i;
      return kReplacement;
    }
    // Each continuation byte adds six bits: C3 A9 starts as 3, then 3 * 64 + 0x29 = 0xE9.
    ch = (ch << 6) | (next & 0x3F);
  }
  i += static_cast<std::size_t>(extra) + 1;
  return ch;
}

Token NextToken(std::string_view text, std::size_t at, std::size_t end) {
  Token token;
  token.begin = at;
  if (at >= end) {
    return token;
  }
  const std::string_view rest = text.substr(at, end - at);
  // Only these two exact tags are markup; "<i>" comes out as three ordinary characters.
  if (rest.starts_with("<b>")) {
    token.kind = Token::Kind::BoldOn;
    token.end = at + 3;
  } else if (rest.starts_with("</b>")) {
    token.kind = Token::Kind::BoldOff;
    token.end = at + 4;
  } else if (rest.front() == '\n') {
    token.kind = Token::Kind::Newline;
    token.end = at + 1;
  } else {
    token.kind = Token::Kind::Char;
    std::size_t i = at;
    token.ch = DecodeUtf8(text, i);
    token.end = i;
  }
  return token;
}

}  // namespace

// Breaks greedily: `pen` runs along the line and a wrap goes back to the last space seen. At least
// one line is pushed, even for an empty text, and a trailing newline leaves an empty last line.
void TextLayout::BreakLines(std::string_view text, int bucket, float wrapWidth) {
  lines_.clear();
  bool isBold = false;
  Line line{0, 0, 0, false};
  float pen = 0;
  char32_t previous = 0;
  // The last space of the line: where a wrap breaks it.
  struct Space {
    bool has = false;
    std::size_t begin = 0, after = 0;
    float penBefore = 0, penAfter = 0;
    bool isBoldAfter = false;
  } space;

  for (Token t = NextToken(text, 0, text.size()); t.kind != Token::Kind::End;
       t = NextToken(text, t.end, text.size())) {
    switch (t.kind) {
      case Token::Kind::BoldOn:
      case Token::Kind::BoldOff:
        // When the bold face cannot be prepared, the text between the tags stays regular.
        isBold = t.kind == Token::Kind::BoldOn && glyphs_.Prepare(FontStyle::Bold, bucket);
        previous = 0;
        break;
      case Token::Kind::Newline:
        line.end = t.begin;
        line.width = pen;
        lines_.push_back(line);
        line = {t.end, t.end, 0, isBold};
        pen = 0;
        previous = 0;
        space.has = false;
        break;
      case Token::Kind::Char: {
        const FontStyle style = isBold ? FontStyle::Bold : FontStyle::Regular;
        const Glyph* glyph = glyphs_.Find(style, bucket, t.ch);
        float advance = glyph != nullptr ? glyph->advance : 0;
        if (previous != 0) {
          advance += glyphs_.Kerning(style, bucket, previous, t.ch);
        }
        // A space never starts a wrap itself, and a word with no space before it on the line runs
        // past the width instead of being split.
        if (wrapWidth > 0 && t.ch != ' ' && space.has && pen + advance > wrapWidth) {
          line.end = space.begin;
          line.width = space.penBefore;
          lines_.push_back(line);
          // The new line takes the weight in force at the space, because any tag after that space
          // lies in its range and is read again by Layout.
          line = {space.after, space.after, 0, space.isBoldAfter};
          // Keeps what already followed the space: with a width of 100, a pen at 95 and a space
          // from 60 to 65, an advance of 10 ends the line at width 60 and moves the pen to 30.
          pen -= space.penAfter;
          space.has = false;
        }
        if (t.ch == ' ') {
          space = {true, t.begin, t.end, pen, pen + advance, isBold};
        }
        pen += advance;
        previous = t.ch;
        break;
      }
      case Token::Kind::End:
        break;
    }
  }
  line.end = text.size();
  line.width = pen;
  lines_.push_back(line);
}

std::span<const PlacedGlyph> TextLayout::Layout(const TextBlock& block, float pixelsPerUnit) {
  placed_.clear();
  // Written as "not greater than zero" so that NaN is turned away along with zero and negative
  // values.
  if (block.text.empty() || !(block.lineHeight > 0) || !(pixelsPerUnit > 0)) {
    return {};
  }
  const int bucket = GlyphCache::BucketFor(block.lineHeight * pixelsPerUnit);
  if (!glyphs_.Prepare(FontStyle::Regular, bucket)) {
    return {};
  }
  const GlyphCache::Metrics& metrics = glyphs_.FaceMetrics(FontStyle::Regular, bucket);
  const float scale = block.lineHeight / metrics.lineSkip;  // local units per face pixel
  // The box width is divided by the scale to match the pen's face pixels: a line height of 1 over
  // a skip of 50 gives 0.02, so a box 4 wide wraps at 200.
  BreakLines(block.text, bucket, block.box ? block.box->Size().x / scale : 0);

  // The block of lines sits in the box as its vertical alignment says (centred on the origin without
  // a box); each line's box spans the face's ascent over its descent.
  const float lineBox = (metrics.ascent - metrics.descent) * scale;
  const float blockHeight = static_cast<float>(lines_.size() - 1) * block.lineHeight + lineBox;
  float firstTop = blockHeight / 2;
  if (block.box) {
    switch (block.verticalAlignment) {
      case TextVerticalAlignment::Top:
        firstTop = block.box->max.y;
        break;
      case TextVerticalAlignment::Middle:
        firstTop = block.box->Center().y + blockHeight / 2;
        break;
      case TextVerticalAlignment::Bottom:
        firstTop = block.box->min.y + blockHeight;
        break;
    }
  }
  for (std::size_t l = 0; l < lines_.size(); ++l) {
    const Line& line = lines_[l];
    const float width = line.width * scale;
    float x = 0;
    switch (block.alignment) {
      case TextAlignment::Left:
        x = block.box ? block.box->min.x : 0;
        break;
      case TextAlignment::Center:
        x = (block.box ? block.box->Center().x : 0) - width / 2;
        break;
      case TextAlignment::Right:
        x = (block.box ? block.box->max.x : 0) - width;
        break;
    }
    // y grows upward, so later lines subtract; the ascent leads from the line's top down to its
    // baseline.
    const float baseline = firstTop - static_cast<float>(l) * block.lineHeight - metrics.ascent * scale;
    bool isBold = line.startsBold;
    char32_t previous = 0;
    for (Token t = NextToken(block.text, line.begin, line.end); t.kind != Token::Kind::End;
         t = NextToken(block.text, t.end, line.end)) {
      if (t.kind == Token::Kind::BoldOn || t.kind == Token::Kind::BoldOff) {
        isBold = t.kind == Token::Kind::BoldOn && glyphs_.Prepare(FontStyle::Bold, bucket);
        previous = 0;
        continue;
      }
      if (t.kind != Token::Kind::Char) {
        continue;
      }
      const FontStyle style = isBold ? FontStyle::Bold : FontStyle::Regular;
      const Glyph* glyph = glyphs_.Find(style, bucket, t.ch);
      if (glyph == nullptr) {
        continue;
      }
      if (previous != 0) {
        x += glyphs_.Kerning(style, bucket, previous, t.ch) * scale;
      }
      // Glyphs without ink, such as a space, emit no box but still advance x.
      if (glyph->width > 0) {
        // `top` is measured up from the baseline: a top of 30 and a height of 40 put the lower
        // edge 10 face pixels below it.
        const Vec2 min{x + glyph->left * scale, baseline + (glyph->top - glyph->height) * scale};
        placed_.push_back({{min, min + Vec2{glyph->width * scale, glyph->height * scale}},
                           glyph->u0,
                           glyph->v0,
                           glyph->u1,
                           glyph->v1});
      }
      x += glyph->advance * scale;
      previous = t.ch;
    }
  }
  return placed_;
}

}  // namespace ink
