// The CPU half of drawing: what the draw list holds for a scene (order, batches, masks, poses) and
// that a steady scene builds it without allocating or uploading.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/physics/physics_world.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "render/render_test_support.hpp"
#include "support/allocation_counter.hpp"

namespace ink {
namespace {

using render_test::CpuRenderer;
using render_test::kCamera;
using render_test::OnSceneFile;
using render_test::SceneFile;
using render_test::VertexColor;

// A white-art box sprite: `extra` adds fields ("sortingOrder": 3, ...).
std::string Box(const std::string& name, const std::string& color, const std::string& extra,
                const std::string& position = "[0, 0, 0]") {
  // `extra` is pasted right behind the colour, inside the SpriteRenderer, so it must start with a
  // comma. The position belongs to the object around it. Nothing is escaped, so names must not
  // contain quotes.
  std::string text = R"({"name": ")";
  text.append(name).append(R"(", "position": )").append(position);
  text.append(R"(, "components": [{"type": "SpriteRenderer", "sprite": "Box", "color": )").append(color);
  return text.append(extra).append("}]}");
}

// The colours of the drawn quads, in drawing order (every quad has four vertices of one colour).
std::vector<Color> QuadColors(const DrawList& list) {
  // Reads the list's own vertices alone. Quads drawn from list.batches are not seen, so this suits
  // lists that hold no cached subtrees, such as the first build of a new renderer.
  std::vector<Color> colors;
  for (std::size_t i = 0; i + 3 < list.vertices.size(); i += 4) {
    colors.push_back(VertexColor(list.vertices[i]));
  }
  return colors;
}

// Runs one frame of a scene of the camera and `objects`, and hands its draw list to `check`.
template <class Check>
void WithDrawList(const std::vector<std::string>& objects, Check&& check) {
  // The camera goes first, so the objects keep their order among themselves, which the cases on
  // scene order depend on.
  std::vector<std::string> all{kCamera};
  all.insert(all.end(), objects.begin(), objects.end());
  const SceneFile scene(all);
  HeadlessDriver driver(OnSceneFile(scene.Path()));
  // A failed ASSERT leaves this helper, not the calling test: `check` is then not run, but the
  // failure is recorded.
  ASSERT_TRUE(driver.Run("frames 1", "t").ok);
  CpuRenderer renderer;
  // The renderer and the engine end with this function, so `check` must not keep references into
  // the list.
  check(renderer.Build(driver.GetEngine()));
}

// The colours exist twice, as values to compare with and as the JSON text for the scene; the two
// sets must stay in step.
const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};
constexpr const char* kRedText = "[1, 0, 0, 1]";
constexpr const char* kGreenText = "[0, 1, 0, 1]";
constexpr const char* kBlueText = "[0, 0, 1, 1]";

TEST(DrawList, SortsByOrderThenDepthThenSceneOrder) {
  // Each sprite has its own colour, so the order of colours tells the order of drawing. In the
  // third case the child's world z is 2 - 2 = 0, which ties with First and Second, and it is drawn
  // last because the scene lists it last. If the parent's z of 2 alone counted, it would be drawn
  // first.
  const struct {
    const char* what;
    std::vector<std::string> objects;
    std::vector<Color> drawn;
  } cases[] = {
      {"the higher sorting order in front, whatever the scene order",
       {Box("A", kRedText, R"(, "sortingOrder": 2)"), Box("B", kGreenText, R"(, "sortingOrder": 1)")},
       {kGreen, kRed}},
      {"at one order, the farther (larger z) first",
       {Box("Near", kRedText, "", "[0, 0, 0]"), Box("Far", kGreenText, "", "[0, 0, 3]")},
       {kGreen, kRed}},
      {"at one order and depth, scene order; depth counts in the world, through parents",
       {Box("First", kRedText, ""), Box("Second", kGreenText, ""),
        std::string(R"({"name": "Parent", "position": [0, 0, 2], "children": [)") +
            Box("Child", kBlueText, "", "[0, 0, -2]") + "]}"},
       {kRed, kGreen, kBlue}},
      {"negative orders before zero",
       {Box("Zero", kRedText, ""), Box("Back", kGreenText, R"(, "sortingOrder": -100)")},
       {kGreen, kRed}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WithDrawList(c.objects, [&](const DrawList& list) {
      const std::vector<Color> drawn = QuadColors(list);
      // An ASSERT, because the loop below indexes both lists by the same counter.
      ASSERT_EQ(drawn.size(), c.drawn.size());
      for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i], c.drawn[i]) << "quad " << i;
      }
      EXPECT_EQ(list.DrawCallCount(), 1);  // one atlas, no masks: one batch
    });
  }
}

