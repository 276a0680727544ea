#pragma once

// A tiny data folder for the headless driver's tests, made of engine components only: a camera, a
// canvas with a button (image, label) and an inactive element, and a ball with a body, a collider and
// a sprite. Level 0 names a component type that does not exist; the finale is empty.

#include "support/files.hpp"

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

// A scratch folder holding the three scenes a game needs; tests write more files into it.
class TinyGameData : public support::ScratchDir {
 public:
  TinyGameData() : ScratchDir("driver") {
    Write("scenes/Boot.json", kBootScene);
    Write("scenes/levels/0.json", kBrokenScene);
    Write("scenes/GameOverScene.json", R"({"objects": []})");
  }
};

}  // namespace ink::driver_test
