// Drawing through GL (Mesa's llvmpipe on SDL's offscreen driver), checked by pixel properties with
// tolerances rather than exact pictures. Every test skips when no GL context can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/text.hpp"
#include "render/render_test_support.hpp"
#include "support/files.hpp"

namespace ink {
namespace {

using render_test::Capture;
using render_test::kDataDir;
using render_test::MakeView;
using render_test::Near;
using render_test::OnSceneFile;
using render_test::Picture;

const Color kField{0.55f, 0.56f, 0.6f, 1};
const Color kObstacle{0.16f, 0.16f, 0.2f, 1};

// Where the masks sample puts what (data/samples/masks.json), and what each place must show.
struct Probe {
  const char* what;
  Vec2 world;
  Color expected;
};

void CheckMasksSample(bool isGlesOnly) {
  HeadlessDriver driver(OnSceneFile(kDataDir / "samples" / "masks.json"));
  ASSERT_TRUE(driver.Run("frames 2", "t").ok);
  std::string whyNot;
  const auto view = MakeView(driver.GetEngine(), whyNot, isGlesOnly);
  if (view == nullptr) {
    GTEST_SKIP() << whyNot;
  }
  if (isGlesOnly) {
    EXPECT_TRUE(view->IsGles());
  }
  const Picture picture = Capture(*view, driver.GetEngine());
  // The obstacle splat is red at 70 %: over the obstacle it mixes with the obstacle's dark.
  const Color splatOnObstacle = Color::Lerp(kObstacle, {1, 0.2f, 0.3f, 1}, 0.7f);
  const Probe probes[] = {
      {"the obstacle splat on its obstacle", {-0.35f, 3.45f}, splatOnObstacle},
      {"the obstacle splat off its obstacle: nothing", {-0.65f, 3.75f}, kField},
      {"the obstacle beside the splat", {1.2f, 2.7f}, kObstacle},
      {"the floor splat off the obstacle", {-0.65f, 0.75f}, {0.2f, 0.8f, 1, 1}},
      {"the floor splat over the obstacle: the obstacle", {-0.35f, 0.45f}, kObstacle},
      {"blue inside the left mask only", {-0.9f, -2.8f}, {0.25f, 0.4f, 1, 1}},
      {"blue outside the left mask: nothing", {1.1f, -2.8f}, kField},
      {"yellow inside the right mask only", {0.9f, -3.2f}, {1, 0.85f, 0.2f, 1}},
      {"yellow outside the right mask: nothing", {-1.1f, -3.2f}, kField},
      {"blue where both masks overlap (only the left acts on it)", {0, -2.8f}, {0.25f, 0.4f, 1, 1}},
  };
  for (const Probe& p : probes) {
    EXPECT_TRUE(Near(picture.AtWorld(driver.GetEngine(), p.world), p.expected)) << p.what;
  }
}

TEST(RenderPixels, MasksKeepSplatsOnTheirObstaclesAndFloorSplatsOffThem) {
  CheckMasksSample(false);
}

TEST(RenderPixels, OpenGlEsDrawsTheSame) {
  CheckMasksSample(true);
}

TEST(RenderPixels, EverySampleDrawsWithItsArtAndNoWarnings) {
  for (const auto& entry : std::filesystem::directory_iterator(kDataDir / "samples")) {
    if (entry.path().extension() != ".json") {
      continue;
    }
    SCOPED_TRACE(entry.path().filename().string());
    HeadlessDriver driver(OnSceneFile(entry.path()));
    const RunResult result = driver.Run("frames 30", "t");
    ASSERT_TRUE(result.ok) << result.message;
    driver.GetEngine().GetLog().SetEcho(false);
    std::string whyNot;
    const auto view = MakeView(driver.GetEngine(), whyNot);
    if (view == nullptr) {
      GTEST_SKIP() << whyNot;
    }
    const Picture picture = Capture(*view, driver.GetEngine());
    // Something besides the background: some of the pixels differ from its colour.
    const Color background = picture.At(0, 0);
    int differing = 0;
    for (int y = 0; y < picture.height; y += 8) {
      for (int x = 0; x < picture.width; x += 8) {
        differing += Near(picture.At(x, y), background, 0.02f) ? 0 : 1;
      }
    }
    EXPECT_GT(differing, (picture.width / 8) * (picture.height / 8) / 200);
    for (const TraceRecord& record : driver.Records()) {
      EXPECT_NE(record.value("level", ""), "warning") << record.dump();
    }
    EXPECT_GT(view->Renderer().LastFrame().drawCalls, 0);
  }
}

TEST(RenderPixels, TheAtlasTextureGrowsForNewTextSizesAndKeepsItsPictures) {
  // A red circle and no text; then a text in every size, regular and bold, which fills the atlas
  // beyond the texture's first rows.
  const render_test::SceneFile scene(
      {render_test::kCamera,
       R"({"name": "Box", "position": [0, 3], "components": [{"type": "SpriteRenderer", "sprite": "Circle",
           "color": [1, 0, 0, 1], "size": [1, 1]}]})",
       R"({"name": "Label", "position": [0, -3], "components": [{"type": "Text", "text": "",
           "fontSize": 0.4, "color": [1, 1, 1, 1]}]})"});
  HeadlessDriver driver(OnSceneFile(scene.Path()));
  ASSERT_TRUE(driver.Run("frames 1", "t").ok);
  Engine& engine = driver.GetEngine();
  std::string whyNot;
  const auto view = MakeView(engine, whyNot);
  if (view == nullptr) {
    GTEST_SKIP() << whyNot;
  }
  Capture(*view, engine);
  const int firstHeight = view->Renderer().LastFrame().textureHeight;
  ASSERT_LT(firstHeight, view->Renderer().Atlas().Size());
  Text& label = *engine.FindPath("/Label")->Get<Text>();
  label.SetText("<b>Grown</b> atlas");
  for (const int pixels : GlyphCache::kBucketPixels) {
    label.fontSize = static_cast<float>(pixels) / 192;  // 192 screen pixels per world unit
    Capture(*view, engine);
  }
  EXPECT_GT(view->Renderer().LastFrame().textureHeight, firstHeight);
  label.fontSize = 0.5f;
  const Picture picture = Capture(*view, engine);
  EXPECT_TRUE(Near(picture.AtWorld(engine, {0, 3}), {1, 0, 0, 1})) << "art placed before the growth";
  int lit = 0;
  for (float x = -1.5f; x < 1.5f; x += 0.02f) {
    lit += Near(picture.AtWorld(engine, {x, -3.05f}), {1, 1, 1, 1}, 0.2f) ? 1 : 0;
  }
  EXPECT_GT(lit, 10) << "glyphs placed after it";
}