TEST(DrawList, SkipsWhatShowsNothing) {
  // Clear is active but has alpha 0, and Off is inactive; each is a separate reason to be left
  // out.
  const SceneFile scene({kCamera, Box("Clear", "[1, 1, 1, 0]", ""),
                         R"({"name": "Off", "active": false, "components": [{"type": "SpriteRenderer"}]})",
                         Box("Shown", kRedText, "")});
  HeadlessDriver driver(OnSceneFile(scene.Path()));
  ASSERT_TRUE(driver.Run("frames 1", "t").ok);
  CpuRenderer renderer;
  // Comparing the whole list checks the number of quads as well as the colour.
  EXPECT_EQ(QuadColors(renderer.Build(driver.GetEngine())), std::vector<Color>{kRed});
}

// A canvas holding the given UI elements (JSON object texts).
std::string Canvas(const std::vector<std::string>& children) {
  // The children are drawn in the order given here, as the cases below expect. An empty list gives
  // a valid empty array.
  std::string text = R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)";
  for (std::size_t i = 0; i < children.size(); ++i) {
    text.append(i > 0 ? ", " : "").append(children[i]);
  }
  return text.append("]}");
}

// An object with `components` (JSON texts joined by commas), with a RectTransform first when `isUi`.
std::string Element(const std::string& name, bool isUi, const std::string& components) {
  // With `isUi` a comma follows the RectTransform, so `components` must not be empty then. Without
  // it, a Text stands in world space, and an Image has no rectangle to be drawn in.
  std::string text = R"({"name": ")";
  text.append(name).append(R"(", "components": [)");
  if (isUi) {
    text.append(R"({"type": "RectTransform"}, )");
  }
  return text.append(components).append("]}");
}

std::string ImageOf(const std::string& color) {
  return std::string(R"({"type": "Image", "color": )").append(color).append("}");
}

// The text is pasted in without escaping, so it must not hold quotes or backslashes.
std::string TextOf(const std::string& text, const std::string& color, int sortingOrder) {
  std::string out = R"({"type": "Text", "text": ")";
  out.append(text).append(R"(", "fontSize": 0.5, "color": )").append(color);
  return out.append(R"(, "sortingOrder": )").append(std::to_string(sortingOrder)).append("}");
}

// The colours of the drawn quads with repeats in a row merged (a text's glyphs are one run).
std::vector<Color> ColorRuns(const DrawList& list) {
  // "Hi" in blue gives one quad for each glyph but a single blue entry here, so the cases need not
  // know how many quads a text makes. Two neighbours of one colour would merge as well, so the
  // cases give neighbours different colours.
  std::vector<Color> runs;
  for (const Color c : QuadColors(list)) {
    if (runs.empty() || !(runs.back() == c)) {
      runs.push_back(c);
    }
  }
  return runs;
}

