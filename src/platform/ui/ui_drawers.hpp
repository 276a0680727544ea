#pragma once

#include <span>

#include "platform/render/component_drawer.hpp"

namespace ink {

// How the UI's elements draw, for the renderer (SceneRendererDef::drawers). Images, texts and camera
// views on a RectTransform are the overlay, over the whole world, by the order of their nearest
// OverlayOrder and then in scene order; under a ScrollView they are clipped to its viewport (and
// left out when scrolled wholly out of it). An Image draws only there. A Text on any other object is
// a world-space text among the sprites, by its sorting order. Empty texts and fully transparent
// elements draw nothing. The bindings live as long as the program.
std::span<const DrawerBinding> UiDrawers();

}  // namespace ink
