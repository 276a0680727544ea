/*
 * Builds small scenes in a test engine and checks where UI rectangles land in world units, which
 * button a pointer press and release reaches, the world box of a sprite and the points a trail
 * keeps. The UI tests share one chain of scenes: a camera scene gains a canvas, then elements
 * under it, then buttons whose clicks land on a counter component. Expected layouts are written in
 * UI units and converted to world units by arithmetic kept apart from the canvas. Pointer tests
 * feed input first and then run a frame, since a click shows up only once a frame has run. Trail
 * tests use a scene without a camera and rely on the fixed frame length to turn seconds into frame
 * counts.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/input/input.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "support/test_engine.hpp"
#include "ui_test_support.hpp"

namespace ink {
namespace {

using ui_test::CameraScene;
using ui_test::SetField;

// The trail tests count on this length: a trail time of 0.5 s is 30 frames.
constexpr float kFrame = 1 / 60.0f;

// Compares the four edges separately, so a failure shows which side is off. The tolerance is in
// world units: on a 1080 x 1920 screen a UI unit is about 0.0052, so 1e-4 is about a fiftieth of a
// UI unit.
void ExpectRectNear(const Rect& actual, const Rect& expected, const std::string& what) {
  constexpr float kTolerance = 1e-4f;
  EXPECT_NEAR(actual.min.x, expected.min.x, kTolerance) << what;
  EXPECT_NEAR(actual.min.y, expected.min.y, kTolerance) << what;
  EXPECT_NEAR(actual.max.x, expected.max.x, kTolerance) << what;
  EXPECT_NEAR(actual.max.y, expected.max.y, kTolerance) << what;
}

// The defaults describe a 100 x 100 element centred on its parent, so a test names only what
// differs. Designated initialisers must follow the declaration order of these fields.
struct RectSpec {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
};

// A camera of orthographic size 5 and a canvas, with UI elements added under it.
struct UiScene : CameraScene {
  // The base class has already built the engine and its camera when this body runs, so the canvas
  // is added to a scene that has a camera.
  explicit UiScene(ScreenSize screen = {}) : CameraScene(screen) {
    canvasObject = &engine.CreateObject("Canvas");
    canvas = &canvasObject->Add<Canvas>();
  }

  // Sets every layout value while the object is still detached, then hands it over to the scene.
  // The returned reference stays usable because the engine goes on owning the object after Attach.
  RectTransform& AddElement(const std::string& name, const RectSpec& spec, SceneObject* parent = nullptr) {
    auto object = engine.NewObject(name);
    auto& rect = object->Add<RectTransform>();
    rect.SetAnchorMin(spec.anchorMin);
    rect.SetAnchorMax(spec.anchorMax);
    rect.SetPivot(spec.pivot);
    rect.SetAnchoredPosition(spec.anchoredPosition);
    rect.SetSizeDelta(spec.sizeDelta);
    // Without an explicit parent the element goes directly under the canvas.
    engine.Attach(std::move(object), parent != nullptr ? parent : canvasObject);
    return rect;
  }

  // A rectangle given in UI units from the canvas's lower-left corner, in world units:
  // world = camera centre (the origin) + (ui - canvas centre) * visible width / 1080.
  Rect UiToWorld(const Rect& ui) const {
    const ScreenSize screen = engine.Screen();
    // On a 1080 x 1920 screen the visible width is 10 * 1080 / 1920 = 5.625, so k is about 0.00521
    // and the UI corner (0, 0) becomes (0 - 540, 0 - 960) * k = (-2.8125, -5). The result holds
    // only while the camera stands at the origin.
    const float k = camera->VisibleWidth() / 1080;
    const Vec2 centre{540, 540.0f * static_cast<float>(screen.height) / static_cast<float>(screen.width)};
    return {(ui.min - centre) * k, (ui.max - centre) * k};
  }

  // Both pointers refer to objects the engine owns, so they are valid only as long as this scene
  // lives.
  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

// ---- Layout -------------------------------------------------------------------------------------

TEST(Canvas, CoversTheCameraView) {
  // Orthographic size 5 makes the view 10 units high and 10 * width / height wide: 1080 x 2400
  // gives 4.5, hence 2.25 to each side. The 1440 x 2560 screen has the proportions of the first
  // one and must give the same world rectangle despite having more pixels.
  const struct {
    ScreenSize screen;
    Rect world;
  } cases[] = {
      {{1080, 1920}, {{-2.8125f, -5}, {2.8125f, 5}}},
      {{1080, 2400}, {{-2.25f, -5}, {2.25f, 5}}},
      {{1440, 2560}, {{-2.8125f, -5}, {2.8125f, 5}}},
  };
  for (const auto& c : cases) {
    UiScene scene(c.screen);
    const Rect ui = scene.canvas->LocalRect();
    // The canvas is 1080 units wide on each of these screens and only its height varies: 1440 x
    // 2560 gives 1080 * 2560 / 1440 = 1920.
    EXPECT_FLOAT_EQ(ui.Size().x, 1080);
    EXPECT_FLOAT_EQ(ui.Size().y,
                    1080.0f * static_cast<float>(c.screen.height) / static_cast<float>(c.screen.width));
    // Anchors at opposite corners with a zero size delta make the element exactly its parent's
    // rectangle, so its world rectangle stands for the canvas's.
    const RectTransform& full =
        scene.AddElement("Full", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}});
    ExpectRectNear(full.WorldRect(), c.world,
                   std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
  }
}

TEST(Canvas, FollowsACameraAwayFromTheOrigin) {
  UiScene scene;
  // The camera moves after the canvas was created, so the canvas is laid out again before an
  // element is placed under it.
  scene.camera->Object().SetPosition({1, -2, -10});
  scene.canvas->Layout();
  // A centred element of zero size shrinks to the canvas's centre, which has to be the camera's x
  // and y.
  const RectTransform& centre = scene.AddElement("Centre", {.sizeDelta = {0, 0}});
  EXPECT_NEAR(centre.WorldCenter().x, 1, 1e-5f);
  EXPECT_NEAR(centre.WorldCenter().y, -2, 1e-5f);
}

// The expected rectangle is a function of the height because each case runs on screens of
// different proportions. The lambdas capture nothing, which lets them convert to a plain function
// pointer.
struct LayoutCase {
  const char* name;
  RectSpec spec;
  // Expected rectangle in UI units from the canvas's lower-left corner; H is the canvas height.
  Rect (*expected)(float h);
};

// In each case the size is the anchor span times the parent's size plus sizeDelta, and the pivot
// lies at its own fraction of the anchor span, shifted by anchoredPosition.
const LayoutCase kLayoutCases[] = {
    {"Stretch",
     {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {0, 0}},
     [](float h) {
       return Rect{{0, 0}, {1080, h}};
     }},
    {"StretchInsetAndShifted",
     {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .anchoredPosition = {10, 20}, .sizeDelta = {-100, -200}},
     [](float h) {
       // The size is 980 x (h - 200) and the pivot is at (540 + 10, h / 2 + 20). Half the size to
       // each side gives x from 60 to 1040 and y from 120 to h - 80.
       return Rect{{60, 120}, {1040, h - 80}};
     }},
    {"StretchPivotAtCorner",
     {.anchorMin = {0, 0},
      .anchorMax = {1, 0.5f},
      .pivot = {0, 0},
      .anchoredPosition = {5, 5},
      .sizeDelta = {-10, 0}},
     [](float h) {
       // The anchors span the lower half, so the size is 1070 x h / 2, growing right and up from
       // the pivot at (5, 5).
       return Rect{{5, 5}, {1075, h / 2 + 5}};
     }},
    {"TopBarStretchedAcross",
     {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .sizeDelta = {0, 150}},
     [](float h) {
       // The anchors span no height, so sizeDelta.y alone makes the bar 150 high, and the pivot on
       // its top edge makes it hang down from the canvas's top.
       return Rect{{0, h - 150}, {1080, h}};
     }},
    {"TopLeftCornerPivot01",
     {.anchorMin = {0, 1},
      .anchorMax = {0, 1},
      .pivot = {0, 1},
      .anchoredPosition = {20, -30},
      .sizeDelta = {200, 100}},
     [](float h) {
       // The pivot is the element's upper-left corner, at (20, h - 30); the rectangle extends 200
       // to the right and 100 down from there.
       return Rect{{20, h - 130}, {220, h - 30}};
     }},
    {"BottomRightCornerPivot10",
     {.anchorMin = {1, 0},
      .anchorMax = {1, 0},
      .pivot = {1, 0},
      .anchoredPosition = {-10, 10},
      .sizeDelta = {100, 50}},
     [](float) {
       // Anchored to the bottom edge, this one doesn't depend on the canvas height. The pivot, its
       // lower-right corner, is at (1070, 10).
       return Rect{{970, 10}, {1070, 60}};
     }},
    {"CentrePivotHalf",
     {.sizeDelta = {300, 100}},
     [](float h) {
       return Rect{{390, h / 2 - 50}, {690, h / 2 + 50}};
     }},
    {"CentrePivot11",
     {.pivot = {1, 1}, .sizeDelta = {200, 100}},
     [](float h) {
       // The pivot is the upper-right corner, so the whole element lies left of and below the
       // canvas centre.
       return Rect{{340, h / 2 - 100}, {540, h / 2}};
     }},
    {"CentrePivot00Moved",
     {.pivot = {0, 0}, .anchoredPosition = {-40, 60}, .sizeDelta = {80, 20}},
     [](float h) {
       // The lower-left corner is the pivot, at (540 - 40, h / 2 + 60).
       return Rect{{500, h / 2 + 60}, {580, h / 2 + 80}};
     }},
};

// Each test takes one pairing of a screen and a case; two screens and nine cases make 18 tests.
class LayoutTable : public ::testing::TestWithParam<std::tuple<ScreenSize, LayoutCase>> {};

TEST_P(LayoutTable, PlacesTheRectangleAndThePivot) {
  const auto& [screen, c] = GetParam();
  UiScene scene(screen);
  const RectTransform& rect = scene.AddElement(c.name, c.spec);
  const float h = 1080.0f * static_cast<float>(screen.height) / static_cast<float>(screen.width);
  const Rect expected = scene.UiToWorld(c.expected(h));
  ExpectRectNear(rect.WorldRect(), expected, c.name);
  // The object's origin is the pivot, and one UI unit is WorldPerUnit world units.
  const Vec2 pivot =
      expected.min + Vec2{expected.Size().x * c.spec.pivot.x, expected.Size().y * c.spec.pivot.y};
  EXPECT_NEAR(rect.Object().Position().x, pivot.x, 1e-4f) << c.name;
  EXPECT_NEAR(rect.Object().Position().y, pivot.y, 1e-4f) << c.name;
  // The scale itself is only about 0.005, so the tolerance used for positions would let an error
  // of some two percent pass.
  EXPECT_NEAR(rect.Object().LossyScale().x, scene.canvas->WorldPerUnit(), 1e-7f);
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTable,
                         ::testing::Combine(::testing::Values(ScreenSize{1080, 1920}, ScreenSize{1080, 2400}),
                                            ::testing::ValuesIn(kLayoutCases)),
                         [](const auto& info) {
                           // GoogleTest needs unique names made of letters, digits and
                           // underscores. The height is enough to tell the screens apart, giving
                           // names such as Stretch_1920.
                           return std::string(std::get<1>(info.param).name) + "_" +
                                  std::to_string(std::get<0>(info.param).height);
                         });

class NestedLayout : public ::testing::TestWithParam<ScreenSize> {};

// Changes one value at a time on a three-level chain and reads the rectangles straight after each
// setter, without running a frame. The changes add up, so each expectation builds on the steps
// before it.
TEST_P(NestedLayout, ChildrenFollowTheirParentsRectangle) {
  UiScene scene(GetParam());
  const float h = 1080.0f * static_cast<float>(GetParam().height) / static_cast<float>(GetParam().width);
  // The panel's centre is at x = 640, so it spans 440 to 840. The inner element is inset by 20 on
  // each side, 460 to 820, and the badge sits in the inner element's upper-right corner.
  RectTransform& panel = scene.AddElement("Panel", {.anchoredPosition = {100, 0}, .sizeDelta = {400, 400}});
  RectTransform& inner = scene.AddElement(
      "Inner", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {-40, -40}}, &panel.Object());
  RectTransform& badge = scene.AddElement(
      "Badge", {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .sizeDelta = {50, 50}},
      &inner.Object());

  ExpectRectNear(panel.WorldRect(), scene.UiToWorld({{440, h / 2 - 200}, {840, h / 2 + 200}}), "panel");
  ExpectRectNear(inner.WorldRect(), scene.UiToWorld({{460, h / 2 - 180}, {820, h / 2 + 180}}), "inner");
  ExpectRectNear(badge.WorldRect(), scene.UiToWorld({{770, h / 2 + 130}, {820, h / 2 + 180}}), "badge");

  // A setter on the parent lays out everything under it.
  panel.SetSizeDelta({600, 400});
  // The panel grows about its central pivot to 340 to 940, so the inner element spans 360 to 920
  // and the badge moves 100 to the right with its edge.
  ExpectRectNear(inner.WorldRect(), scene.UiToWorld({{360, h / 2 - 180}, {920, h / 2 + 180}}),
                 "inner, wider");
  ExpectRectNear(badge.WorldRect(), scene.UiToWorld({{870, h / 2 + 130}, {920, h / 2 + 180}}),
                 "badge, wider");
  panel.SetAnchoredPosition({0, -100});
  // The panel is now centred at (540, h / 2 - 100) and spans x from 240 to 840; the inner
  // element's upper-right corner, and so the badge's, is at (820, h / 2 + 80).
  ExpectRectNear(badge.WorldRect(), scene.UiToWorld({{770, h / 2 + 30}, {820, h / 2 + 80}}), "badge, moved");
  panel.SetPivot({0, 0});
  // The anchored position stays (0, -100), but it now places the panel's lower-left corner instead
  // of its centre, so the panel shifts by half its size.
  ExpectRectNear(panel.WorldRect(), scene.UiToWorld({{540, h / 2 - 100}, {1140, h / 2 + 300}}),
                 "panel, pivot 0");
  ExpectRectNear(badge.WorldRect(), scene.UiToWorld({{1070, h / 2 + 230}, {1120, h / 2 + 280}}),
                 "badge, pivot 0");
  // The inner element now stretches over the left half of the panel, x from 540 to 840, and its
  // inset of 20 leaves 560 to 820.
  inner.SetAnchorMax({0.5f, 1});
  ExpectRectNear(badge.WorldRect(), scene.UiToWorld({{770, h / 2 + 230}, {820, h / 2 + 280}}),
                 "badge, half inner");
  // The anchors enclose x from 690 to 840 and y from h / 2 + 100 to h / 2 + 300 of the panel;
  // taking 20 off each side gives the expected rectangle.
  inner.SetAnchorMin({0.25f, 0.5f});
  ExpectRectNear(inner.WorldRect(), scene.UiToWorld({{710, h / 2 + 120}, {820, h / 2 + 280}}),
                 "inner, quarter");
}

INSTANTIATE_TEST_SUITE_P(Screens, NestedLayout,
                         ::testing::Values(ScreenSize{1080, 1920}, ScreenSize{1080, 2400}),
                         [](const auto& info) { return std::to_string(info.param.height); });

// The element is anchored to the panel's upper-right corner, and the panel shrinks while the
// element is inactive. Its centre must be at 100 units, half the new size, and not at the 200 of
// the old one.
TEST(RectTransform, InactiveElementsAreLaidOutWithTheirParent) {
  UiScene scene;
  RectTransform& panel = scene.AddElement("Panel", {.sizeDelta = {400, 400}});
  auto hidden = scene.engine.NewObject("Hidden");
  hidden->SetActive(false);
  auto& rect = hidden->Add<RectTransform>();
  rect.SetAnchorMin({1, 1});
  rect.SetAnchorMax({1, 1});
  scene.engine.Attach(std::move(hidden), &panel.Object());
  panel.SetSizeDelta({200, 200});
  const float k = scene.canvas->WorldPerUnit();
  EXPECT_NEAR(rect.WorldCenter().x, 100 * k, 1e-5f);
  EXPECT_NEAR(rect.WorldCenter().y, 100 * k, 1e-5f);
}

TEST(RectTransform, WithoutParentRectangleIsFree) {
  // This scene has a camera but no canvas, so the object is attached with no rectangle above it.
  CameraScene scene;
  auto object = scene.engine.NewObject("WorldPanel");
  object->SetLocalPosition({1, 2, 0});
  // At this scale the 200 x 100 rectangle is 2 x 1 world units. Centred on the object's position
  // (1, 2), it spans x from 0 to 2 and y from 1.5 to 2.5.
  object->SetLocalScale({0.01f, 0.01f, 1});
  auto& rect = object->Add<RectTransform>();
  rect.SetAnchoredPosition({500, 500});  // nothing to anchor to: the transform stays
  rect.SetSizeDelta({200, 100});
  scene.engine.Attach(std::move(object));
  ExpectRectNear(rect.WorldRect(), {{0, 1.5f}, {2, 2.5f}}, "free rect");
}

// ---- Buttons through the pointer ----------------------------------------------------------------

class ClickCounter : public Component {
 public:
  int clicks = 0;
  void Hit() { ++clicks; }
  // The type object is built on the first call and kept for the whole run. Buttons look up the
  // handler in it by the name "Hit", so that string has to match the lookup in AddButton.
  static const ComponentType& Type() {
    static const ComponentType type =
        ComponentType::Of<ClickCounter>("ClickCounter").Handler("Hit", &ClickCounter::Hit);
    return type;
  }
};

// Adds a click target beside the canvas rather than under it, so counting is independent of any
// button's own state.
struct ButtonScene : UiScene {
  ButtonScene() {
    SceneObject& target = engine.CreateObject("Target");
    counter = &target.Add<ClickCounter>();
  }

  // A button of 200 x 200 UI units; on the 1080 x 1920 screen a UI unit is a pixel.
  // Its click counts on `target` (the scene's counter by default).
  Button& AddButton(const std::string& name, Vec2 anchoredPosition = {}, ClickCounter* target = nullptr) {
    target = target != nullptr ? target : counter;
    RectTransform& rect = AddElement(name, {.anchoredPosition = anchoredPosition, .sizeDelta = {200, 200}});
    auto& button = rect.Object().Add<Button>();
    // A click entry pairs a reference to the target component with a handler found by name, so the
    // count goes through the component type's handler table and not through a direct call.
    button.onClick.push_back(
        {Ref<Component>(target->Object().Ref(), target), ClickCounter::Type().FindHandler("Hit")});
    return button;
  }

  // BeginFrame has to come before RunFrame, so that the pointer events a test has fed belong to
  // the frame that then runs.
  void Frame() {
    engine.Get<Input>().BeginFrame();
    engine.RunFrame(kFrame);
  }
  // Press at one screen pixel, release at another; in two frames, or both between the same two frames.
  void Tap(Vec2 press, Vec2 release, bool isOneFrame = false) {
    engine.Get<Input>().FeedPointerDown(press);
    if (!isOneFrame) {
      Frame();
    }
    // The move is fed before the release, so the pointer is let go at the release point and not
    // where it was pressed.
    engine.Get<Input>().FeedPointerMove(release);
    engine.Get<Input>().FeedPointerUp();
    Frame();
  }

  ClickCounter* counter = nullptr;
};

// A centred 200 x 200 button covers pixels 440 to 640 across and 860 to 1060 down. The second
// point is one pixel inside its corner, and the third is 60 pixels past its side.
constexpr Vec2 kCentre{540, 960};
constexpr Vec2 kInsideEdge{639, 1059};
constexpr Vec2 kOutside{700, 960};

// A click needs both the press and the release on the button. The one-frame case checks that a tap
// which begins and ends between two frames isn't lost.
TEST(ButtonPointer, PressAndReleaseInsideClicksOnce) {
  const struct {
    const char* name;
    Vec2 press, release;
    bool isOneFrame;
    int clicks;
  } cases[] = {
      {"inside", kCentre, kInsideEdge, false, 1},
      {"inside, one frame", kCentre, kCentre, true, 1},
      {"released outside", kCentre, kOutside, false, 0},
      {"pressed outside", kOutside, kCentre, false, 0},
  };
  for (const auto& c : cases) {
    // Each case gets its own scene, so no held pointer or count carries over from the one before.
    ButtonScene scene;
    scene.AddButton("Play");
    scene.Tap(c.press, c.release, c.isOneFrame);
    EXPECT_EQ(scene.counter->clicks, c.clicks) << c.name;
    scene.Frame();  // nothing is left over for a later frame
    EXPECT_EQ(scene.counter->clicks, c.clicks) << c.name;
  }
}

TEST(ButtonPointer, HeldPointerMovingOutAndBackStillClicks) {
  ButtonScene scene;
  scene.AddButton("Play");
  scene.engine.Get<Input>().FeedPointerDown(kCentre);
  scene.Frame();
  // Leaving the button with the pointer held must not cancel the press; only where the pointer is
  // released matters.
  scene.engine.Get<Input>().FeedPointerMove(kOutside);
  scene.Frame();
  scene.Tap(kCentre, kCentre);  // the earlier press is still held: only this release counts
  EXPECT_EQ(scene.counter->clicks, 1);
}

TEST(ButtonPointer, UnclickableButtonsAreNotClicked) {
  const struct {
    const char* name;
    // Each change is applied after the button is in the scene. The "in data" case writes the
    // registered field instead of calling the setter, so the button has to respect the stored
    // value itself.
    void (*makeUnclickable)(Button&);
  } cases[] = {
      {"not interactable", [](Button& b) { b.SetInteractable(false); }},
      {"not interactable in data", [](Button& b) { SetField(b, "isInteractable", false); }},
      {"disabled", [](Button& b) { b.SetEnabled(false); }},
      {"object inactive", [](Button& b) { b.Object().SetActive(false); }},
  };
  for (const auto& c : cases) {
    ButtonScene scene;
    Button& button = scene.AddButton("Play");
    c.makeUnclickable(button);
    scene.Tap(kCentre, kCentre);
    EXPECT_EQ(scene.counter->clicks, 0) << c.name;
    // A click from code obeys the same conditions as one from the pointer.
    button.Click();
    EXPECT_EQ(scene.counter->clicks, 0) << c.name << ", direct Click()";
  }
}

TEST(ButtonPointer, ButtonMadeUninteractableDuringThePressIsNotClicked) {
  ButtonScene scene;
  Button& button = scene.AddButton("Play");
  scene.engine.Get<Input>().FeedPointerDown(kCentre);
  scene.Frame();
  // The press was accepted while the button was interactable, so the state has to be checked again
  // at the release.
  button.SetInteractable(false);
  scene.engine.Get<Input>().FeedPointerUp();
  scene.Frame();
  EXPECT_EQ(scene.counter->clicks, 0);
}

TEST(ButtonPointer, TopMostClickableButtonGetsTheClick) {
  ButtonScene scene;
  ClickCounter& belowCounter = scene.engine.CreateObject("BelowTarget").Add<ClickCounter>();
  // Two buttons cover the same pixels, and separate counters show which of them took the click.
  Button& below = scene.AddButton("Below", {}, &belowCounter);
  Button& above = scene.AddButton("Above");
  scene.Tap(kCentre, kCentre);
  EXPECT_EQ(scene.counter->clicks, 1) << "the later button in scene order is on top";
  EXPECT_EQ(belowCounter.clicks, 0);
  above.SetInteractable(false);
  scene.Tap(kCentre, kCentre);
  EXPECT_EQ(scene.counter->clicks, 1);
  EXPECT_EQ(belowCounter.clicks, 1) << "an uninteractable button lets the one below take the click";
  below.SetInteractable(false);
  scene.Tap(kCentre, kCentre);
  // With both buttons uninteractable the sum stays at 2, one click each from the earlier taps.
  EXPECT_EQ(scene.counter->clicks + belowCounter.clicks, 2);
}

TEST(ButtonPointer, ClicksFollowTheLayout) {
  ButtonScene scene;
  Button& button = scene.AddButton("Play");
  // The button now covers pixels 1360 to 1560 down the screen, so the old centre no longer hits
  // it.
  button.Object().Get<RectTransform>()->SetAnchoredPosition({0, -500});
  scene.Tap(kCentre, kCentre);
  EXPECT_EQ(scene.counter->clicks, 0);
  // UI y grows upwards and screen y downwards, so -500 UI units puts the centre at pixel 960 + 500
  // = 1460.
  scene.Tap({540, 1460}, {540, 1460});
  EXPECT_EQ(scene.counter->clicks, 1);
}

TEST(ButtonPointer, NothingHappensWithoutACamera) {
  ButtonScene scene;
  scene.AddButton("Play");
  // The button stays enabled and the tap lands on its centre, so only the disabled camera can
  // account for the missing click.
  scene.camera->SetEnabled(false);
  scene.Tap(kCentre, kCentre);
  EXPECT_EQ(scene.counter->clicks, 0);
}

// ---- Sprite bounds ------------------------------------------------------------------------------

TEST(SpriteRenderer, BoundsAreTheWorldBoxOfTheDrawnRectangle) {
  // The quarter turn shows the order of work: size (1, 2) times scale (2, 3) is 2 x 6, which
  // turned by 90 degrees becomes 6 x 2 around (1, 1), so x runs from -2 to 4 and y from 0 to 2.
  // The mirrored case requires min to stay below max under a negative scale.
  const struct {
    const char* name;
    Vec3 position;
    float rotation;
    Vec3 scale;
    Vec2 size;
    Rect expected;
  } cases[] = {
      {"unit", {}, 0, {1, 1, 1}, {1, 1}, {{-0.5f, -0.5f}, {0.5f, 0.5f}}},
      {"moved and scaled", {1, 2}, 0, {2, 3, 1}, {1, 2}, {{0, -1}, {2, 5}}},
      {"quarter turn", {1, 1}, 90, {2, 3, 1}, {1, 2}, {{-2, 0}, {4, 2}}},
      {"eighth turn", {}, 45, {1, 1, 1}, {1, 1}, {{-0.70710677f, -0.70710677f}, {0.70710677f, 0.70710677f}}},
      {"mirrored", {}, 0, {-2, 1, 1}, {1, 1}, {{-1, -0.5f}, {1, 0.5f}}},
  };
  for (const auto& c : cases) {
    TestEngine engine{EngineDef{}};
    SceneObject& parent = engine.CreateObject("Parent");
    parent.SetLocalPosition({10, 0});
    parent.SetLocalScale({2, 2, 1});
    SceneObject& object = engine.CreateObject("Sprite", &parent);
    // Position and rotation are given in world terms, so the parent's offset of 10 must not show
    // up in the bounds.
    object.SetPosition(c.position);
    object.SetRotation(c.rotation);
    object.SetLocalScale({c.scale.x / 2, c.scale.y / 2, 1});  // lossy scale c.scale under the parent
    auto& sprite = object.Add<SpriteRenderer>();
    sprite.SetSize(c.size);
    ExpectRectNear(sprite.Bounds(), c.expected, c.name);
  }
}

// ---- Trails -------------------------------------------------------------------------------------

struct TrailScene {
  TrailScene() {
    engine.GetLog().SetEcho(false);
    ball = &engine.CreateObject("Player");
    trail = &ball->Add<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.1f;
  }
  void Frame() {
    engine.Get<Input>().BeginFrame();
    engine.RunFrame(kFrame);
  }
  // The balls in these tests travel along x, so the x values are enough to tell the points apart,
  // oldest first.
  std::vector<float> Xs() const {
    std::vector<float> xs;
    for (const TrailPoint& p : trail->Points()) {
      xs.push_back(p.position.x);
    }
    return xs;
  }

  // The engine owns the ball and its trail; the two pointers below only refer into it.
  TestEngine engine{EngineDef{}};
  SceneObject* ball = nullptr;
  TrailRenderer* trail = nullptr;
};

// A step of 0.06 is under the minimum distance and two steps, 0.12, are over it, so every second
// position is recorded: 0, 0.12, 0.24, 0.36 and 0.48. The final position, 0.54, is again too close
// to the last point.
TEST(TrailRenderer, RecordsMovesOfAtLeastTheMinimumDistance) {
  TrailScene scene;
  for (int i = 0; i < 10; ++i) {
    scene.ball->SetPosition({0.06f * static_cast<float>(i), 0, 0});
    scene.Frame();
  }
  const std::vector<float> xs = scene.Xs();
  ASSERT_EQ(xs.size(), 5u);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    EXPECT_NEAR(xs[i], 0.12f * static_cast<float>(i), 1e-5f);
  }
}

TEST(TrailRenderer, DropsPointsOlderThanItsTime) {
  TrailScene scene;
  for (int i = 1; i <= 60; ++i) {
    scene.ball->SetPosition({0.2f * static_cast<float>(i), 0, 0});
    scene.Frame();
  }
  // One point a frame; after 1 s only those younger than 0.5 s remain: frames 31..60.
  const auto points = scene.trail->Points();
  // The point of frame 30 is exactly 0.5 s old by now and already dropped, since a point has to be
  // younger than the trail's time.
  ASSERT_EQ(points.size(), 30u);
  EXPECT_NEAR(points.front().position.x, 0.2f * 31, 1e-4f);
  EXPECT_NEAR(points.back().position.x, 0.2f * 60, 1e-4f);
  for (const TrailPoint& p : points) {
    EXPECT_LT(scene.engine.Time() - p.time, 0.5);
  }
  // At rest for more than the trail's time: only the point where the ball stands is left.
  for (int i = 0; i < 31; ++i) {
    // 31 frames last about 0.517 s, longer than the trail's time, so every point from the flight
    // except the one at the resting place has to be gone.
    scene.Frame();
  }
  ASSERT_EQ(scene.trail->Points().size(), 1u);
  EXPECT_NEAR(scene.trail->Points()[0].position.x, 0.2f * 60, 1e-4f);
}

TEST(TrailRenderer, ClearDropsEveryPoint) {
  TrailScene scene;
  for (int i = 0; i < 10; ++i) {
    scene.ball->SetPosition({0.2f * static_cast<float>(i), 0, 0});
    scene.Frame();
  }
  ASSERT_EQ(scene.trail->Points().size(), 10u);
  scene.ball->SetPosition({-3, 1, 0});  // a respawn far away
  // Clearing after the jump and before the next frame keeps the old path from being joined to the
  // new place. The next frame then starts the trail with a single point at -3.
  scene.trail->Clear();
  EXPECT_TRUE(scene.trail->Points().empty());
  scene.Frame();
  EXPECT_EQ(scene.Xs(), std::vector<float>{-3});
}

TEST(TrailRenderer, SteadyFlightReusesItsBuffer) {
  TrailScene scene;
  int frame = 0;
  const auto fly = [&](int frames) {
    for (int i = 0; i < frames; ++i, ++frame) {
      // The position wraps from 7.8 back to 0 every 40 frames. Each move is still longer than the
      // minimum distance, so every frame adds a point.
      scene.ball->SetPosition({0.2f * static_cast<float>(frame % 40), 0, 0});
      scene.Frame();
    }
  };
  // 60 frames are twice the lifetime of a point, so points are already expiring as fast as they
  // arrive when the buffer's address is taken.
  fly(60);
  const TrailPoint* buffer = scene.trail->Points().data();
  fly(600);
  // An unchanged address after 600 more points means that the storage was neither reallocated nor
  // shifted along as old points dropped out.
  EXPECT_EQ(scene.trail->Points().data(), buffer);
}

}  // namespace
}  // namespace ink
