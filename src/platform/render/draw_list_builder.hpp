#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/render/component_drawer.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/draw_sink.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/scene_object.hpp"

namespace ink {

class Component;
class Engine;
class SpriteMask;

// Builds a frame's DrawList from a scene, on the CPU alone (no GL call), into buffers it keeps.
//
// What is drawn, in this order:
//  1. the world: sprites, trails, particle emitters and the components that their drawers place in
//     the world, sorted by sorting order, then depth (world z, farther first), then scene order;
//  2. the overlay: the components that their drawers place over the world (the UI), by their sorting
//     order, then scene order; an overlay item may be clipped to a rectangle and may carry a second
//     camera's view of a subtree (DrawPlace).
// Objects moved by physics are drawn at their interpolated poses, and so is everything under them.
// Components are recognised by their exact type (a subclass of SpriteRenderer is not drawn); a type
// the builder does not draw itself is drawn by the ComponentDrawer bound to it, if any. Sliced
// sprites keep their art's corners at `pixelsPerUnit`.
//
// Sprite masks. The masks that act on a sprite depend only on its sorting order, so the sorted world
// falls into runs of sprites that share one set of masks. When a sprite with a mask interaction needs
// a different set than the one loaded last, the list loads it: it draws that set's masks into the
// stencil (no colour), writing a value of the set's own where their art is opaque. VisibleInside
// sprites then draw where the stencil holds that value, VisibleOutside ones where it does not, and
// sprites without an interaction (and everything a drawer draws) ignore the stencil. Since every load
// writes a fresh value, what earlier sets covered counts as uncovered without clearing anything; the
// stencil is cleared only when its 255 values run out. A set is loaded once per run whatever the
// number of masks in it, and runs with the same set (floor splats at several orders outside the same
// obstacle masks) share one load. With no mask acting, VisibleInside sprites are not drawn and
// VisibleOutside ones draw plainly.
//
// Clipping. An overlay item with a clip writes its rectangle into the stencil with a fresh value
// (unless the item before it loaded the same clip) and draws where the stencil holds it.
//
// Batching: consecutive triangles with the same stencil mode form one command, since every picture
// is in the one atlas. A new command starts only where the stencil mode changes or masks load.
//
// Cached subtrees. An object with many children (kMinCachedChildren) whose subtree holds only sprites
// (and components that draw nothing: no body, mask, trail, emitter or drawn type) keeps its sorted
// sprites and their triangles from one build to the next: the paint splats that pile up on the walls
// and the floor cost a copy of their triangles, not a walk, a sort and a quad each. The cache is made
// again when the subtree's SceneObject::SubtreeRevision moves (a transform, a child, a component, an
// active flag or a field of one of its sprites changed: the sprite's setters move it) or when the
// transform it hangs from moves; an unchanged cache costs the same whatever it holds, since none of
// its sprites is looked at. A cache's triangles go into the list as a DrawBatch, drawn where they are
// (the GPU keeps them until the cache is made again), not copied: the list draws the same triangles
// in the same order as without the cache. A subtree is cached once it has stayed as it is for one
// build. A cache that served unchanged in the build before a change is made again in the build that
// sees the change (a splat painted costs one build); one that changes in two builds running is walked
// until it stays as it is, so that a subtree that changes every frame (the aim's dots) is never
// cached. Either build sizes the cache's storage, so that a change allocates in its own frame, not in
// the steady frames that follow.
class DrawListBuilder {
 public:
  // `drawers`: the components of other types to draw, one drawer per type (the bindings are copied;
  // the drawers must outlive the builder). Throws std::logic_error for a binding without a type or a
  // drawer, a type bound twice or drawn by the builder itself, or more than kMaxDrawers bindings.
  DrawListBuilder(TextureAtlas& atlas, GlyphCache& glyphs, std::span<const DrawerBinding> drawers);

  static constexpr std::size_t kMaxDrawers = 255;
  static constexpr std::size_t kMinCachedChildren = 8;

  // Fills `out` with the engine's scene seen by its main camera, for a target `targetPixelHeight`
  // pixels high (it decides the size text is rasterised at). Without a main camera the list only
  // clears to black. Art names the atlas lacks draw as white rectangles, with one warning per name
  // in the engine's log.
  void Build(Engine& engine, int targetPixelHeight, DrawList& out);

 private:
  enum class ItemKind : std::uint8_t { Sprite, Trail, Particles, Drawn };