TEST(DrawList, TheUiDrawsOverTheWorldAndWorldTextsAmongTheSprites) {
  const Color kYellow{1, 1, 0, 1};
  // In the second case the yellow box comes after the canvas in the scene and is still drawn
  // first, and the label keeps its place between the images in spite of its order of -1000. In the
  // third, the text's order of 5 puts it between the sprites at 4 and 6.
  const struct {
    const char* what;
    std::vector<std::string> objects;
    std::vector<Color> drawn;
  } cases[] = {
      {"the UI over every sprite, whatever their orders and its place in the scene",
       {Canvas({Element("Panel", true, ImageOf(kRedText))}),
        Box("Top", kGreenText, R"(, "sortingOrder": 1000)")},
       {kGreen, kRed}},
      {"UI images and texts in scene order; a UI text's sorting order does not count",
       {Canvas({Element("First", true, ImageOf(kRedText)),
                Element("Label", true, TextOf("Hi", kBlueText, -1000)),
                Element("Last", true, ImageOf(kGreenText))}),
        Box("World", "[1, 1, 0, 1]", "")},
       {kYellow, kRed, kBlue, kGreen}},
      {"a world-space text among the sprites by its sorting order",
       {Box("Front", kBlueText, R"(, "sortingOrder": 6)"), Box("Back", kRedText, R"(, "sortingOrder": 4)"),
        Element("Label", false, TextOf("Hi", kGreenText, 5))},
       {kRed, kGreen, kBlue}},
      {"no image off a RectTransform, nor a clear one, nor an empty or clear text",
       {Element("Loose", false, ImageOf(kRedText)),
        Canvas({Element("Clear", true, ImageOf("[1, 0, 0, 0]")),
                Element("Empty", true, TextOf("", kRedText, 0)),
                Element("Unseen", true, TextOf("Hi", "[1, 0, 0, 0]", 0))}),
        Box("Shown", kGreenText, "")},
       {kGreen}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WithDrawList(c.objects, [&](const DrawList& list) {
      EXPECT_EQ(ColorRuns(list), c.drawn);
      EXPECT_EQ(list.DrawCallCount(), 1);  // the UI and the world batch together
    });
  }
}

TEST(DrawList, ABuilderRefusesBindingsItCannotHonour) {
  // A working drawer, so that in the rows that use it the other half of the binding is what gets
  // refused.
  const ComponentDrawer* drawer = UiDrawers().front().drawer;
  // The row with a type bound twice has another type in between, so comparing neighbours alone
  // would not be enough to find the repeat.
  const struct {
    const char* what;
    std::vector<DrawerBinding> bindings;
  } cases[] = {
      {"no type", {{nullptr, drawer}}},
      {"no drawer", {{&typeid(Text), nullptr}}},
      {"a type bound twice", {{&typeid(Text), drawer}, {&typeid(Image), drawer}, {&typeid(Text), drawer}}},
      {"a type the builder draws itself", {{&typeid(SpriteRenderer), drawer}}},
  };
  render_test::CpuRenderer cpu;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The refusal must come from the constructor, before anything is drawn.
    EXPECT_THROW(DrawListBuilder(cpu.atlas, cpu.glyphs, c.bindings), std::logic_error);
  }
}

// The commands of a list, written as "clear", "off:N" (N quads), "mask#V:N" (masks writing the value
// V), "inside#V:N", "outside#V:N".
std::vector<std::string> Commands(const DrawList& list) {
  // Turns the commands into short strings, so a case can state its whole sequence and a failure
  // prints it readably.
  std::vector<std::string> out;
  for (const DrawCommand& c : list.commands) {
    if (c.kind == DrawCommand::Kind::ClearStencil) {
      out.push_back("clear");
      continue;
    }
    // Indexed by the value of StencilMode, so the names must stand in the order of its
    // enumerators.
    const char* names[] = {"off", "mask", "inside", "outside"};
    // With the stencil off its value plays no part, so it is left out of the text.
    const std::string value =
        c.stencil == StencilMode::Off ? "" : std::string("#").append(std::to_string(c.stencilValue));
    // A quad is two triangles, hence six indices: 12 indices are written as 2.
    out.push_back(names[static_cast<int>(c.stencil)] + value + ":" + std::to_string(c.indexCount / 6));
  }
  return out;
}

// The range leaves out `back` and takes in `front`. The cases below rely on this: a mask from 0 to
// 2 acts on orders 1 and 2, and of two masks from 0 to 1 and from 1 to 2, only the first acts on
// order 1.
std::string Mask(const std::string& name, int back, int front, const std::string& position = "[0, 0]") {
  std::string text = R"({"name": ")";
  text.append(name).append(R"(", "position": )").append(position);
  text.append(R"(, "components": [{"type": "SpriteMask", "sprite": "Box", "isCustomRange": true, )");
  text.append(R"("backSortingOrder": )").append(std::to_string(back));
  return text.append(R"(, "frontSortingOrder": )").append(std::to_string(front)).append("}]}");
}

