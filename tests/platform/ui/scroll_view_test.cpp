// The scroll view sample: drags, flings, the wheel, the bar, the grid's cells and the clip to the
// viewport; and the camera view sample's picture.
#include <gtest/gtest.h>

#include <string>

#include "platform/input/input.hpp"
#include "platform/ui/grid_layout.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/scroll_view.hpp"
#include "render/render_test_support.hpp"
#include "scenario/scenario.hpp"

namespace ink {
namespace {

const std::string kSamples = std::string(INK_SOURCE_DATA_DIR) + "/samples/";

// On 1080 x 1920 one screen pixel is one UI unit. The view is 1200 units high, centred 40 below the
// screen's middle; its content 40 cells in rows of 4 of 160 + 20, with 30 above and below: 1840.
struct ScrollSample : scenario::Scenario {
  ScrollSample() : Scenario({.sceneFile = kSamples + "scroll.json"}) {}
  ScrollView& View() { return ComponentAt<ScrollView>("/Canvas/View"); }
  Scrollbar& Bar() { return ComponentAt<Scrollbar>("/Canvas/Bar"); }
};

constexpr float kMaxOffset = 1840 - 1200;

TEST(ScrollView, TheGridSizesTheContentAndTheViewItsRange) {
  ScrollSample s;
  ASSERT_TRUE(s.Run("frames 1"));
  EXPECT_FLOAT_EQ(s.ComponentAt<RectTransform>("/Canvas/View/Content").Size().y, 1840);
  EXPECT_FLOAT_EQ(s.View().MaxOffset(), kMaxOffset);
  EXPECT_FLOAT_EQ(s.View().NormalizedPosition(), 1);
  // Cell 5: row 1, column 1 of a 700-unit block centred in 800.
  const RectTransform& cell = s.ComponentAt<RectTransform>("/Canvas/View/Content/Cell5");
  EXPECT_FLOAT_EQ(cell.AnchoredPosition().x, 50 + 180 + 80);
  EXPECT_FLOAT_EQ(cell.AnchoredPosition().y, -(30 + 180 + 80));
  EXPECT_NEAR(s.ComponentAt<RectTransform>("/Canvas/Bar/Handle").AnchorMax().y -
                  s.ComponentAt<RectTransform>("/Canvas/Bar/Handle").AnchorMin().y,
              1200.0f / 1840, 1e-5f);
}

TEST(ScrollView, ADragMovesTheContentWithThePointerAndStopsAtTheEnds) {
  ScrollSample s;
  ASSERT_TRUE(s.Run(
      "frames 1\npress-px 540 1000\nframes 30\nmove-px 540 900\nframes 30\nmove-px 540 700\nframes 30"));
  EXPECT_TRUE(s.View().IsDragging());
  EXPECT_NEAR(s.View().Offset(), 300, 0.5f);
  EXPECT_NEAR(s.Bar().Value(), 1 - 300 / kMaxOffset, 1e-3f);
  ASSERT_TRUE(s.Run("move-px 540 -600\nframes 1"));
  EXPECT_FLOAT_EQ(s.View().Offset(), kMaxOffset) << "held at the end";
  ASSERT_TRUE(s.Run("frames 30\nrelease\nframes 30"));
  EXPECT_FALSE(s.View().IsDragging());
  EXPECT_FLOAT_EQ(s.View().Velocity(), 0) << "held still before the release: no fling";
  EXPECT_FLOAT_EQ(s.Bar().Value(), 0);
}

TEST(ScrollView, ASmallMoveIsNoDragAndAQuickOneFlings) {
  ScrollSample s;
  ASSERT_TRUE(s.Run("frames 1\npress-px 540 1000\nmove-px 540 990\nrelease\nframes 2"));
  EXPECT_FLOAT_EQ(s.View().Offset(), 0) << "10 units is a tap";
  ASSERT_TRUE(s.Run("press-px 540 1000\nmove-px 540 960\nmove-px 540 920\nmove-px 540 880\nrelease"));
  const float released = s.View().Offset();
  EXPECT_NEAR(released, 120, 0.5f);
  EXPECT_GT(s.View().Velocity(), 1000);
  ASSERT_TRUE(s.Run("frames 10"));
  EXPECT_GT(s.View().Offset(), released + 50) << "the fling goes on";
  ASSERT_TRUE(s.Run("wait 6"));
  EXPECT_FLOAT_EQ(s.View().Velocity(), 0) << "slowed to a stop, or stopped at the end";
  EXPECT_LE(s.View().Offset(), kMaxOffset);
}

TEST(ScrollView, TheWheelAndTheBarScrollIt) {
  ScrollSample s;
  ASSERT_TRUE(s.Run("frames 1\nmove-px 540 1000\nframes 1"));
  s.GetEngine().Get<Input>().FeedWheel(-2);  // toward the user: down the list
  ASSERT_TRUE(s.Run("frames 1"));
  EXPECT_FLOAT_EQ(s.View().Offset(), 240);
  s.GetEngine().Get<Input>().FeedWheel(5);
  ASSERT_TRUE(s.Run("frames 1"));
  EXPECT_FLOAT_EQ(s.View().Offset(), 0) << "not past the start";
  s.Bar().SetValue(0.5f);
  EXPECT_FLOAT_EQ(s.View().Offset(), kMaxOffset / 2);
  s.Bar().SetValue(-3);
  EXPECT_FLOAT_EQ(s.Bar().Value(), 0);
  EXPECT_FLOAT_EQ(s.View().Offset(), kMaxOffset);
  // Over no view, the wheel does nothing.
  ASSERT_TRUE(s.Run("move-px 540 60\nframes 1"));
  s.GetEngine().Get<Input>().FeedWheel(1);
  ASSERT_TRUE(s.Run("frames 1"));
  EXPECT_FLOAT_EQ(s.View().Offset(), kMaxOffset);
}

TEST(ScrollView, ContentIsClippedToTheViewport) {
  ScrollSample s;
  ASSERT_TRUE(s.Run("frames 2"));
  std::string whyNot;
  auto view = render_test::MakeView(s.GetEngine(), whyNot);
  if (view == nullptr) {
    GTEST_SKIP() << whyNot;
  }
  // Cell 28 (row 7) lies below the viewport's bottom (1600 px from the top) until scrolled.
  const RectTransform& cell = s.ComponentAt<RectTransform>("/Canvas/View/Content/Cell28");
  const Vec2 centre = cell.WorldCenter();
  const render_test::Picture before = render_test::Capture(*view, s.GetEngine());
  EXPECT_TRUE(render_test::Near(before.AtWorld(s.GetEngine(), centre), {0.55f, 0.56f, 0.6f}))
      << "the background, not the cell";
  s.View().SetNormalizedPosition(0);
  const render_test::Picture after = render_test::Capture(*view, s.GetEngine());
  const Vec2 moved = cell.WorldCenter();
  EXPECT_FALSE(render_test::Near(after.AtWorld(s.GetEngine(), moved + Vec2{0.2f, 0}), {0.16f, 0.16f, 0.2f}))
      << "the cell shows once inside";
}

TEST(CameraView, ShowsItsSubjectAroundItsEyeInsideItsRectangle) {
  scenario::Scenario s({.sceneFile = kSamples + "camera_view.json"});
  ASSERT_TRUE(s.Run("frames 2"));
  std::string whyNot;
  auto view = render_test::MakeView(s.GetEngine(), whyNot);
  if (view == nullptr) {
    GTEST_SKIP() << whyNot;
  }
  Engine& engine = s.GetEngine();
  const render_test::Picture picture = render_test::Capture(*view, engine);
  // The small view's eye is the ball: its centre shows the ball's orange.
  const Vec2 small = s.ComponentAt<RectTransform>("/Canvas/Small").WorldCenter();
  EXPECT_TRUE(render_test::Near(picture.AtWorld(engine, small), {1, 0.5f, 0.2f}));
  // The big view (eye 0.5 right of the stage, 1.5 units half-height in 600 UI units): the square at
  // (1.2, 0.8) of the stage shows at 0.7, 0.8 from its centre, 200 UI units a world unit.
  const RectTransform& screen = s.ComponentAt<RectTransform>("/Canvas/Screen");
  const float worldPerUnit = screen.Object().LossyScale().x;
  const Vec2 square = screen.WorldCenter() + Vec2{0.7f, 0.8f} * (200 * worldPerUnit);
  EXPECT_TRUE(render_test::Near(picture.AtWorld(engine, square), {0.3f, 0.8f, 1}));
  // Nothing of the stage reaches past the rectangles: the stage itself is far left of the field.
  EXPECT_TRUE(
      render_test::Near(picture.AtWorld(engine, screen.WorldCenter() + Vec2{0, 2.2f}), {0.55f, 0.56f, 0.6f}));
}

}  // namespace
}  // namespace ink
