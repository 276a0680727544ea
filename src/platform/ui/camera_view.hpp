#pragma once

#include "platform/base/color.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// A second camera's picture laid into a UI rectangle. The camera is `eye`: an orthographic view
// centred on that object's world position, 2 * orthographicSize world units high and as wide as the
// rectangle's ratio gives. What it films is the subtree of `subject` (an object placed away from the
// field, so the main camera never sees it): its sprites, trails and particles are drawn again, mapped
// from the camera's view onto the rectangle and clipped to it, in the UI's order, over a background
// of `backgroundColor` (transparent: none).
//
// This stands in for rendering to an offscreen target and showing that texture: it draws the same
// picture (everything of the subject's subtree inside the camera's view, at the same place and scale)
// in the frame's one pass and one atlas, at no extra draw call but the stencil's. Objects outside
// `subject` are not filmed even when they lie in the camera's view.
class CameraView : public Component {
 public:
  ObjectRef eye;
  ObjectRef subject;
  float orthographicSize = 5;  // world units, half the picture's height
  Color backgroundColor{0, 0, 0, 0};

  static ComponentType Describe();
};

}  // namespace ink