std::string Masked(const std::string& name, int order, const char* interaction) {
  // `interaction` is the bare word; the quotes around it are added here.
  return Box(name, kRedText,
             std::string(R"(, "sortingOrder": )") + std::to_string(order) + R"(, "maskInteraction": ")" +
                 interaction + "\"");
}

TEST(DrawList, LoadsEachSetOfMasksOnceForTheSpritesItActsOn) {
  // A set of masks is written to the stencil under a value of its own, and sprites are then tested
  // against that value. In the first case one set serves orders 1 and 2, so both sprites end up in
  // one command, "inside#1:2". In the second the set changes between the orders, and the next
  // value, 2, is taken instead of clearing the stencil. In the fourth, order 5 lies outside the
  // mask's range, so the mask is not loaded and the one quad left is the sprite named Out.
  const struct {
    const char* what;
    std::vector<std::string> objects;
    std::vector<std::string> commands;
  } cases[] = {
      {"a set shared by two orders loads once; plain sprites ignore it",
       {Mask("M", 0, 2), Masked("A", 1, "VisibleInside"), Masked("B", 2, "VisibleInside"),
        Box("Plain", kGreenText, R"(, "sortingOrder": 3)")},
       {"mask#1:1", "inside#1:2", "off:1"}},
      {"masks of different ranges load in turn; each acts only on its range",
       {Mask("M1", 0, 1), Mask("M2", 1, 2, "[1, 0]"), Masked("A", 1, "VisibleInside"),
        Masked("B", 2, "VisibleOutside")},
       {"mask#1:1", "inside#1:1", "mask#2:1", "outside#2:1"}},
      {"two masks of one range load together",
       {Mask("M1", 10, 11), Mask("M2", 10, 11, "[1, 0]"), Masked("Floor", 11, "VisibleOutside"),
        Masked("Floor2", 11, "VisibleOutside")},
       {"mask#1:2", "outside#1:2"}},
      {"with no mask acting, VisibleInside shows nowhere and VisibleOutside everywhere",
       {Mask("M", 0, 1), Masked("In", 5, "VisibleInside"), Masked("Out", 5, "VisibleOutside")},
       {"off:1"}},
      {"a mask without a custom range acts on every order",
       {R"({"name": "All", "components": [{"type": "SpriteMask", "sprite": "Box"}]})",
        Masked("A", -50, "VisibleInside"), Masked("B", 900, "VisibleInside")},
       {"mask#1:1", "inside#1:2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WithDrawList(c.objects, [&](const DrawList& list) { EXPECT_EQ(Commands(list), c.commands); });
  }
}

TEST(DrawList, TheStencilIsClearedOnlyWhenItsValuesRunOut) {
  // 300 sets of one mask each, every one acting on one sprite of its own order.
  std::vector<std::string> objects{kCamera};
  for (int k = 0; k < 300; ++k) {
    // Mask k covers order k + 1 alone, the order of sprite k, so no two sprites share a set and
    // each needs a stencil value of its own.
    objects.push_back(Mask(std::string("M").append(std::to_string(k)), k, k + 1));
    objects.push_back(Masked(std::string("S").append(std::to_string(k)), k + 1, "VisibleInside"));
  }
  const SceneFile scene(objects);
  HeadlessDriver driver(OnSceneFile(scene.Path()));
  ASSERT_TRUE(driver.Run("frames 1", "t").ok);
  CpuRenderer renderer;
  const std::vector<std::string> commands = Commands(renderer.Build(driver.GetEngine()));
  // Each of the 300 sets gives one command for the mask and one for its sprite; the one extra is
  // the single clear.
  ASSERT_EQ(commands.size(), 2u * 300 + 1);
  EXPECT_EQ(commands[0], "mask#1:1");
  // Set number k, counted from 0, starts at command 2 * k as long as nothing has been cleared. Set
  // 254 therefore holds the value 255, the last one an 8-bit stencil can take.
  EXPECT_EQ(commands[2 * 254], "mask#255:1");
  EXPECT_EQ(commands[2 * 255], "clear");
  // From the clear on, commands sit one place later and the values start again at 1. The last set,
  // number 299, is the 45th after the clear, as 300 - 255 = 45.
  EXPECT_EQ(commands[2 * 255 + 1], "mask#1:1");
  EXPECT_EQ(commands.back(), "inside#45:1");
}

TEST(DrawList, BodiesAreDrawnAtTheirInterpolatedPose) {
  // The sprite is a child of the body, half a unit to its side, so the interpolated pose has to
  // reach it through its parent.
  const SceneFile scene({kCamera, R"({"name": "Ball", "position": [0, 3], "components": [
      {"type": "Rigidbody2D", "bodyType": "Dynamic", "gravityScale": 1},
      {"type": "CircleCollider2D", "radius": 0.2}],
      "children": [{"name": "Sprite", "position": [0.5, 0], "components": [
        {"type": "SpriteRenderer", "sprite": "Circle", "size": [0.4, 0.4]}]}]})"});
  HeadlessDriver driver(OnSceneFile(scene.Path()));
  ASSERT_TRUE(driver.Start().ok);
  CpuRenderer renderer;
  Engine& engine = driver.GetEngine();
  bool sawBetweenSteps = false;
  // One frame is run at a time, so the list is checked at many points between physics steps.
  for (int frame = 0; frame < 20; ++frame) {
    ASSERT_TRUE(driver.Run("frames 1", "t").ok);
    const DrawList& list = renderer.Build(engine);
    ASSERT_EQ(list.vertices.size(), 4u);
    // Corners 0 and 2 of the quad lie opposite each other, so their mean is the sprite's centre
    // whatever its rotation.
    const Vec2 drawn{(list.vertices[0].x + list.vertices[2].x) / 2,
                     (list.vertices[0].y + list.vertices[2].y) / 2};
    const SceneObject& sprite = *engine.FindPath("/Ball/Sprite");
    const Vec2 expected = engine.Get<PhysicsWorld>().InterpolatedLocalToWorld(sprite).Apply({0, 0});
    EXPECT_NEAR(drawn.x, expected.x, 1e-4f);
    EXPECT_NEAR(drawn.y, expected.y, 1e-4f);
    const float alpha = engine.Get<PhysicsWorld>().InterpolationAlpha();
    // Close to 0 or 1 the drawn pose nearly matches one of the steps, so only clear cases in
    // between count. More than one step is needed before there are two poses to lie between.
    if (alpha > 0.1f && alpha < 0.9f && engine.Get<PhysicsWorld>().StepCount() > 1) {
      sawBetweenSteps = true;
      // The object itself holds the pose of the latest step. The ball is falling, so a pose
      // between the last two steps is higher than that one.
      EXPECT_GT(drawn.y, sprite.Position().y + 1e-4f) << "a falling body is drawn behind its latest step";
    }
  }
  // Guards against a run in which no frame fell between two steps, so that the check inside the
  // loop was never made.
  EXPECT_TRUE(sawBetweenSteps);
}

TEST(DrawList, ASteadySceneBuildsWithoutAllocatingOrUploading) {
  // A readout whose text changes every frame, over sprites, a masked run and a trail: after the
  // first frames, building neither allocates nor makes texels to upload.
  HeadlessDriver driver(OnSceneFile(render_test::kDataDir / "samples" / "masks.json"));
  ASSERT_TRUE(driver.Run("frames 2", "t").ok);
  Engine& engine = driver.GetEngine();
  // The label is looked up once, outside the counted part, and the reference is kept for all
  // frames.
  Text& readout = *engine.FindPath("/InsideLabel")->Get<Text>();
  CpuRenderer renderer;
  // A fixed buffer outside the lambda, so that writing the text adds no allocation to the count.
  // The longest texts, such as the one for i = 100, fit easily.
  char text[32];
  const auto frame = [&](int i) {
    // For i = 3 the text is -177, a degree sign and a bold 3. The universal character name is used
    // because the sign takes more than one byte.
    std::snprintf(text, sizeof text, "%d\u00B0 <b>%d</b>", i % 360 - 180, i);
    // SetText is inside the counted part, so taking a new text must not allocate either.
    readout.SetText(text);
    renderer.Build(engine);
  };
  // Lets the buffers grow to their size first. The three texts do not hold all digits: the first 3
  // comes with i = 3, inside the counted frames, and must bring no new texels.
  for (int i = 0; i < 3; ++i) {
    frame(i);
  }
  renderer.atlas.ClearPending();  // what the renderer does once it has uploaded them
  long long allocations = 0;
  for (int i = 3; i < 200; ++i) {
    // Counting is switched on for one frame at a time, so the loop's own work and the test's
    // checks stay out of the sum.
    support::StartCountingAllocations();
    frame(i);
    allocations += support::StopCountingAllocations();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_TRUE(renderer.atlas.PendingUploads().empty());
}

// The list with its batches' triangles copied in where its commands draw them, from its own buffers
// alone, and the commands that then follow one another with one stencil state merged: the list as it
// would be built without caches.
DrawList Flattened(const DrawList& list) {
  // Used to compare lists that reach the same picture through different buffers: indices are
  // renumbered to fit one vertex array, and the splits caused by batches disappear.
  DrawList flat;
  for (const DrawCommand& c : list.commands) {
    const auto first = static_cast<std::uint32_t>(flat.indices.size());
    if (c.kind == DrawCommand::Kind::ClearStencil) {
      // A clear has no triangles but is kept in its place. As the last command it also stops the
      // triangles after it from being merged with those before it.
      flat.commands.push_back({c.kind, c.stencil, c.stencilValue, first, 0});
      continue;
    }
    // Batch 0 means the list's own buffers; a batch number n means entry n - 1 of list.batches.
    const bool isOwn = c.batch == 0;
    const std::vector<DrawVertex>& vertices = isOwn ? list.vertices : *list.batches[c.batch - 1].vertices;
    const std::vector<std::uint32_t>& indices = isOwn ? list.indices : *list.batches[c.batch - 1].indices;
    const auto from = indices.begin() + c.firstIndex, to = from + c.indexCount;
    // An empty range must be skipped before the search below, since min_element would return the
    // end, which may not be read.
    if (from == to) {
      continue;
    }
    const std::uint32_t low = *std::min_element(from, to), high = *std::max_element(from, to);
    // Moves the command's lowest vertex to the end of the flat array. The subtraction may wrap,
    // which is harmless in unsigned arithmetic: with 8 vertices so far and indices from 100, the
    // shift is 8 - 100 modulo 2^32, and 100 plus the shift is 8 again.
    const auto shift = static_cast<std::uint32_t>(flat.vertices.size()) - low;
    flat.vertices.insert(flat.vertices.end(), vertices.begin() + low, vertices.begin() + high + 1);
    for (auto i = from; i != to; ++i) {
      flat.indices.push_back(*i + shift);
    }
    DrawCommand* last = flat.commands.empty() ? nullptr : &flat.commands.back();
    // Merges with the previous command when the stencil mode and value are the same. The indices
    // were just appended behind that command's own, so raising its count is enough.
    if (last != nullptr && last->kind == DrawCommand::Kind::Triangles && last->stencil == c.stencil &&
        last->stencilValue == c.stencilValue) {
      last->indexCount += c.indexCount;
    } else {
      flat.commands.push_back({c.kind, c.stencil, c.stencilValue, first, c.indexCount});
    }
  }
  return flat;
}

// Whether two lists draw the same, vertex for vertex (batches included).
bool SameList(const DrawList& drawn, const DrawList& walked) {
  // Both sides are flattened, as the cached list may split its commands where the walked one does
  // not.
  const DrawList p = Flattened(drawn), q = Flattened(walked);
  // Compared without tolerance: the cache has to give the very numbers that walking the scene
  // gives.
  const auto sameVertex = [](const DrawVertex& a, const DrawVertex& b) {
    return a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v && a.r == b.r && a.g == b.g && a.b == b.b &&
           a.a == b.a;
  };
  // The sizes come first because std::equal here reads as many vertices from `q` as `p` has.
  return p.vertices.size() == q.vertices.size() &&
         std::equal(p.vertices.begin(), p.vertices.end(), q.vertices.begin(), sameVertex) &&
         p.indices == q.indices && Commands(p) == Commands(q);
}

TEST(DrawList, ASubtreeOfManySpritesDrawsFromItsCacheExactlyAsWalkedAfterEveryChange) {
  // "Paint" has enough children to be cached: sprites at orders among those of the sprites outside
  // it (so the cache's run is split around them), one of them masked from outside.
  std::string paint = R"({"name": "Paint", "position": [0.5, 0, 0], "children": [)";
  // The orders go 0, 2, 4 and round again, except that child 5 gets 11, where the mask Hole acts
  // on it.
  for (int i = 0; i < 12; ++i) {
    // Appended piece by piece: GCC 12 warns falsely on a chain of + here.
    std::string extra = R"(, "sortingOrder": )";
    extra.append(i == 5 ? R"(11, "maskInteraction": "VisibleOutside")" : std::to_string(i % 3 * 2));
    std::string position = "[";
    position.append(std::to_string(i * 0.1)).append(", ").append(std::to_string(i * 0.2)).append(", 0]");
    if (i > 0) {
      paint.append(", ");
    }
    std::string name = "P";
    name.append(std::to_string(i));
    paint.append(Box(name, i % 2 == 0 ? kRedText : kBlueText, extra, position));
  }
  paint.append("]}");
  // All depths are equal, so order and then scene place decide: Back at -1, the subtree's sprites
  // at 0, Between, the subtree's at 2 and 4, SameOrderLater, and last the masked child at 11. The
  // subtree is therefore interrupted at 2, before its masked part and so on, and a cache drawn in
  // one piece would be wrong.
  const SceneFile scene({kCamera, Box("Back", kGreenText, R"(, "sortingOrder": -1)"),
                         Box("Between", kGreenText, R"(, "sortingOrder": 2)"), paint,
                         Box("SameOrderLater", kGreenText, R"(, "sortingOrder": 4)"), Mask("Hole", 10, 11)});
  HeadlessDriver driver(OnSceneFile(scene.Path()));
  ASSERT_TRUE(driver.Run("frames 1", "t").ok);
  Engine& engine = driver.GetEngine();
  SceneObject& parent = *engine.FindPath("/Paint");
  // Looks the child up anew at each call, by its present place among the children.
  const auto sprite = [&](int i) { return parent.Child(static_cast<std::size_t>(i))->Get<SpriteRenderer>(); };
  const auto setAlpha = [](SpriteRenderer& s, float alpha) {
    Color color = s.GetColor();
    color.a = alpha;
    s.SetColor(color);
  };
  // The changes are made one after another to the same scene and stay in force, so the order of
  // the rows matters: "and shown again" undoes the row before it. Destroying child 0 comes last
  // because it moves the other children down by one.
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"nothing: the second build is the cache's", [] {}},
      {"a colour set on a sprite",
       [&] {
         sprite(3)->SetColor({0.2f, 0.4f, 0.6f, 1});
       }},
      {"a sprite made clear", [&] { setAlpha(*sprite(4), 0); }},
      {"and shown again", [&] { setAlpha(*sprite(4), 1); }},
      {"a colour written by an animation track",
       [&] {
         // An animation writes the colour through the field's description, not by calling SetColor
         // here, so this shows that a change made that way is noticed too.
         const float channels[] = {0.9f, 0.1f, 0.1f, 1};
         SpriteRenderer::Describe().FindField("color")->animation->set(*sprite(11), channels);
       }},
      {"another art", [&] { sprite(6)->SetSprite("Splat2"); }},
      {"another sorting order", [&] { sprite(7)->SetSortingOrder(3); }},
      {"another size",
       [&] {
         sprite(8)->SetSize({2, 0.5f});
       }},
      {"the mask interaction turned off", [&] { sprite(5)->SetMaskInteraction(MaskInteraction::None); }},
      {"a sprite moved",
       [&] {
         parent.Child(2)->SetLocalPosition({1, 1, 0});
       }},
      {"the subtree moved", [&] { parent.SetLocalRotation(30); }},
      {"a sprite disabled", [&] { sprite(9)->SetEnabled(false); }},
      {"a child deactivated", [&] { parent.Child(10)->SetActive(false); }},
      {"a child added",
       [&] {
         SceneObject& added = engine.CreateObject("Added", &parent);
         added.Add<SpriteRenderer>().SetSprite("Box");
       }},
      {"a child destroyed", [&] { engine.Destroy(*parent.Child(0)); }},
  };
  // Kept through all the cases, so that its cache meets each change. The renderer named `fresh` is
  // new in each case, has nothing cached at its first build and so gives the list to compare with.
  CpuRenderer cached;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    // Runs a frame after the change, so that both renderers see the same settled scene.
    ASSERT_TRUE(driver.Run("frames 1", "t").ok);
    CpuRenderer fresh;
    const DrawList& walked = fresh.Build(engine);
    // The cache served unchanged before the change, so it is made again in the build that sees it;
    // the very first build walks the new subtree and caches it at the next.
    for (int build = 0; build < 3; ++build) {
      const DrawList& list = cached.Build(engine);
      EXPECT_TRUE(SameList(list, walked)) << "build " << build;
      // `c` is a reference into the array, so comparing addresses tells whether this is the first
      // case. Only there, in the first build, is no batch expected.
      EXPECT_EQ(list.batches.size(), build == 0 && &c == &cases[0] ? 0u : 1u) << "build " << build;
    }
  }
  // A subtree that changes in two builds running is walked until it stays as it is for a build.
  for (int build = 0; build < 4; ++build) {
    SCOPED_TRACE(build);
    // Build 0 changes a subtree whose cache had been in use, so it is cached anew at once. Build 1
    // changes it again and is walked, with no batch. Builds 2 and 3 find it unchanged, and the
    // batch is back.
    if (build < 2) {
      parent.Child(1)->SetLocalPosition({0.1f * static_cast<float>(build), 2, 0});
    }
    ASSERT_TRUE(driver.Run("frames 1", "t").ok);
    CpuRenderer fresh;
    const DrawList& walked = fresh.Build(engine);
    const DrawList& list = cached.Build(engine);
    EXPECT_TRUE(SameList(list, walked));
    EXPECT_EQ(list.batches.size(), build == 1 ? 0u : 1u);
  }
}

