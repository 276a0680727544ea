#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/texture_atlas.hpp"

struct _TTF_Font;

namespace ink {

class Log;

enum class FontStyle { Regular, Bold };

// One rasterised character of one face: its inked box (possibly empty, as for a space) in the atlas
// and where that box sits from the pen, in the face's pixels.
struct Glyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // the box in the atlas
  float width = 0, height = 0;           // the box; zero: nothing to draw
  float left = 0;                        // the box's left edge, right of the pen
  float top = 0;                         // the box's top edge, above the baseline
  float advance = 0;                     // pen movement to the next character
};

struct FontFiles {
  std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

// Text glyphs rasterised with SDL2_ttf into the texture atlas. A face is a style at one of a few
// pixel sizes (buckets); a text is drawn with the bucket that best matches its size on the target,
// scaled the rest of the way. The first use of a face rasterises printable ASCII and "°" in one go;
// any other character is rasterised the first time it is needed. After that, looking glyphs up and
// measuring allocate nothing and create no texture. Holds a reference on SDL_ttf for its lifetime.
class GlyphCache {
 public:
  static constexpr std::array<int, 9> kBucketPixels = {12, 16, 22, 30, 40, 54, 72, 96, 128};

  // Metrics of a face in its own pixels.
  struct Metrics {
    float lineSkip = 0;  // baseline to baseline
    float ascent = 0;    // baseline to the top of the line
    float descent = 0;   // baseline to the bottom of the line (negative: below)
  };

  // A font that cannot be opened is reported once to `log`; its texts draw nothing.
  GlyphCache(TextureAtlas& atlas, Log& log, FontFiles files = {});
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;
  ~GlyphCache();

  // The bucket to draw a line `pixels` high with: the smallest face at least that high, else the
  // largest.
  static int BucketFor(float pixels);
  // False when the style's font is missing (nothing of it can be drawn).
  bool Prepare(FontStyle style, int bucket);
  // Valid after Prepare returned true.
  const Metrics& FaceMetrics(FontStyle style, int bucket) const;
  // The character's glyph (a character the font lacks shows its replacement box); null only when the
  // atlas has no room left. Valid after Prepare returned true.
  const Glyph* Find(FontStyle style, int bucket, char32_t ch);
  // The pen adjustment between two characters, in the face's pixels.
  float Kerning(FontStyle style, int bucket, char32_t previous, char32_t ch) const;

 private:
  static constexpr char32_t kFirstAscii = 32, kLastAscii = 126;

  struct Face {
    _TTF_Font* font = nullptr;
    bool isOpened = false;  // tried, successfully or not
    Metrics metrics;
    std::array<Glyph, kLastAscii - kFirstAscii + 1> ascii{};
    std::vector<std::pair<char32_t, Glyph>> others;  // sorted by character
  };

  Face& FaceOf(FontStyle style, int bucket) {
    return faces_[static_cast<std::size_t>(style)][static_cast<std::size_t>(bucket)];
  }
  const Face& FaceOf(FontStyle style, int bucket) const {
    return faces_[static_cast<std::size_t>(style)][static_cast<std::size_t>(bucket)];
  }
  // Rasterises `chars` of the face into the atlas in one packing pass and stores their glyphs.
  void Rasterise(Face& face, const std::vector<char32_t>& chars);
  Glyph* Slot(Face& face, char32_t ch);

  TextureAtlas& atlas_;
  Log& log_;
  FontFiles files_;
  std::array<std::array<Face, kBucketPixels.size()>, 2> faces_;
  bool hasReportedFullAtlas_ = false;
};

}  // namespace ink
