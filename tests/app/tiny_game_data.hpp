#pragma once

// A tiny data folder for the headless driver's tests, made of engine components only: a camera, a
// canvas with a button (image, label) and an inactive element, and a ball with a body, a collider and
// a sprite. Scene "Broken" names a component type that does not exist.

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/store_test_support.hpp"

namespace ink::driver_test {

inline constexpr const char* kBootScene = R"({"objects": [
  {"name": "Main Camera", "components": [{"type": "Camera", "orthographicSize": 5}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "tag": "Button", "components": [
      {"type": "RectTransform", "anchoredPosition": [270, -480], "sizeDelta": [300, 120]},
      {"type": "Image", "color": [1, 0, 0, 1]},
      {"type": "Button"}],
     "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "Play"}]}]},
    {"name": "Hidden", "tag": "Button", "active": false, "components": [{"type": "RectTransform"}]}]},
  {"name": "Ball", "tag": "Ball", "position": [1, 2], "components": [
    {"type": "Rigidbody2D", "gravityScale": 0},
    {"type": "CircleCollider2D", "radius": 0.25},
    {"type": "SpriteRenderer", "sortingOrder": 3}]}
]})";

inline constexpr const char* kBrokenScene =
    R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})";

class TinyGameData {
 public:
  TinyGameData() : dir_("driver") {
    Write("scenes/Boot.json", kBootScene);
    Write("scenes/levels/0.json", kBrokenScene);
  }
  const std::filesystem::path& Path() const { return dir_.Path(); }
  void Write(const std::filesystem::path& relative, const std::string& text) const {
    const std::filesystem::path path = dir_.Path() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

 private:
  store_test::ScratchDir dir_;
};

}  // namespace ink::driver_test