  struct Item {
    ItemKind kind = ItemKind::Sprite;
    MaskInteraction mask = MaskInteraction::None;
    std::uint8_t drawer = 0;  // Drawn: the index of its binding
    std::uint16_t clip = 0;   // overlay: 1 + the index of its clip in clips_, 0 for none
    std::uint16_t view = 0;   // 1 + the index in views_ of the view it is drawn through (or carries)
    std::uint32_t viewBegin = 0, viewEnd = 0;  // a view's carrier: its items in viewItems_
    int sortingOrder = 0;
    float depth = 0;  // world z
    std::uint32_t sceneIndex = 0;
    const Component* source = nullptr;
    Affine2 toWorld;
  };
  struct Mask {
    const SpriteMask* mask = nullptr;
    Affine2 toWorld;
  };
  struct Clip {
    const void* key = nullptr;
    Affine2 toWorld;
    Rect rect;
  };
  // What a cached subtree draws: its sprites sorted (scene indices counted from the subtree's first)
  // with their triangles, indices counted from the first vertex.
  struct Cache {
    ObjectRef object;
    std::uint64_t revision = 0;
    Affine2 parentToWorld;
    float parentZ = 0, parentZScale = 1;
    bool isCacheable = false;
    bool isTried = false;            // walked to be cached at this revision
    bool isSteady = false;           // served unchanged in the last build that reached it
    std::uint32_t sceneIndices = 0;  // the scene indices the subtree takes
    std::vector<Item> items;
    std::vector<std::uint32_t> firstIndex;  // per item, and one past the last
    std::vector<std::uint32_t> runStarts;   // items starting a run of one mask interaction and order
    DrawList triangles;                     // the sprites' vertices and indices; its commands are scratch
    std::uint64_t batchId = 0;
    std::uint64_t trianglesRevision = 0;  // moves each time the triangles are made
    std::uint64_t build = 0;              // the last build that used it
  };
  struct UsedCache {
    const Cache* cache = nullptr;
    std::uint32_t sceneBase = 0;
    std::uint32_t batch = 0;  // 1 + its index in the list's batches
    std::size_t next = 0;     // its first item not emitted yet
  };

  // Walks one object and its subtree (or takes it from its cache); `toWorld` is the parent's drawn
  // transform.
  void Collect(Engine& engine, const SceneObject& object, const Affine2& parentToWorld, float parentZ,
               float parentZScale);
  void CollectObject(Engine& engine, const SceneObject& object, const Affine2& parentToWorld, float parentZ,
                     float parentZScale);
  // Takes the subtree from its cache, making the cache again where it is out of date. False when
  // the subtree cannot be cached: it is to be walked.
  bool CollectCached(Engine& engine, const SceneObject& object, const Affine2& parentToWorld, float parentZ,
                     float parentZScale);
  void MakeTriangles(Cache& cache);
  // Gives the cache's storage room for the world items walked from `firstItem` on, with their
  // triangles.
  void Reserve(Cache& cache, std::size_t firstItem);
  // Uses a cache in this build: its batch joins the list.
  void UseCache(const Cache& cache, std::uint32_t sceneBase);
  // Emits the world's items and the caches' in their one order.
  void EmitWorld();
  // Emits items [from, to) of a cache.
  void EmitCached(const UsedCache& used, std::size_t from, std::size_t to);
  // The index of the binding for `type`, or kMaxDrawers when none.
  std::size_t DrawerFor(const std::type_info& type) const;
  // Collects the world items of a view's subject into viewItems_, sorted, for `carrier`.
  void CollectView(Engine& engine, const DrawPlace& place, Item& carrier);
  void Emit(const Item& item);
  // Draws a view's items through its map, inside the carrier's clip.
  void EmitView(const Item& carrier);
  // Writes clip `index` (into clips_) into the stencil unless it is the one loaded last.
  void LoadClip(std::uint16_t index);
  // Loads the masks acting on `sortingOrder` into the stencil unless it holds that set already.
  // False when no mask acts on it.
  bool LoadMasks(int sortingOrder);
  // Switches the current command to `mode` (with the loaded set's value), drawing from `batch` (0
  // for the list's own buffers) at `firstIndex` on, starting a new one when any of them changes.
  void Begin(StencilMode mode);
  void Begin(StencilMode mode, std::uint32_t batch, std::uint32_t firstIndex);
  // The world-to-world map an item is drawn through: its view's, or the identity.
  Affine2 ViewOf(const Item& item) const;
  void AddSprite(const Item& item);
  void AddTrail(const Item& item);
  void AddParticles(const Item& item);

  DrawSink sink_;
  std::vector<DrawerBinding> drawers_;
  Engine* engine_ = nullptr;  // during Build
  DrawList* out_ = nullptr;   // during Build
  std::uint32_t sceneIndex_ = 0;

  std::vector<Item> world_;
  std::unordered_map<const SceneObject*, std::unique_ptr<Cache>> caches_;
  std::vector<UsedCache> usedCaches_;  // this build's, in scene order
  bool isCacheable_ = false;           // what was walked so far of the subtree being cached can be cached
  std::uint64_t build_ = 0;
  std::uint64_t lastBatchId_ = 0;
  float pixelsPerWorldUnit_ = 1;
  std::vector<Item> overlay_;
  std::vector<Item>* worldOut_ = &world_;  // where Collect puts world items (viewItems_ for a view)
  std::vector<Item> viewItems_;
  std::vector<Affine2> views_;
  std::vector<Clip> clips_;
  std::uint16_t loadedClip_ = 0;  // 1 + the index of the clip in the stencil, 0 for none
  std::vector<Mask> masks_;
  std::vector<std::uint32_t> loadedMasks_;  // indices into masks_ of the set in the stencil
  std::vector<std::uint32_t> wantedMasks_;  // scratch
  bool hasLoadedMasks_ = false;
  int loadedOrder_ = 0;
  std::uint8_t stencilValue_ = 0;  // the value of the set loaded last; 0 before any
};

}  // namespace ink