TEST(DrawList, ArtTheAtlasLacksDrawsWhiteWithOneWarning) {
  const SceneFile scene(
      {kCamera, R"({"name": "A", "components": [{"type": "SpriteRenderer", "sprite": "NoSuchArt"}]})",
       R"({"name": "B", "components": [{"type": "SpriteRenderer", "sprite": "NoSuchArt"}]})"});
  HeadlessDriver driver(OnSceneFile(scene.Path()));
  ASSERT_TRUE(driver.Run("frames 1", "t").ok);
  // The warning is expected here, so it is kept from being echoed; the driver's records are still
  // read below.
  driver.GetEngine().GetLog().SetEcho(false);
  CpuRenderer renderer;
  renderer.Build(driver.GetEngine());
  // Two sprites over two builds give four chances to warn, which is what makes the single warning
  // below meaningful.
  const DrawList& list = renderer.Build(driver.GetEngine());
  // Both sprites are still drawn, as two quads of four vertices.
  ASSERT_EQ(list.vertices.size(), 8u);
  const AtlasRegion& white = renderer.atlas.White();
  // The texture coordinate has to lie within the atlas's white region, so the quad takes no texels
  // from some other picture.
  EXPECT_GE(list.vertices[0].u, white.u0);
  EXPECT_LE(list.vertices[0].u, white.u1);
  int warnings = 0;
  for (const TraceRecord& record : driver.Records()) {
    // A record without a message counts as an empty one and adds nothing.
    warnings += record.value("message", "").find("NoSuchArt") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace ink
