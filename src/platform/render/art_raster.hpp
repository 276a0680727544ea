#pragma once

#include "platform/render/art_library.hpp"
#include "platform/render/art_shape.hpp"

namespace ink {

// Rasterises a checked shape into an image of its size: each layer's signed distance is evaluated at
// every pixel centre (runs far outside or deep inside a shape are skipped, since a distance changes
// by at most one unit per unit moved) and turned into coverage with a smoothstep one pixel wide.
ArtImage RasteriseArt(const ArtShapeDef& shape);

}  // namespace ink