TEST(RenderPixels, ScreenshotsOfTheRealGameLookLikeIt) {
  // Level 0 at rest, then aiming: the field, the spawn area, the aim dots and the angle readout.
  support::ScratchDir dir("shots");
  HeadlessDriver driver(SessionOptions{.firstScene = "0"});
  const std::string rest = (dir.Path() / "rest.png").string();
  const std::string aim = (dir.Path() / "aim.png").string();
  const RunResult result =
      driver.Run("wait 1.2\nscreenshot " + rest + "\npress 0 -3.2\nframes 1\nmove 0.8 -2.4\n" +
                     "frames 20\nscreenshot \"" + aim + "\"\n",
                 "shots.script");
  if (!result.ok && result.message.find("without a GL context") != std::string::npos) {
    GTEST_SKIP() << result.message;
  }
  ASSERT_TRUE(result.ok) << result.message;
  ASSERT_TRUE(std::filesystem::exists(rest));
  EXPECT_GT(std::filesystem::file_size(aim), 10000u);
  std::ifstream png(aim, std::ios::binary);
  char magic[8] = {};
  png.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");

  Engine& engine = driver.GetEngine();
  OffscreenView& view = *driver.View();
  const Picture picture = Capture(view, engine);
  EXPECT_EQ(picture.width, 1080);
  EXPECT_EQ(picture.height, 1920);
  const SceneObject& ball = *engine.FindPath("/Player");
  // The ball where it was placed, and an aim dot between it and the pointer.
  const Vec2 ballAt = ball.Position().xy();
  EXPECT_TRUE(Near(picture.AtWorld(engine, ballAt), {0, 1, 1, 1}, 0.1f));
  // The aim dots between the ball and the pointer (the tutorial hand may cover one or two).
  const SceneObject& dots = *engine.FindPath("/Player/AimOfBoxes");
  int shownDots = 0;
  for (std::size_t i = 0; i < dots.ChildCount(); ++i) {
    shownDots += Near(picture.AtWorld(engine, dots.Child(i)->Position().xy()), {1, 1, 1, 1}, 0.2f) ? 1 : 0;
  }
  EXPECT_GE(shownDots, 5);
  // The readout's text is drawn: some near-white pixels around its place.
  const Vec2 readout = engine.FindPath("/AngleCanvas/AngleText")->Position().xy();
  const Vec2 px = engine.MainCamera()->WorldToScreen(readout);
  int white = 0;
  for (int dy = -30; dy <= 30; dy += 2) {
    for (int dx = -60; dx <= 60; dx += 2) {
      white += Near(picture.At(static_cast<int>(px.x) + dx, static_cast<int>(px.y) + dy), {1, 1, 1, 1}, 0.1f);
    }
  }
  EXPECT_GT(white, 20);
  // The field's corner is a wall, darker than the field.
  const Color corner = picture.At(2, 2);
  EXPECT_LT(corner.r + corner.g + corner.b, kField.r + kField.g + kField.b - 0.3f);
  // Every sprite the level names is in the art.
  for (const TraceRecord& record : driver.Records()) {
    EXPECT_EQ(record.value("message", "").find("is not in the art"), std::string::npos) << record.dump();
  }
}

