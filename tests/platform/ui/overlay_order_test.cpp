/*
 * Builds a scene of four overlay canvases, each holding an image of its own colour, and checks the
 * order in which they reach the draw list. A colour's first vertex index stands for its canvas's
 * place in that order, a later index meaning drawn on top.
 */
#include <gtest/gtest.h>

#include <string>

#include "render/render_test_support.hpp"
#include "scenario/scenario.hpp"

namespace ink {
namespace {

// The first vertex of the given colour in a draw list, or -1.
int FirstVertexOf(const DrawList& list, Color color) {
  for (std::size_t i = 0; i < list.vertices.size(); ++i) {
    if (render_test::Near(render_test::VertexColor(list.vertices[i]), color, 0.01f)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

TEST(OverlayOrder, AHigherOrderDrawsOverLaterCanvasesAndEqualOrdersKeepSceneOrder) {
  // The colour is pasted in as JSON text, so it must be a bracketed array.
  const auto canvas = [](const std::string& name, int order, const std::string& color) {
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "Canvas"}, {"type": "OverlayOrder", "sortingOrder": )" +
           std::to_string(order) + R"(}], "children": [{"name": "Image", "components": [
             {"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image", "color": )" +
           color + "}]}]}";
  };
  // The file order differs from the expected one: Hud, HudToo, Menu, Fader.
  const render_test::SceneFile file({render_test::kCamera, canvas("Menu", 10, "[1, 0, 0, 1]"),
                                     canvas("Hud", 0, "[0, 0, 1, 1]"), canvas("Fader", 20, "[0, 1, 0, 1]"),
                                     canvas("HudToo", 0, "[1, 1, 0, 1]")});
  scenario::Scenario s(render_test::OnSceneFile(file.Path()));
  ASSERT_TRUE(s.Run("frames 1"));
  render_test::CpuRenderer renderer;
  const DrawList& list = renderer.Build(s.GetEngine());
  const int menu = FirstVertexOf(list, {1, 0, 0}), hud = FirstVertexOf(list, {0, 0, 1}),
            fader = FirstVertexOf(list, {0, 1, 0}), hudToo = FirstVertexOf(list, {1, 1, 0});
  // A missing colour gives -1, which could otherwise pass the less-than checks below.
  ASSERT_GE(std::min({menu, hud, fader, hudToo}), 0);
  EXPECT_LT(hud, hudToo) << "order 0, scene order";
  EXPECT_LT(hudToo, menu);
  EXPECT_LT(menu, fader);
}

}  // namespace
}  // namespace ink
