/*
 * Registers the view's four fields as data; the range given for orthographicSize starts above
 * zero, excluding a zero-height picture.
 */
#include "platform/ui/camera_view.hpp"

namespace ink {

ComponentType CameraView::Describe() {
  return ComponentType::Of<CameraView>("CameraView")
      .Field("eye", &CameraView::eye)
      .Field("subject", &CameraView::subject)
      .Field("orthographicSize", &CameraView::orthographicSize, Range{0.001, 100000})
      .Field("backgroundColor", &CameraView::backgroundColor);
}

}  // namespace ink