TEST(RenderPixels, InTheGameSplatsStayOnTheirObstacleAndFloorSplatsOffIt) {
  // Level 1: a shot from the spawn area at the first obstacle's centre splats it and the floor
  // beside it; then the ball stops on a wall. The same frame drawn without one kind of splat shows
  // what that kind adds: obstacle splats change pixels on the obstacle's body only, floor splats
  // off it only.
  HeadlessDriver driver(SessionOptions{.firstScene = "1"});
  ASSERT_TRUE(driver.Start().ok);
  Engine& engine = driver.GetEngine();
  const Vec2 spawn = engine.Find("SpawnArea")->Position().xy();
  const SceneObject& obstacle = *engine.Find("Obstacles")->Child(0);
  const Vec2 aim = spawn + (obstacle.Position().xy() - spawn).Normalized();
  const RunResult result = driver.Run(
      "wait 1.2\npress " + std::to_string(spawn.x) + " " + std::to_string(spawn.y) + "\nframes 1\nmove " +
          std::to_string(aim.x) + " " + std::to_string(aim.y) + "\nframes 3\nrelease\nwait 4\n",
      "shot.script");
  ASSERT_TRUE(result.ok) << result.message;
  const std::vector<SceneObject*> obstacleSplats = engine.FindAllWithTag("ColorSplat");
  const std::vector<SceneObject*> floorSplats = engine.FindAllWithTag("FloorColorSplat");
  ASSERT_FALSE(obstacleSplats.empty()) << "the shot splatted no obstacle";
  ASSERT_FALSE(floorSplats.empty());
  std::string whyNot;
  const auto view = MakeView(engine, whyNot);
  if (view == nullptr) {
    GTEST_SKIP() << whyNot;
  }
  const SceneObject& body = *obstacle.Child(0);
  const Vec2 half = body.Get<SpriteRenderer>()->Size() * 0.5f;
  // Where a point lies against the body, with a margin of two pixels at its anti-aliased edge.
  const float margin = 2.0f / 192;  // world units
  const auto side = [&](Vec2 world) {
    const Vec2 p = body.InverseTransformPoint(world);
    const Vec3 scale = body.LossyScale();
    const float dx = (std::abs(p.x) - half.x) * scale.x, dy = (std::abs(p.y) - half.y) * scale.y;
    return std::max(dx, dy) < -margin ? -1 : std::max(dx, dy) > margin ? 1 : 0;
  };
  const auto showing = [&](const std::vector<SceneObject*>& splats, bool isShown) {
    for (SceneObject* splat : splats) {
      splat->Get<SpriteRenderer>()->SetEnabled(isShown);
    }
  };
  const Picture all = Capture(*view, engine);
  // Compares `all` with the frame drawn without `splats` over their boxes: differences on the body
  // (inside) and off it.
  const auto differences = [&](const std::vector<SceneObject*>& splats, int& inside, int& outside) {
    showing(splats, false);
    const Picture without = Capture(*view, engine);
    showing(splats, true);
    inside = outside = 0;
    for (const SceneObject* splat : splats) {
      const Rect box = splat->Get<SpriteRenderer>()->Bounds();
      for (float x = box.min.x; x <= box.max.x; x += 0.01f) {
        for (float y = box.min.y; y <= box.max.y; y += 0.01f) {
          if (!Near(all.AtWorld(engine, {x, y}), without.AtWorld(engine, {x, y}), 0.01f)) {
            const int where = side({x, y});
            inside += where < 0 ? 1 : 0;
            outside += where > 0 ? 1 : 0;
          }
        }
      }
    }
  };
  int inside = 0, outside = 0;
  differences(obstacleSplats, inside, outside);
  EXPECT_GT(inside, 20) << "the obstacle splat shows on the obstacle";
  EXPECT_EQ(outside, 0) << "obstacle splats change nothing off their obstacle";
  differences(floorSplats, inside, outside);
  EXPECT_GT(outside, 20) << "the floor splat shows on the floor";
  EXPECT_EQ(inside, 0) << "floor splats change nothing on the obstacle";
}

