#pragma once

#include <cstdint>
#include <optional>
#include <typeinfo>

#include "platform/base/rect.hpp"
#include "platform/scene/scene_object.hpp"

namespace ink {

class Component;
class DrawSink;

// Where a component drawn by a ComponentDrawer goes in the frame's order.
struct DrawPlace {
  enum class Layer : std::uint8_t {
    World,    // among the sprites: by sortingOrder, then depth, then scene order
    Overlay,  // over the whole world, by sortingOrder, then scene order
  };
  Layer layer = Layer::World;
  int sortingOrder = 0;
  // Overlay only: the drawing is clipped to `clipRect`, in the local units of `clipToWorld`, through
  // the stencil. Items with the same non-null `clip` (the clipping element) that follow each other
  // share one stencil load. Null: not clipped.
  const void* clip = nullptr;
  Affine2 clipToWorld{};
  Rect clipRect{};
  // Overlay only: after the item, the world drawing of `viewSubject`'s subtree (sprites, trails,
  // particles, by their own order) is drawn again through `viewToTarget` (a world-to-world map: a
  // second camera's picture laid into the item's box), clipped like the item and ignoring masks. The
  // subtree is drawn in the world as usual too. Views do not nest.
  const SceneObject* viewSubject = nullptr;
  Affine2 viewToTarget{};
};

// Draws the components of a type the renderer does not know, for a layer above it (the UI draws its
// images and texts this way). The DrawListBuilder asks it about every enabled component of that exact
// type on an active object while it walks the scene, then has it draw each placed one at its turn.
// It adds triangles to the builder's current command only, so it batches with its neighbours, and
// must not allocate in a steady frame.
class ComponentDrawer {
 public:
  virtual ~ComponentDrawer() = default;
  // Where `component` draws this frame; none when it shows nothing.
  virtual std::optional<DrawPlace> Place(const Component& component) const = 0;
  // Adds its triangles; `toWorld` is its object's drawn transform (interpolated under a moving body).
  virtual void Draw(const Component& component, const Affine2& toWorld, DrawSink& sink) const = 0;
};

// The drawer of the components whose exact type is `*type`. Both must outlive the renderer.
struct DrawerBinding {
  const std::type_info* type = nullptr;
  const ComponentDrawer* drawer = nullptr;
};

}  // namespace ink
