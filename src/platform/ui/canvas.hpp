#pragma once

#include "platform/base/rect.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"

namespace ink {

// The root of a UI tree, laid into the main camera's view. Its rectangle is kReferenceWidth UI units
// wide and as high as the screen's aspect gives (1080 x 1920 on a 1080 x 1920 screen), centred on the
// camera. UI units map linearly onto world units:
//   world = camera centre + (ui - canvas centre) * WorldPerUnit()
// The canvas does this by placing its own object on the camera's centre with scale WorldPerUnit(), so
// the RectTransforms below it work in UI units and still have world positions (colliders on UI
// elements are found by physics point queries like any other).
class Canvas : public Component {
 public:
  static constexpr float kReferenceWidth = 1080;

  // The canvas rectangle in UI units, relative to its centre (its object's origin).
  Rect LocalRect() const;
  // World units per UI unit: the visible width over kReferenceWidth; 0 while there is no main camera.
  float WorldPerUnit() const;
  // Places the canvas object on the main camera (no-op without one). Runs at creation and again
  // before the first frame, when the scene's camera is sure to have registered.
  void Layout();

  static ComponentType Describe();

 protected:
  void OnCreate() override { Layout(); }
  void OnStart() override { Layout(); }
};

}  // namespace ink