TEST(RenderPixels, AScreenshotWithoutGlFailsAtItsLine) {
  const char* saved = std::getenv("SDL_VIDEODRIVER");
  const std::string previous = saved != nullptr ? saved : "";
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  HeadlessDriver driver(OnSceneFile(kDataDir / "samples" / "masks.json"));
  const RunResult result = driver.Run("frames 1\nscreenshot never.png\n", "pics.script");
  saved != nullptr ? setenv("SDL_VIDEODRIVER", previous.c_str(), 1) : unsetenv("SDL_VIDEODRIVER");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.message.starts_with("pics.script:2: screenshot: no picture without a GL context: "))
      << result.message;
  EXPECT_FALSE(std::filesystem::exists("never.png"));
}

TEST(RenderPixels, AScreenshotThatCannotBeWrittenSaysWhere) {
  HeadlessDriver driver(OnSceneFile(kDataDir / "samples" / "masks.json"));
  const RunResult result = driver.Run("screenshot /no/such/dir/a.png\n", "pics.script");
  if (!result.ok && result.message.find("without a GL context") != std::string::npos) {
    GTEST_SKIP() << result.message;
  }
  EXPECT_EQ(result.message, "pics.script:1: screenshot: cannot write /no/such/dir/a.png");
}

// The largest difference, in 0..255 steps of any colour channel, between two pictures of one size.
int LargestDifference(const Picture& p, const Picture& q) {
  int largest = 0;
  for (std::size_t i = 0; i < p.rgba.size(); ++i) {
    if (i % 4 != 3) {
      largest = std::max(largest, std::abs(static_cast<int>(p.rgba[i]) - static_cast<int>(q.rgba[i])));
    }
  }
  return largest;
}

// A wall (a dark box with a mask acting on order 13) and "Paint": 40 splats at order 13, visible
// inside the mask, piled over one another along the wall and over its edges, as wall splats are.
std::vector<std::string> PaintedWall() {
  std::vector<std::string> objects{render_test::kCamera,
                                   R"({"name": "Wall", "position": [-2, 0], "components": [
          {"type": "SpriteRenderer", "sprite": "Box", "color": [0.16, 0.16, 0.2, 1], "size": [0.6, 8],
           "sortingOrder": 12},
          {"type": "SpriteMask", "sprite": "Box", "size": [0.6, 8], "isCustomRange": true,
           "backSortingOrder": 12, "frontSortingOrder": 13}]})"};
  std::string paint = R"({"name": "Paint", "children": [)";
  for (int i = 0; i < 40; ++i) {
    std::string splat = R"({"name": "S)";
    splat.append(std::to_string(i)).append(R"(", "position": [)");
    splat.append(std::to_string(-2.3 + 0.15 * (i % 5))).append(", ").append(std::to_string(-3.6 + 0.18 * i));
    splat.append(R"(], "components": [{"type": "SpriteRenderer", "sprite": "Splat)");
    splat.append(std::to_string(i % 6)).append(R"(", "color": [)");
    splat.append(i % 2 == 0 ? "0, 1, 1" : "1, 0.5, 0").append(R"(, 0.7], "size": [1.2, 1.2], )");
    splat.append(R"("sortingOrder": 13, "maskInteraction": "VisibleInside"}]})");
    paint.append(i > 0 ? ", " : "").append(splat);
  }
  objects.push_back(paint.append("]}"));
  return objects;
}

