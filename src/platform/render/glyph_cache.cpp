/*
 * Turns characters into atlas regions plus pen offsets, one face at a time. Prepare opens the
 * font, fits its size to the bucket and has Rasterise draw the common characters; Find serves
 * later lookups through Slot and falls back to Rasterise for a character not yet stored. Rasterise
 * runs RenderInk on every requested character before handing all the pictures to the atlas
 * together, then files each glyph in the face's ASCII array or its sorted list. Prepare has to
 * come first for a face, since Find and Kerning work only with an open font.
 */
#include "platform/render/glyph_cache.hpp"

#include <SDL_ttf.h>

#include <algorithm>

#include "platform/base/log.hpp"

namespace ink {

namespace {

constexpr char32_t kDegree = 0xB0;

// A glyph's inked pixels cut out of SDL_ttf's rendering, white with the coverage as alpha.
struct InkedGlyph {
  char32_t ch = 0;
  Glyph glyph;
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
};

// SDL_ttf renders one glyph into a cell whose row `ascent` is the baseline and whose column
// max(0, -minx) is the pen; the inked box is found by its alpha.
InkedGlyph RenderInk(TTF_Font* font, char32_t ch, float ascent) {
  InkedGlyph out;
  out.ch = ch;
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  // Failure here leaves everything zero; a failure after the advance is set still moves the pen
  // but draws nothing.
  if (TTF_GlyphMetrics32(font, ch, &minx, &maxx, &miny, &maxy, &advance) != 0) {
    return out;
  }
  out.glyph.advance = static_cast<float>(advance);
  SDL_Surface* surface = TTF_RenderGlyph32_Blended(font, ch, SDL_Color{255, 255, 255, 255});
  if (surface == nullptr) {
    return out;
  }
  const auto alphaAt = [&](int x, int y) {
    const auto* row =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) + y * surface->pitch);
    return static_cast<std::uint8_t>(row[x] >> 24);  // ARGB8888
  };
  // The box starts inside out, so a surface with no inked pixel, such as a space, leaves x1 at -1
  // and fails the x1 >= x0 test below.
  int x0 = surface->w, y0 = surface->h, x1 = -1, y1 = -1;
  if (surface->format->format == SDL_PIXELFORMAT_ARGB8888 && SDL_LockSurface(surface) == 0) {
    for (int y = 0; y < surface->h; ++y) {
      for (int x = 0; x < surface->w; ++x) {
        if (alphaAt(x, y) != 0) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
      }
    }
    if (x1 >= x0) {
      out.width = x1 - x0 + 1;
      out.height = y1 - y0 + 1;
      out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
      std::uint8_t* p = out.rgba.data();
      for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x, p += 4) {
          p[0] = p[1] = p[2] = 255;
          p[3] = alphaAt(x, y);
        }
      }
      // With minx -2 the pen is at column 2, so ink starting at column 0 gets left = -2; with minx
      // 3 the pen is at column 0 and ink at column 3 gets left = 3. Likewise an ascent of 30 and a
      // first inked row of 8 give top = 22.
      const int penColumn = std::max(0, -minx);
      out.glyph.left = static_cast<float>(x0 - penColumn);
      out.glyph.top = ascent - static_cast<float>(y0);
      out.glyph.width = static_cast<float>(out.width);
      out.glyph.height = static_cast<float>(out.height);
    }
    SDL_UnlockSurface(surface);
  }
  SDL_FreeSurface(surface);
  return out;
}

}  // namespace

GlyphCache::GlyphCache(TextureAtlas& atlas, Log& log, FontFiles files)
    : atlas_(atlas), log_(log), files_(std::move(files)) {
  if (TTF_Init() != 0) {
    log_.Error(std::string("Text: SDL_ttf could not start: ") + TTF_GetError());
  }
}

GlyphCache::~GlyphCache() {
  // Fonts must be closed while SDL_ttf is still running, so this loop comes before TTF_Quit. Faces
  // never opened, or whose file failed, hold null.
  for (auto& style : faces_) {
    for (Face& face : style) {
      if (face.font != nullptr) {
        TTF_CloseFont(face.font);
      }
    }
  }
  TTF_Quit();
}

// Relies on kBucketPixels being in ascending order: 13 pixels gives the 16 bucket (index 1), and
// 200 falls through to the last one, 128.
int GlyphCache::BucketFor(float pixels) {
  for (std::size_t i = 0; i < kBucketPixels.size(); ++i) {
    if (static_cast<float>(kBucketPixels[i]) >= pixels) {
      return static_cast<int>(i);
    }
  }
  return static_cast<int>(kBucketPixels.size()) - 1;
}

