/*
 * Checks how JSON art files become RGBA pictures, and how loading fails when a file is wrong. The
 * ArtRaster tests mostly write a small art file to a scratch folder, load it and compare single
 * pixels with values worked out by hand. The GameArt tests share one load of the game's own art
 * folder and look at whole pictures: symmetry, clear margins, repeating middles, distinctness.
 * ArtErrors runs a table of broken files through ArtLibrary::Load and looks for pieces of text in
 * the DataError it throws. Pixels are read straight from the rgba bytes, four to a pixel, with row
 * 0 at the top.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/data/data_error.hpp"
#include "platform/render/art_library.hpp"
#include "support/files.hpp"

namespace ink {
namespace {

namespace fs = std::filesystem;

// The art, scenes and prefabs folders are all looked up under this one.
const fs::path kDataDir = INK_SOURCE_DATA_DIR;

// The game's own art, rasterised once for every test that reads it.
const ArtLibrary& GameArt() {
  // A local static loads at the first call, so a broken art file throws inside the test that asked
  // for it. If the load throws, the static stays uninitialised and the next call tries again.
  static const ArtLibrary art = ArtLibrary::Load(kDataDir / "art");
  return art;
}

// Throws on an unknown name, so a test that asks for missing art fails with that name instead of
// following a null pointer. The reference stays good until the program ends, because the library
// behind it is static.
const ArtImage& Art(std::string_view name) {
  const ArtImage* image = GameArt().Find(name);
  if (image == nullptr) {
    throw std::runtime_error("no art named " + std::string(name));
  }
  return *image;
}

// Rows are stored one after another without padding. In a picture 64 wide, pixel (2, 1) starts at
// byte (1 * 64 + 2) * 4 = 264. The coordinates are not checked, so callers must keep them inside
// the picture.
const std::uint8_t* Pixel(const ArtImage& image, int x, int y) {
  return &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

// Returned as int so that callers can subtract two alphas and get a negative number, or add
// several and pass 255.
int Alpha(const ArtImage& image, int x, int y) {
  return Pixel(image, x, y)[3];
}

// A folder of art files made for one test, removed afterwards.
class ArtFolder {
 public:
  ArtFolder() : dir_(scratch_.Path() / "art") { fs::create_directories(dir_); }

  const fs::path& Dir() const { return dir_; }
  // The relative path repeats the folder name behind dir_, so what is written here is what a load
  // of Dir() reads. It is const because it changes files, not members, which lets tests hold the
  // folder as a const object.
  void Write(const std::string& name, const std::string& text) const {
    scratch_.Write(fs::path("art") / name, text);
  }
  // One file holding one shape with the given layers.
  ArtLibrary LoadShape(const std::string& size, const std::string& layers,
                       const std::string& extra = "") const {
    // The arguments are pieces of JSON text, pasted in as they are. `extra` lands right behind the
    // size, so it has to bring its own leading comma. The shape's name is fixed, which is why
    // callers look for "Test".
    Write("shape.json",
          R"({"shapes": [{"name": "Test", "size": )" + size + extra + R"(, "layers": )" + layers + "}]}");
    return ArtLibrary::Load(dir_);
  }

 private:
  // Must stay declared before dir_: members are initialised in the order of declaration, and dir_
  // is made from this one's path.
  support::ScratchDir scratch_{"art"};
  fs::path dir_;
};

TEST(ArtRaster, CircleIsSolidInsideClearOutsideWithAnEdgeAboutAPixelWide) {
  const ArtFolder folder;
  // 64 pixels: design units are 32 pixels, so the radius is 16 pixels about the centre (32, 32).
  const ArtLibrary art = folder.LoadShape("[64, 64]", R"([{"parts": [{"type": "circle", "radius": 0.5}]}])");
  const ArtImage& circle = *art.Find("Test");
  ASSERT_EQ(circle.width, 64);
  ASSERT_EQ(circle.rgba.size(), 64u * 64 * 4);
  // The centre of pixel (31, 31) is at (31.5, 31.5), about 0.7 pixels from the middle of the
  // picture.
  EXPECT_EQ(Alpha(circle, 31, 31), 255);
  // The corner pixels are about 44.5 pixels from the middle, far beyond the radius of 16.
  for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) {
    EXPECT_EQ(Alpha(circle, x, y), 0) << x << "," << y;
  }
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // A pixel is judged by its centre, hence the half added to both coordinates before the
      // distance to (32, 32) is taken.
      const float r = std::hypot(x + 0.5f - 32, y + 0.5f - 32);
      const int a = Alpha(circle, x, y);
      // The limits leave 0.6 pixels on each side of the radius for the soft edge. Between them the
      // coverage should fall by one for each pixel outwards: at r = 16.2 it is 0.5 - 0.2 = 0.3, an
      // alpha of about 77, with 0.2 (51 steps of alpha) allowed either way.
      if (r < 15.4f) {
        EXPECT_EQ(a, 255) << x << "," << y;
      } else if (r > 16.6f) {
        EXPECT_EQ(a, 0) << x << "," << y;
      } else {
        // Within a pixel of the edge: the coverage follows the distance to it.
        EXPECT_NEAR(a / 255.0f, 0.5f - (r - 16), 0.2f) << x << "," << y;
      }
    }
  }
  // White art: the transparent pixels beside the edge carry the art's colour too, so filtering
  // between them and the rim does not darken it.
  int outside = 32;
  // Walks right from the middle along row 32 to the first fully transparent pixel. That is x 48 or
  // 49, as the centre of pixel 49 is already 17.5 pixels out.
  while (Alpha(circle, outside, 32) != 0) {
    ++outside;
  }
  EXPECT_EQ(circle.rgba[(32u * 64 + outside) * 4], 255);
  EXPECT_EQ(circle.rgba[(32u * 64 + 63) * 4], 0);  // far from the edge nothing is painted
}

TEST(ArtRaster, RingIsClearInItsMiddleAndSolidInItsBand) {
  const ArtImage& ring = Art("Ring");
  const int c = ring.width / 2;
  EXPECT_EQ(Alpha(ring, c, c), 0);
  // Halfway from the middle to the right edge, so the hole must be at least half as wide as the
  // picture.
  EXPECT_EQ(Alpha(ring, c + ring.width / 4, c), 0);
  EXPECT_EQ(Alpha(ring, 3, c), 255);  // the band lies at the picture's edge, outside the ball's disc
  EXPECT_EQ(Alpha(ring, c, ring.height - 4), 255);
}

TEST(ArtRaster, LayersPaintInOrderAndErasingLayersCut) {
  const ArtFolder folder;
  // The picture is 2 units wide, so a unit is 16 pixels here. The red box fills it, the blue one
  // covers x from 0 to 1, which is columns 16 to 31, and the erasing circle reaches 4.8 pixels
  // from the middle.
  const ArtLibrary art = folder.LoadShape("[32, 32]", R"([
    {"parts": [{"type": "box", "size": [2, 2]}], "color": [1, 0, 0]},
    {"parts": [{"type": "box", "size": [1, 2], "center": [0.5, 0]}], "color": [0, 0, 1, 0.5]},
    {"parts": [{"type": "circle", "radius": 0.3}], "erase": true}])");
  const ArtImage& image = *art.Find("Test");
  const auto px = [&](int x, int y) { return &image.rgba[(static_cast<std::size_t>(y) * 32 + x) * 4]; };
  // Copying the four bytes into a vector of int compares the pixel in one step and prints it as
  // numbers on failure. Column 2 lies left of the blue box, so it shows the first layer alone.
  EXPECT_EQ(std::vector<int>(px(2, 2), px(2, 2) + 4), (std::vector<int>{255, 0, 0, 255}));
  // Half-transparent blue over red, blended as colours blend: an even mix, opaque.
  EXPECT_EQ(std::vector<int>(px(29, 2), px(29, 2) + 4), (std::vector<int>{128, 0, 128, 255}));
  // Both layers lie under this pixel, so an alpha of 0 shows that erasing cuts through all that
  // was painted before it.
  EXPECT_EQ(px(16, 16)[3], 0);
}

TEST(ArtRaster, OutlinesDashesAndPatternsMarkTheirPlaces) {
  const ArtFolder folder;
  // 64 px, 32 px per unit. Outline band 0.25 units (8 px) inside the edge; dashes every unit (32 px).
  const ArtLibrary art = folder.LoadShape("[64, 64]", R"([{"parts": [{"type": "box", "size": [2, 2]}],
      "pattern": {"type": "stripes", "direction": "vertical", "period": 0.5, "width": 0.25, "color": 0.5},
      "outline": {"width": 0.25, "color": 0, "dash": {"period": 1, "duty": 0.5}}}])");
  // In pixels: dashes repeat every 32 and are 16 long, so the one centred on x 32 covers 24 to 40
  // and the gap before it 8 to 24. Stripes repeat every 16 and are 8 wide: the gap in the middle
  // is 28 to 36, with marks at 20 to 28 and 36 to 44.
  const ArtImage& image = *art.Find("Test");
  const auto red = [&](int x, int y) { return image.rgba[(static_cast<std::size_t>(y) * 64 + x) * 4]; };
  EXPECT_EQ(red(32, 2), 0);  // a dash is centred on each axis
  EXPECT_EQ(red(2, 32), 0);
  // Column 16 is the middle of a gap between dashes and also of a gap between stripes (12 to 20).
  // In a stripe's mark the red would be 128 and say nothing clear about the dash.
  EXPECT_EQ(red(16, 2), 255);   // the gap between dashes shows the fill
  EXPECT_EQ(red(32, 32), 255);  // the stripes' gaps, 8 px wide, centred on the middle
  EXPECT_EQ(red(24, 32), 128);  // and their marks between, every 16 px
  EXPECT_EQ(red(40, 32), 128);
}

// One entry for each pixel, row by row, so two pictures of the same size can be compared index by
// index.
std::vector<int> Alphas(const ArtImage& image) {
  std::vector<int> alphas;
  for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
    alphas.push_back(image.rgba[i]);
  }
  return alphas;
}

TEST(GameArt, SplatsDifferFromEachOtherAndStayInsideTheirPictures) {
  std::vector<const ArtImage*> splats;
  // The splats are numbered from 0 without holes, since the search ends at the first number that
  // is missing. A gap in the numbering would leave the later ones untested.
  for (int i = 0; GameArt().Find("Splat" + std::to_string(i)) != nullptr; ++i) {
    splats.push_back(GameArt().Find("Splat" + std::to_string(i)));
  }
  // Without a least number, an art folder that had lost its splats would pass, as the loops below
  // would have nothing to do.
  ASSERT_GE(splats.size(), 6u);
  for (std::size_t i = 0; i < splats.size(); ++i) {
    const ArtImage& s = *splats[i];
    int painted = 0;
    for (int a : Alphas(s)) {
      // Counts the pixels that are at least half covered; the comparison adds 1 or 0.
      painted += a > 127;
    }
    EXPECT_GT(painted, s.width * s.height / 6) << s.name;  // a splat, not a speck
    // One counter runs along all four edges at once, so the pictures have to be square. Alphas
    // cannot be negative, so the sum is 0 exactly when all four pixels are clear.
    for (int k = 0; k < s.width; ++k) {
      EXPECT_EQ(Alpha(s, k, 0) + Alpha(s, k, s.height - 1) + Alpha(s, 0, k) + Alpha(s, s.width - 1, k), 0)
          << s.name << " touches its picture's edge at " << k;
    }
    // Comparing with the earlier splats alone takes each pair once and never a splat with itself.
    for (std::size_t j = 0; j < i; ++j) {
      const std::vector<int> a = Alphas(s), b = Alphas(*splats[j]);
      int differing = 0;
      for (std::size_t p = 0; p < a.size(); ++p) {
        // Counts a pixel when one splat covers it and the other hardly does; small differences
        // along soft edges stay below the limit. The same index is used for both lists, so the
        // splats must share one size.
        differing += std::abs(a[p] - b[p]) > 127;
      }
      EXPECT_GT(differing, painted / 5) << s.name << " looks like " << splats[j]->name;
    }
  }
}

// Whether `a` matches `b` seen through `map` (a pixel mapping), allowing for rounding at the edges.
template <class Map>
void ExpectSame(const ArtImage& a, const ArtImage& b, Map map, const std::string& what) {
  // A quarter turn swaps x and y, and `map` gets a single last index for both axes, so anything
  // but a square picture would send it outside `b`.
  ASSERT_EQ(a.width, a.height);
  int off = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const auto [mx, my] = map(x, y, a.width - 1);
      // Alpha alone is compared, so two pictures of one outline match whatever their colours. A
      // pixel counts as off when it differs by more than 40 of 255.
      off += std::abs(Alpha(a, x, y) - Alpha(b, mx, my)) > 40;
    }
  }
  // The allowance grows with the side, not the area: a picture 128 wide may have 16 pixels off.
  EXPECT_LE(off, a.width / 8) << what;
}

TEST(GameArt, ShapesHaveTheirSymmetries) {
  const auto mirrorX = [](int x, int y, int n) { return std::pair{n - x, y}; };
  const auto mirrorY = [](int x, int y, int n) { return std::pair{x, n - y}; };
  // With n = 63, the tip side of the up arrow at (31, 0) maps to (63, 31), the right edge of the
  // right arrow.
  const auto turn = [](int x, int y, int n) { return std::pair{n - y, x}; };  // a quarter turn
  ExpectSame(Art("Star"), Art("Star"), mirrorX, "the star is mirror-symmetric");
  ExpectSame(Art("Cross"), Art("Cross"), mirrorX, "the cross is mirror-symmetric");
  ExpectSame(Art("Cross"), Art("Cross"), turn, "the cross looks the same after a quarter turn");
  ExpectSame(Art("Circle"), Art("Circle"), turn, "the circle is round");
  ExpectSame(Art("ArrowLeft"), Art("ArrowRight"), mirrorX, "the left arrow mirrors the right one");
  ExpectSame(Art("ArrowDown"), Art("ArrowUp"), mirrorY, "the down arrow mirrors the up one");
  ExpectSame(Art("ArrowUp"), Art("ArrowRight"), turn, "the up arrow is the right one turned");
  // The star is not symmetric upside down: its tip points up.
  const ArtImage& star = Art("Star");
  // Needed beside the mirrorX check, which a star drawn upside down would pass as well.
  EXPECT_GT(Alpha(star, star.width / 2, 20), 200);
  EXPECT_EQ(Alpha(star, star.width / 2, star.height - 12), 0);
}

// A sliced picture's middle repeats (or stays the same) along each axis with a period that divides
// the middle's length, so the renderer may stretch or tile it without seams.
TEST(GameArt, SlicedArtRepeatsAcrossItsMiddle) {
  // Counted so that the test cannot pass by finding no sliced picture at all.
  int sliced = 0;
  for (const ArtImage& image : GameArt().Images()) {
    // The borders are stored as left, bottom, right, top. Swapping names here would still compile,
    // as all four are ints.
    const auto [left, bottom, right, top] = image.sliceBorder;
    if (left + bottom + right + top == 0) {
      continue;
    }
    ++sliced;
    // Tries each period that divides the middle's length, shortest first, and takes the first that
    // fits. For a length of 12 with a pattern of 4, periods 1, 2 and 3 fail and 4 passes; a plain
    // middle passes at 1.
    const auto periodic = [&](int begin, int end, bool alongX) {
      const int span = end - begin;
      for (int period = 1; period <= span; ++period) {
        if (span % period != 0) {
          continue;
        }
        bool repeats = true;
        // The comparison runs up to index `end` itself, the first line of the far border, so the
        // pattern must also run on into that border without a seam. With the period equal to the
        // whole length, that is the one comparison left.
        for (int u = begin; repeats && u + period <= end; ++u) {
          for (int v = 0; repeats && v < (alongX ? image.height : image.width); ++v) {
            const std::uint8_t* a = alongX ? Pixel(image, u, v) : Pixel(image, v, u);
            const std::uint8_t* b = alongX ? Pixel(image, u + period, v) : Pixel(image, v, u + period);
            for (int c = 0; c < 4; ++c) {
              // A difference of up to 2 steps is taken as rounding; all four channels have to
              // agree.
              repeats = repeats && std::abs(a[c] - b[c]) <= 2;
            }
          }
        }
        if (repeats) {
          return true;
        }
      }
      return false;
    };
    EXPECT_TRUE(periodic(left, image.width - right, true)) << image.name << " across";
    // Rows count downwards, so the middle begins after the top border and ends before the bottom
    // one.
    EXPECT_TRUE(periodic(top, image.height - bottom, false)) << image.name << " down";
  }
  EXPECT_GE(sliced, 8);
  EXPECT_EQ(Art("SpawnArea").sliceBorder, (std::array<int, 4>{32, 32, 32, 32}));
  EXPECT_EQ(Art("Circle").sliceBorder, (std::array<int, 4>{}));
}

// Every sprite the scenes and prefabs name is drawn from the art; so are the names the game's parts
// are written against.
TEST(GameArt, EverySpriteTheGameNamesExists) {
  // These names are always checked; the files below add theirs. Being a set, it checks a name used
  // by many objects once.
  std::set<std::string> names = {"Circle",
                                 "Ring",
                                 "Box",
                                 "RoundedBox",
                                 "Cross",
                                 "SpawnArea",
                                 "Hand",
                                 "ArrowRight",
                                 "ArrowLeft",
                                 "ArrowUp",
                                 "ArrowDown",
                                 "Star",
                                 "StarGlow",
                                 "Goal",
                                 "Coin",
                                 "Lock",
                                 "House",
                                 "SoundOn",
                                 "SoundOff",
                                 "Menu",
                                 "Hint",
                                 "Dot",
                                 "Particle",
                                 "ObstaclePlain",
                                 "ObstacleDisappear",
                                 "ObstacleWeak",
                                 "ObstacleSwitchOn",
                                 "ObstacleSwitchOff",
                                 "ObstacleMoving",
                                 "ObstacleSpinning",
                                 "ObstacleEdge"};
  // A std::function, because the lambda calls itself and a lambda held in `auto` cannot name
  // itself in its own body.
  const std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& j) {
    if (j.is_object()) {
      for (const auto& [key, value] : j.items()) {
        // An empty name falls through to the last branch, where collecting from a string does
        // nothing, so an object may leave its sprite empty. Entries of a "sprites" list must be
        // strings; any other value throws and fails the test.
        if (key == "sprite" && value.is_string() && !value.get<std::string>().empty()) {
          names.insert(value.get<std::string>());
        } else if (key == "sprites" && value.is_array()) {
          for (const auto& s : value) {
            names.insert(s.get<std::string>());
          }
        } else {
          collect(value);
        }
      }
    } else if (j.is_array()) {
      for (const auto& v : j) {
        collect(v);
      }
    }
  };
  for (const char* folder : {"scenes", "prefabs"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kDataDir / folder)) {
      if (entry.path().extension() == ".json") {
        collect(nlohmann::json::parse(std::ifstream(entry.path())));
      }
    }
  }
  for (const std::string& name : names) {
    EXPECT_NE(GameArt().Find(name), nullptr) << name;
  }
  // Shows that Find answers null for a name it lacks, without which the loop above would prove
  // nothing.
  EXPECT_EQ(GameArt().Find("NoSuchShape"), nullptr);
}

TEST(GameArt, ObstacleKindsDifferInShapeNotOnlyInColour) {
  const char* kinds[] = {"ObstaclePlain",     "ObstacleDisappear", "ObstacleWeak",     "ObstacleSwitchOn",
                         "ObstacleSwitchOff", "ObstacleMoving",    "ObstacleSpinning", "ObstacleEdge"};
  // Compared by luminance times alpha: what a player who cannot tell the tints apart still sees.
  const auto look = [](const ArtImage& image) {
    std::vector<int> v;
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
      // The red byte stands for the brightness, which holds as long as the obstacle art is grey.
      // Red 128 at alpha 128 gives 64, so a faint light pixel and a solid dark one can look the
      // same.
      v.push_back(image.rgba[i] * image.rgba[i + 3] / 255);
    }
    return v;
  };
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const std::vector<int> a = look(Art(kinds[i])), b = look(Art(kinds[j]));
      int differing = 0;
      for (std::size_t p = 0; p < a.size(); ++p) {
        differing += std::abs(a[p] - b[p]) > 40;
      }
      // More than one pixel in fifty must differ clearly: over 81 in a 64 by 64 picture.
      EXPECT_GT(differing, static_cast<int>(a.size()) / 50) << kinds[i] << " vs " << kinds[j];
    }
  }
}

TEST(GameArt, LoadingIsRepeatableAndSortedByName) {
  // A second load, independent of the shared one, to compare name by name and byte by byte.
  const ArtLibrary again = ArtLibrary::Load(kDataDir / "art");
  ASSERT_EQ(again.Images().size(), GameArt().Images().size());
  for (std::size_t i = 0; i < again.Images().size(); ++i) {
    const ArtImage& a = again.Images()[i];
    const ArtImage& b = GameArt().Images()[i];
    EXPECT_EQ(a.name, b.name);
    // EXPECT_TRUE on the comparison keeps a failure from printing both pictures' bytes.
    EXPECT_TRUE(a.rgba == b.rgba) << a.name;
    if (i > 0) {
      // Strictly less, so this also shows that no name occurs twice.
      EXPECT_LT(again.Images()[i - 1].name, a.name);
    }
  }
  // The coin keeps its own colours: gold, not white to be tinted.
  const ArtImage& coin = Art("Coin");
  const std::uint8_t* middle =
      &coin.rgba[(static_cast<std::size_t>(coin.height / 2 + 30) * coin.width + coin.width / 2) * 4];
  // White or grey art has equal red and blue, so a clear surplus of red shows the coin's colour is
  // in the picture itself.
  EXPECT_GT(middle[0], middle[2] + 80);
}

// One broken art folder. `what` also becomes the test's name, so it must stay unique once its
// spaces and hyphens have turned into underscores.
struct BrokenArt {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // name, text
  std::vector<std::string> expected;                       // parts of the message
};

class ArtErrors : public ::testing::TestWithParam<BrokenArt> {};

TEST_P(ArtErrors, NameTheFileTheShapeAndTheField) {
  const ArtFolder folder;
  for (const auto& [name, text] : GetParam().files) {
    folder.Write(name, text);
  }
  try {
    // Must throw, or FAIL is reached. A different kind of exception is not caught below and fails
    // the test too.
    ArtLibrary::Load(folder.Dir());
    FAIL() << "loaded";
  } catch (const DataError& e) {
    for (const std::string& part : GetParam().expected) {
      // Each piece is searched for on its own, so the wording around the pieces may change freely.
      EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what() << "\nlacks: " << part;
    }
  }
}

// `name` is put in quotes here, while `size` and `layers` are JSON text already.
std::string OneShape(const std::string& name, const std::string& size, const std::string& layers) {
  return R"({"shapes": [{"name": ")" + name + R"(", "size": )" + size + R"(, "layers": )" + layers + "}]}";
}

// A valid list of layers, for the rows whose mistake lies elsewhere.
const std::string kDisc = R"([{"parts": [{"type": "circle", "radius": 1}]}])";

// Each row should break one rule, so that the message can come from nothing else. Some rest on
// arithmetic: in an 8 pixel picture a unit is 4 pixels, so a pattern period of 0.1 is 0.4 pixels;
// slice borders of 8 and 8 use up all 16 pixels. In the row with two files, b.json is blamed,
// which relies on a.json being read first.
INSTANTIATE_TEST_SUITE_P(
    Table, ArtErrors,
    ::testing::Values(
        BrokenArt{"syntax", {{"a.json", "{\"shapes\": [\n{\"name\": }"}}, {"art/a.json", "line 2"}},
        BrokenArt{
            "not a shape list", {{"a.json", R"({"shape": []})"}}, {"art/a.json", "shape: unknown field"}},
        BrokenArt{"no name",
                  {{"a.json", R"({"shapes": [{"size": [8, 8], "layers": []}]})"}},
                  {"art/a.json: shapes[0]: name: missing"}},
        BrokenArt{"size",
                  {{"a.json", OneShape("Dot", "[8.5, 8]", kDisc)}},
                  {"art/a.json: Dot: size[0]: expected a whole number"}},
        BrokenArt{"huge",
                  {{"a.json", OneShape("Dot", "[8, 100000]", kDisc)}},
                  {"Dot: size[1]: expected a whole number from 1 to"}},
        BrokenArt{
            "no layers", {{"a.json", OneShape("Dot", "[8, 8]", "[]")}}, {"Dot: layers: expected a list"}},
        BrokenArt{"unknown part",
                  {{"a.json", OneShape("Dot", "[8, 8]", R"([{"parts": [{"type": "blob"}]}])")}},
                  {"Dot: layers[0].parts[0].type: expected one of", "splat"}},
        BrokenArt{"missing radius",
                  {{"a.json", OneShape("Dot", "[8, 8]", R"([{"parts": [{"type": "circle"}]}])")}},
                  {"art/a.json: Dot: layers[0].parts[0].radius: missing"}},
        BrokenArt{"misspelt field",
                  {{"a.json", OneShape("Dot", "[8, 8]",
                                       R"([{"parts": [{"type": "circle", "radius": 1, "radios": 2}]}])")}},
                  {"Dot: layers[0].parts[0].radios: unknown field for a circle"}},
        BrokenArt{
            "negative size",
            {{"a.json", OneShape("Bar", "[8, 8]", R"([{"parts": [{"type": "box", "size": [1, -1]}]}])")}},
            {"Bar: layers[0].parts[0].size: must be greater than 0"}},
        BrokenArt{"ring too wide",
                  {{"a.json", OneShape("R", "[8, 8]",
                                       R"([{"parts": [{"type": "ring", "radius": 0.5, "width": 0.8}]}])")}},
                  {"R: layers[0].parts[0].width"}},
        BrokenArt{"two-point polygon",
                  {{"a.json", OneShape("P", "[8, 8]",
                                       R"([{"parts": [{"type": "polygon", "points": [[0, 0], [1, 1]]}]}])")}},
                  {"P: layers[0].parts[0].points: expected at least 3 points"}},
        BrokenArt{
            "bad point",
            {{"a.json", OneShape("P", "[8, 8]",
                                 R"([{"parts": [{"type": "polygon", "points": [[0, 0], [1, 1], [1]]}]}])")}},
            {"P: layers[0].parts[0].points[2]: expected [x, y]"}},
        BrokenArt{"star inside out",
                  {{"a.json",
                    OneShape("S", "[8, 8]",
                             R"([{"parts": [{"type": "star", "points": 5, "outer": 0.4, "inner": 0.9}]}])")}},
                  {"S: layers[0].parts[0].inner"}},
        BrokenArt{
            "huge radius",
            {{"a.json", OneShape("H", "[8, 8]", R"([{"parts": [{"type": "circle", "radius": 1e300}]}])")}},
            {"H: layers[0].parts[0].radius: expected a number from -10000 to 10000"}},
        BrokenArt{
            "colour",
            {{"a.json", OneShape("C", "[8, 8]",
                                 R"([{"parts": [{"type": "circle", "radius": 1}], "color": [1, 2, 0]}])")}},
            {"C: layers[0].color: colour components must be from 0 to 1"}},
        BrokenArt{"dash duty",
                  {{"a.json", OneShape("D", "[8, 8]",
                                       R"([{"parts": [{"type": "circle", "radius": 1}],
                                            "outline": {"width": 0.1, "dash": {"period": 0.5, "duty": 1.5}}}])")}},
                  {"D: layers[0].outline.dash.duty"}},
        BrokenArt{"pattern radius",
                  {{"a.json", OneShape("D", "[64, 64]",
                                       R"([{"parts": [{"type": "circle", "radius": 1}],
                                            "pattern": {"type": "dots", "period": 0.2, "radius": 0.3}}])")}},
                  {"D: layers[0].pattern.radius"}},
        BrokenArt{"pattern finer than a pixel",
                  {{"a.json", OneShape("D", "[8, 8]",
                                       R"([{"parts": [{"type": "circle", "radius": 1}],
                                            "pattern": {"type": "checker", "period": 0.1}}])")}},
                  {"D: layers[0].pattern.period: must be at least one pixel"}},
        BrokenArt{
            "first part cuts",
            {{"a.json", OneShape("D", "[8, 8]",
                                 R"([{"parts": [{"type": "circle", "radius": 1, "op": "subtract"}]}])")}},
            {"D: layers[0].parts[0].op: the first part must be a union"}},
        BrokenArt{"nothing painted",
                  {{"a.json", OneShape("D", "[8, 8]",
                                       R"([{"parts": [{"type": "circle", "radius": 1}], "fill": false}])")}},
                  {"D: layers[0].fill"}},
        BrokenArt{"slices overlap",
                  {{"a.json",
                    R"({"shapes": [{"name": "B", "size": [16, 16], "sliceBorder": [8, 0, 8, 0], "layers": )" +
                        kDisc + "}]}"}},
                  {"B: sliceBorder: left and right borders leave no middle"}},
        BrokenArt{"second shape",
                  {{"a.json", R"({"shapes": [{"name": "A", "size": [8, 8], "layers": )" + kDisc +
                                  R"(}, {"name": "B", "size": [8, 8],
                                  "layers": [{"parts": [{"type": "circle", "radius": -1}]}]}]})"}},
                  {"art/a.json: B: layers[0].parts[0].radius: must be greater than 0"}},
        BrokenArt{
            "same name twice",
            {{"a.json", OneShape("Dot", "[8, 8]", kDisc)}, {"b.json", OneShape("Dot", "[16, 16]", kDisc)}},
            {"art/b.json: Dot: name: is defined by art/a.json already"}}),
    [](const ::testing::TestParamInfo<BrokenArt>& info) {
      // Test names may hold letters, digits and underscores, so "two-point polygon" becomes
      // "two_point_polygon".
      std::string name = info.param.what;
      for (char& c : name) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
          c = '_';
        }
      }
      return name;
    });

}  // namespace
}  // namespace ink