// A run of many cached splats is drawn once into a texture and then as one quad; the picture is the
// one drawn splat by splat (within the texture's rounding), masks included, after every change: the
// texture is drawn again when the splats or the view change.
void CheckPaintedWall(bool isGlesOnly) {
  const render_test::SceneFile scene(PaintedWall());
  HeadlessDriver driver(OnSceneFile(scene.Path()));
  ASSERT_TRUE(driver.Run("frames 1", "t").ok);
  Engine& engine = driver.GetEngine();
  std::string whyNot;
  const auto view = MakeView(engine, whyNot, isGlesOnly);
  if (view == nullptr) {
    GTEST_SKIP() << whyNot;
  }
  EXPECT_EQ(view->IsGles(), isGlesOnly);
  SceneObject& paint = *engine.FindPath("/Paint");
  const auto splat = [&](std::size_t i) { return paint.Child(i)->Get<SpriteRenderer>(); };
  const auto addSplat = [&](const char* name, Vec2 at, int order) {
    SceneObject& added = engine.CreateObject(name, &paint);
    added.SetLocalPosition({at.x, at.y, 0});
    auto& sprite = added.Add<SpriteRenderer>();
    sprite.SetSprite("Splat4");
    sprite.SetColor({1, 0.9f, 0.1f, 0.8f});
    sprite.SetSize({1.2f, 1.2f});
    sprite.SetSortingOrder(order);
    sprite.SetMaskInteraction(MaskInteraction::VisibleInside);
  };
  // What the first frame after a change does to the pile's texture, where the case says:
  // drawn anew, or given only the splats added.
  struct Redraw {
    int renders = -1, extends = -1;
  };
  const struct {
    const char* what;
    std::function<void()> change;
    Redraw redraw{};
  } cases[] = {
      {"nothing", [] {}},
      {"a splat recoloured",
       [&] {
         splat(7)->SetColor({1, 0, 0.5f, 0.7f});
       }},
      {"every splat recoloured, as the colour shop does",
       [&] {
         for (std::size_t i = 0; i < paint.ChildCount(); ++i) {
           splat(i)->SetColor({0.3f, 1, 0.2f, 1});
         }
       }},
      {"a splat moved",
       [&] {
         paint.Child(3)->SetLocalPosition({-1.8f, 0.5f, 0});
       }},
      {"a splat added",
       [&] {
         auto& added = engine.CreateObject("Added", &paint).Add<SpriteRenderer>();
         added.SetSprite("Splat2");
         added.SetSize({1.2f, 1.2f});
         added.SetSortingOrder(13);
         added.SetMaskInteraction(MaskInteraction::VisibleInside);
       }},
      {"a splat added over the pile, last in its run: only it is drawn into the texture",
       [&] {
         addSplat("OnTop", {-2, 0.4f}, 13);
       },
       {.renders = 0, .extends = 1}},
      {"a splat added at an order before the pile's: the texture is kept",
       [&] {
         addSplat("Before", {-2, -1}, 11);
       },
       {.renders = 0, .extends = 0}},
      {"a splat recoloured under the one added last: drawn anew",
       [&] {
         splat(20)->SetColor({0.2f, 0.2f, 1, 0.9f});
       },
       {.renders = 1, .extends = 0}},
      {"the camera moved",
       [&] {
         engine.MainCamera()->Object().SetLocalPosition({0.4f, -0.3f, -10});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    ASSERT_TRUE(driver.Run("frames 1", "t").ok);
    // A fresh renderer draws splat by splat: its first build walks the scene.
    const auto fresh = MakeView(engine, whyNot, isGlesOnly);
    ASSERT_NE(fresh, nullptr) << whyNot;
    const Picture walked = Capture(*fresh, engine);
    EXPECT_EQ(fresh->Renderer().LastFrame().coverageDraws, 0);
    // The splats draw inside the wall only.
    EXPECT_FALSE(Near(walked.AtWorld(engine, {-2.1f, 0}), {0.16f, 0.16f, 0.2f, 1}, 0.02f));
    EXPECT_TRUE(Near(walked.AtWorld(engine, {-1.45f, 0}), {0, 0, 0, 1}, 0.01f));
    // Walked after a change of the subtree, cached from the next build, and steady after that.
    for (int frame = 0; frame < 3; ++frame) {
      const Picture drawn = Capture(*view, engine);
      EXPECT_LE(LargestDifference(drawn, walked), 3) << "frame " << frame;
      const RenderStats& stats = view->Renderer().LastFrame();
      if (frame == 0 && c.redraw.renders >= 0) {
        EXPECT_EQ(stats.coverageRenders, c.redraw.renders);
        EXPECT_EQ(stats.coverageExtends, c.redraw.extends);
      }
    }
    // Steady: the coverage drawn before serves, nothing is sent again.
    const RenderStats& steady = view->Renderer().LastFrame();
    EXPECT_EQ(steady.coverageDraws, 1);
    EXPECT_EQ(steady.coverageRenders, 0);
    EXPECT_EQ(steady.batchUploads, 0);
  }
}

TEST(RenderPixels, APileOfSplatsDrawsFromItsCoverageAsSplatBySplatAfterEveryChange) {
  CheckPaintedWall(false);
}

TEST(RenderPixels, APileOfSplatsDrawsTheSameFromItsCoverageOnOpenGlEs) {
  CheckPaintedWall(true);
}

}  // namespace
}  // namespace ink