bool GlyphCache::Prepare(FontStyle style, int bucket) {
  Face& face = FaceOf(style, bucket);
  if (face.isOpened) {
    return face.font != nullptr;
  }
  // Set before the attempt, so a font that fails to open is neither retried nor logged again on
  // later calls.
  face.isOpened = true;
  const std::string& file = style == FontStyle::Bold ? files_.bold : files_.regular;
  // A point size giving a line skip of the bucket's pixels (72 dpi: a point is a pixel); DejaVu's
  // line is about 1.17 em.
  TTF_Font* probe = TTF_OpenFont(file.c_str(), kBucketPixels[static_cast<std::size_t>(bucket)]);
  if (probe == nullptr) {
    log_.Error("Text: cannot open the font " + file + ": " + TTF_GetError());
    return false;
  }
  const int wanted = kBucketPixels[static_cast<std::size_t>(bucket)];
  // Line skip grows roughly in proportion to point size, so one measurement is enough to scale by.
  // For the 40 bucket, a probe line skip of 47 gives 40 * 40 / 47 = 34 points, whose line is again
  // about 40 pixels. Both max calls guard against a zero divisor and a zero size.
  const int points = std::max(1, wanted * wanted / std::max(1, TTF_FontLineSkip(probe)));
  TTF_SetFontSize(probe, points);
  TTF_SetFontHinting(probe, TTF_HINTING_LIGHT);
  face.font = probe;
  // Read after the resize, so they describe the final size, and stored before Rasterise, which
  // takes the ascent from here to place each glyph.
  face.metrics = {static_cast<float>(TTF_FontLineSkip(probe)), static_cast<float>(TTF_FontAscent(probe)),
                  static_cast<float>(TTF_FontDescent(probe))};
  std::vector<char32_t> chars;
  for (char32_t ch = kFirstAscii; ch <= kLastAscii; ++ch) {
    chars.push_back(ch);
  }
  chars.push_back(kDegree);
  Rasterise(face, chars);
  return true;
}

const GlyphCache::Metrics& GlyphCache::FaceMetrics(FontStyle style, int bucket) const {
  return FaceOf(style, bucket).metrics;
}

// Null means the character has not been rasterised yet, which can happen only outside the ASCII
// range once Prepare has succeeded.
Glyph* GlyphCache::Slot(Face& face, char32_t ch) {
  if (ch >= kFirstAscii && ch <= kLastAscii) {
    return &face.ascii[ch - kFirstAscii];
  }
  const auto it = std::lower_bound(face.others.begin(), face.others.end(), ch,
                                   [](const auto& entry, char32_t c) { return entry.first < c; });
  return it != face.others.end() && it->first == ch ? &it->second : nullptr;
}

const Glyph* GlyphCache::Find(FontStyle style, int bucket, char32_t ch) {
  Face& face = FaceOf(style, bucket);
  if (face.font == nullptr) {
    return nullptr;
  }
  if (const Glyph* glyph = Slot(face, ch)) {
    return glyph;
  }
  // Rasterise stores an entry even when the atlas has no room, so the second lookup succeeds and
  // the character is not rasterised again on every call. The insertion may move the face's other
  // non-ASCII glyphs, so pointers to those returned earlier are no longer valid.
  Rasterise(face, {ch});
  return Slot(face, ch);
}

float GlyphCache::Kerning(FontStyle style, int bucket, char32_t previous, char32_t ch) const {
  TTF_Font* font = FaceOf(style, bucket).font;
  return font != nullptr ? static_cast<float>(TTF_GetFontKerningSizeGlyphs32(font, previous, ch)) : 0.0f;
}

void GlyphCache::Rasterise(Face& face, const std::vector<char32_t>& chars) {
  std::vector<InkedGlyph> inked;
  inked.reserve(chars.size());
  std::vector<TextureAtlas::Picture> pictures;
  // Pictures hold a pointer to this name, so it is static and outlives them.
  static const std::string kUnnamed;
  for (char32_t ch : chars) {
    inked.push_back(RenderInk(face.font, ch, face.metrics.ascent));
  }
  for (const InkedGlyph& g : inked) {
    pictures.push_back({&kUnnamed, g.width, g.height, g.rgba, {}});
  }
  std::vector<std::optional<AtlasRegion>> placed;
  atlas_.AddUnnamed(pictures, placed);
  for (std::size_t i = 0; i < inked.size(); ++i) {
    Glyph glyph = inked[i].glyph;
    // Results are matched to characters by index, so pictures and inked must keep the same order.
    // A missing region for a glyph of zero width is normal and is not reported.
    if (placed[i]) {
      glyph.u0 = placed[i]->u0, glyph.v0 = placed[i]->v0, glyph.u1 = placed[i]->u1, glyph.v1 = placed[i]->v1;
    } else if (glyph.width > 0) {
      glyph.width = glyph.height = 0;  // no room: the character keeps its place but shows nothing
      if (!hasReportedFullAtlas_) {
        hasReportedFullAtlas_ = true;
        log_.Warning("Text: the texture atlas is full; some characters are not drawn");
      }
    }
    const char32_t ch = inked[i].ch;
    if (ch >= kFirstAscii && ch <= kLastAscii) {
      face.ascii[ch - kFirstAscii] = glyph;
    } else {
      // Inserting at the lower bound keeps the list sorted for Slot's binary search. Callers pass
      // only characters not yet stored, so no duplicates arise.
      const auto it = std::lower_bound(face.others.begin(), face.others.end(), ch,
                                       [](const auto& entry, char32_t c) { return entry.first < c; });
      face.others.insert(it, {ch, glyph});
    }
  }
}

}  // namespace ink
