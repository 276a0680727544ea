#pragma once

// Shared by the drawing tests: scenes written to a scratch file and run by the headless driver, the
// CPU half of the renderer on its own (no GL), and pictures read back from an offscreen view.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/headless_driver.hpp"
#include "app/offscreen_view.hpp"
#include "platform/base/color.hpp"
#include "platform/base/log.hpp"
#include "platform/render/art_library.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/draw_list_builder.hpp"
#include "platform/render/glyph_cache.hpp"
#include "platform/render/scene_renderer.hpp"
#include "platform/render/texture_atlas.hpp"
#include "platform/ui/ui_drawers.hpp"
#include "support/files.hpp"

namespace ink::render_test {

inline const std::filesystem::path kDataDir = INK_SOURCE_DATA_DIR;

inline constexpr const char* kCamera =
    R"({"name": "Main Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "orthographicSize": 5,
        "backgroundColor": [0, 0, 0, 1]}]})";

// A scene of the given objects (JSON object texts, the camera first) in a scratch file.
class SceneFile {
 public:
  explicit SceneFile(const std::vector<std::string>& objects) : dir_("render") {
    std::string text = "{\"objects\": [";
    for (std::size_t i = 0; i < objects.size(); ++i) {
      text += (i > 0 ? ",\n" : "\n") + objects[i];
    }
    text += "]}";
    dir_.Write("scene.json", text);
  }
  std::filesystem::path Path() const { return dir_.Path() / "scene.json"; }

 private:
  support::ScratchDir dir_;
};

// A headless session started on a scene file (a sample, or a SceneFile).
inline SessionOptions OnSceneFile(const std::filesystem::path& file, ScreenSize screen = {}) {
  return SessionOptions{.screen = screen, .sceneFile = file};
}

// The CPU half of the renderer with the game's art: builds draw lists without a GL context.
struct CpuRenderer {
  CpuRenderer()
      : art(ArtLibrary::Load(kDataDir / "art")),
        atlas(2048),
        glyphs(atlas, log),
        builder(atlas, glyphs, UiDrawers()) {
    log.SetEcho(false);
    AddArt(atlas, art.Images(), log);
  }
  const DrawList& Build(Engine& engine, int targetHeight = 1920) {
    builder.Build(engine, targetHeight, list);
    return list;
  }

  ArtLibrary art;
  Log log;
  TextureAtlas atlas;
  GlyphCache glyphs;
  DrawListBuilder builder;
  DrawList list;
};

// The colour of a drawn vertex.
inline Color VertexColor(const DrawVertex& v) {
  return Color::FromBytes(v.r, v.g, v.b, v.a);
}

// A picture read back from an offscreen view.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;

  // The pixel at screen pixel (x, y), origin top-left, alpha dropped.
  Color At(int x, int y) const {
    const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return Color::FromBytes(p[0], p[1], p[2]);
  }
  // The pixel under a world point, seen by the engine's main camera.
  Color AtWorld(const Engine& engine, Vec2 world) const {
    const Vec2 px = engine.MainCamera()->WorldToScreen(world);
    return At(static_cast<int>(px.x), static_cast<int>(px.y));
  }
};

// Makes an offscreen view for the engine, or null with the reason (tests then skip).
inline std::unique_ptr<OffscreenView> MakeView(Engine& engine, std::string& whyNot, bool isGlesOnly = false) {
  try {
    return std::make_unique<OffscreenView>(engine, kDataDir / "art", isGlesOnly);
  } catch (const GlError& e) {
    whyNot = std::string("no GL context for drawing tests: ") + e.what();
  }
  return nullptr;
}

inline Picture Capture(OffscreenView& view, Engine& engine) {
  Picture picture{view.Width(), view.Height(), {}};
  view.Capture(engine, picture.rgba);
  return picture;
}

// Colours are equal within `tolerance` per channel (0..1).
inline ::testing::AssertionResult Near(Color got, Color want, float tolerance = 0.06f) {
  const float d[] = {got.r - want.r, got.g - want.g, got.b - want.b};
  for (const float x : d) {
    if (x > tolerance || x < -tolerance) {
      return ::testing::AssertionFailure()
             << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r << ", " << want.g
             << ", " << want.b << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace ink::render_test
