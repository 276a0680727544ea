#include "platform/platform_components.hpp"

#include "platform/data/registry.hpp"
#include "platform/render/camera.hpp"

namespace ink {

void RegisterPlatformComponents(Registry& registry) {
  // One line per type, grouped by subsystem.
  registry.Add(Camera::Describe());
}

}  // namespace ink
