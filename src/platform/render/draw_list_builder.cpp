/*
 * Rebuilds the frame's draw list from the scene on every Build. Collect walks the object tree and
 * gathers world items, overlay items, masks and clips; large subtrees that stay unchanged leave
 * sorted triangles behind, which later builds hand over as batches instead of walking them.
 * EmitWorld then merges the walked items with those caches in drawing order, and the overlay
 * follows. Emit and EmitCached set up the stencil through LoadMasks and LoadClip and open commands
 * through Begin, which fuses neighbours of equal state. Masks and clips share one stencil value
 * counter, so loading one makes the other stale.
 */
#include "platform/render/draw_list_builder.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/render/sprite_mask.hpp"
#include "platform/render/texture_atlas.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/scene/engine.hpp"

namespace ink {

namespace {

Rect Centred(Vec2 size) {
  return {size * -0.5f, size * 0.5f};
}

// Exact type tests: dynamic_cast would walk the hierarchy for every component of every object.
template <class T>
const T* As(const Component& component, const std::type_info& type) {
  // A class derived from T gives null too, so it is not drawn as a T.
  return type == typeid(T) ? static_cast<const T*>(&component) : nullptr;
}

// The world's drawing order: sorting order, then depth (farther first), then scene order; scene
// indices are counted from `pBase` and `qBase`.
template <class Item>
bool Before(const Item& p, std::uint32_t pBase, const Item& q, std::uint32_t qBase) {
  if (p.sortingOrder != q.sortingOrder) {
    return p.sortingOrder < q.sortingOrder;
  }
  if (p.depth != q.depth) {
    return p.depth > q.depth;
  }
  // A cache's items count from 0: its item 3 with base 40 compares as 43 against a walked item,
  // whose base is 0.
  return p.sceneIndex + pBase < q.sceneIndex + qBase;
}

// Exact, without a tolerance: cached triangles hold world positions worked out from this
// transform, so even the smallest change must make them again.
bool SameAffine(const Affine2& p, const Affine2& q) {
  return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d && p.tx == q.tx && p.ty == q.ty;
}

bool IsDrawnByTheBuilder(const std::type_info& type) {
  return type == typeid(SpriteRenderer) || type == typeid(SpriteMask) || type == typeid(TrailRenderer) ||
         type == typeid(ParticleEmitter);
}

}  // namespace

DrawListBuilder::DrawListBuilder(TextureAtlas& atlas, GlyphCache& glyphs,
                                 std::span<const DrawerBinding> drawers)
    : sink_(atlas, glyphs), drawers_(drawers.begin(), drawers.end()) {
  // DrawerFor answers kMaxDrawers for an unbound type, and CollectObject recognises that by
  // comparing it with the number of drawers, so the number must not exceed it.
  if (drawers_.size() > kMaxDrawers) {
    throw std::logic_error("more component drawers than the draw list builder can index");
  }
  for (std::size_t i = 0; i < drawers_.size(); ++i) {
    const DrawerBinding& binding = drawers_[i];
    if (binding.type == nullptr || binding.drawer == nullptr) {
      throw std::logic_error("a component drawer binding without a type or a drawer");
    }
    // CollectObject tests the builder's own types first, so such a drawer would never be asked.
    if (IsDrawnByTheBuilder(*binding.type)) {
      throw std::logic_error(std::string("a drawer bound to a type the builder draws: ") +
                             binding.type->name());
    }
    // The search stops at the first match, at the latest at i itself, so it never reads a later
    // binding whose null test is still to come. A smaller result means the type was bound before.
    if (DrawerFor(*binding.type) != i) {
      throw std::logic_error(std::string("a type bound to two drawers: ") + binding.type->name());
    }
  }
}

void DrawListBuilder::Build(Engine& engine, int targetPixelHeight, DrawList& out) {
  out.Clear();
  world_.clear();
  overlay_.clear();
  viewItems_.clear();
  views_.clear();
  clips_.clear();
  loadedClip_ = 0;
  worldOut_ = &world_;
  masks_.clear();
  hasLoadedMasks_ = false;
  stencilValue_ = 0;  // the renderer clears the stencil to 0 before the list
  sceneIndex_ = 0;
  const Camera* camera = engine.MainCamera();
  if (camera == nullptr) {
    out.clearColor = {0, 0, 0, 1};
    out.viewCentre = {};
    out.viewHalfSize = {1, 1};
    return;
  }
  out.clearColor = camera->backgroundColor;
  out.viewCentre = camera->Object().Position().xy();
  out.viewHalfSize = {camera->VisibleWidth() / 2, camera->VisibleHeight() / 2};
  // A target 1080 pixels high and a camera of size 5 (10 units high) give 108 pixels per unit.
  pixelsPerWorldUnit_ = static_cast<float>(targetPixelHeight) / camera->VisibleHeight();
  sink_.StartList(out, engine.GetLog(), pixelsPerWorldUnit_);
  engine_ = &engine;
  out_ = &out;
  // CollectCached stamps each cache it meets with this number; those left with an older one after
  // the walk are erased below.
  ++build_;
  usedCaches_.clear();

  for (const auto& root : engine.Roots()) {
    Collect(engine, *root, Affine2{}, 0, 1);
  }
  std::sort(world_.begin(), world_.end(), [](const Item& p, const Item& q) { return Before(p, 0, q, 0); });
  // Scene indices are unique, so the plain sort keeps scene order within an order (and, unlike a
  // stable sort, needs no buffer).
  std::sort(overlay_.begin(), overlay_.end(), [](const Item& p, const Item& q) {
    return p.sortingOrder != q.sortingOrder ? p.sortingOrder < q.sortingOrder : p.sceneIndex < q.sceneIndex;
  });
  EmitWorld();
  // Caches of subtrees gone or no longer cached go.
  std::erase_if(caches_, [this](const auto& entry) { return entry.second->build != build_; });
  // Room for every cache the next build can use (one made in this build at the latest), so that
  // using one for the first time allocates nothing.
  if (usedCaches_.capacity() < caches_.size()) {
    usedCaches_.reserve(2 * caches_.size());
  }
  if (out.batches.capacity() < caches_.size()) {
    out.batches.reserve(2 * caches_.size());
  }
  for (const Item& item : overlay_) {
    Emit(item);
  }
  // Begin opens a command before its shapes are known, so a last item that adds no triangles
  // leaves an empty one behind.
  if (!out.commands.empty() && out.commands.back().indexCount == 0) {
    out.commands.pop_back();
  }
  sink_.EndList();
  engine_ = nullptr;
  out_ = nullptr;
}

void DrawListBuilder::Collect(Engine& engine, const SceneObject& object, const Affine2& parentToWorld,
                              float parentZ, float parentZScale) {
  // The whole subtree is skipped, and so are its caches: they miss this build's stamp and are
  // dropped at the end of Build.
  if (!object.IsActiveInHierarchy() || object.IsPendingDestroy()) {
    return;
  }
  // A second camera's view is walked as it is: the caches hold the main view's world items.
  if (object.ChildCount() >= kMinCachedChildren && worldOut_ == &world_ &&
      CollectCached(engine, object, parentToWorld, parentZ, parentZScale)) {
    return;
  }
  // Also reached when CollectCached declines. Children are walked through Collect again, so
  // subtrees further down can still use caches of their own.
  CollectObject(engine, object, parentToWorld, parentZ, parentZScale);
}

void DrawListBuilder::CollectObject(Engine& engine, const SceneObject& object, const Affine2& parentToWorld,
                                    float parentZ, float parentZScale) {
  const Vec3 local = object.LocalPosition();
  const Vec3 scale = object.LocalScale();
  Affine2 toWorld = parentToWorld * Affine2::FromTrs(local.xy(), object.LocalRotation(), scale.xy());
  // Depth follows the parents' z scale but not their rotation: under a root at z 2 with z scale 3,
  // a child at local z 1 lies at 2 + 3 * 1 = 5.
  const float z = parentZ + parentZScale * local.z;
  const float zScale = parentZScale * scale.z;

  // A pass of its own before the drawing one, because the items copy toWorld: a body listed after
  // a sprite must still move that sprite.
  for (const auto& component : object.Components()) {
    const Component& c = *component;
    if (typeid(c) == typeid(Rigidbody2D)) {
      // A body moved by physics is drawn between its last two step poses; its subtree follows.
      toWorld = engine.Get<PhysicsWorld>().InterpolatedLocalToWorld(object);
      isCacheable_ = false;
    }
  }
  for (const auto& component : object.Components()) {
    if (!component->IsEnabled()) {
      continue;
    }
    const Component& c = *component;
    const std::type_info& type = typeid(c);
    // An enabled component uses up an index even if it draws nothing. Gaps do no harm; the sorts
    // need only unique indices that rise in walking order.
    Item item{.depth = z, .sceneIndex = sceneIndex_++, .source = component.get(), .toWorld = toWorld};
    if (const auto* sprite = As<SpriteRenderer>(*component, type)) {
      if (sprite->GetColor().a <= 0) {
        continue;
      }
      item.kind = ItemKind::Sprite;
      item.mask = sprite->GetMaskInteraction();
      item.sortingOrder = sprite->SortingOrder();
      worldOut_->push_back(item);
    } else if (const auto* mask = As<SpriteMask>(*component, type)) {
      // Only noted here and drawn by LoadMasks later, since a mask can affect sprites that were
      // walked before it.
      masks_.push_back({mask, toWorld});
      isCacheable_ = false;
    } else if (const auto* trail = As<TrailRenderer>(*component, type)) {
      isCacheable_ = false;
      item.kind = ItemKind::Trail;
      item.sortingOrder = trail->sortingOrder;
      worldOut_->push_back(item);
    } else if (const auto* emitter = As<ParticleEmitter>(*component, type)) {
      isCacheable_ = false;
      if (emitter->ParticleCount() == 0) {
        continue;
      }
      item.kind = ItemKind::Particles;
      item.sortingOrder = emitter->sortingOrder;
      worldOut_->push_back(item);
    } else if (const std::size_t drawer = DrawerFor(type); drawer < drawers_.size()) {
      isCacheable_ = false;
      const std::optional<DrawPlace> place = drawers_[drawer].drawer->Place(c);
      if (!place) {
        continue;
      }
      item.kind = ItemKind::Drawn;
      item.drawer = static_cast<std::uint8_t>(drawer);
      item.sortingOrder = place->sortingOrder;
      if (place->layer == DrawPlace::Layer::Overlay) {
        if (place->clip != nullptr) {
          // Only the latest clip is compared, so the keys A, A, B, A make clips 1, 1, 2 and 3.
          // Numbers start at 1 because 0 in an item means not clipped.
          if (clips_.empty() || clips_.back().key != place->clip) {
            clips_.push_back({place->clip, place->clipToWorld, place->clipRect});
          }
          item.clip = static_cast<std::uint16_t>(clips_.size());
        }
        if (place->viewSubject != nullptr && worldOut_ == &world_) {
          // Must come before the push below: overlay_ takes a copy of the item, which has to hold
          // its view's range by then.
          CollectView(engine, *place, item);
        }
        overlay_.push_back(item);
      } else {
        worldOut_->push_back(item);
      }
    }
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) {
    Collect(engine, *object.Child(i), toWorld, z, zScale);
  }
}

// Walks the subject's subtree a second time with worldOut_ turned to viewItems_, and gives the
// carrier the range it filled. As views do not nest, the range is contiguous and can be sorted by
// itself. An inactive subject leaves it empty.
void DrawListBuilder::CollectView(Engine& engine, const DrawPlace& place, Item& carrier) {
  views_.push_back(place.viewToTarget);
  carrier.view = static_cast<std::uint16_t>(views_.size());
  carrier.viewBegin = static_cast<std::uint32_t>(viewItems_.size());
  const SceneObject& subject = *place.viewSubject;
  const SceneObject* parent = subject.Parent();
  worldOut_ = &viewItems_;
  // The walk starts below the root, so the parent's transform has to be supplied here; Collect
  // adds the subject's own.
  Collect(engine, subject, parent != nullptr ? parent->LocalToWorld() : Affine2{},
          parent != nullptr ? parent->Position().z : 0, 1);
  worldOut_ = &world_;
  carrier.viewEnd = static_cast<std::uint32_t>(viewItems_.size());
  for (std::uint32_t i = carrier.viewBegin; i < carrier.viewEnd; ++i) {
    viewItems_[i].view = carrier.view;
  }
  std::sort(viewItems_.begin() + carrier.viewBegin, viewItems_.begin() + carrier.viewEnd,
            [](const Item& p, const Item& q) { return Before(p, 0, q, 0); });
}

// Returns true when the subtree has been dealt with, from its cache or by a walk made here, and
// false when the caller must still walk it. An example build by build: 1, new: walked plainly. 2,
// unchanged: walked and cached. 3, unchanged: served, which sets isSteady. 4, changed: cached
// again at once. 5, changed again: walked plainly, since isSteady was used up in build 4.
// Something that changes constantly thus does not pay for new triangles each time.
bool DrawListBuilder::CollectCached(Engine& engine, const SceneObject& object, const Affine2& parentToWorld,
                                    float parentZ, float parentZScale) {
  std::unique_ptr<Cache>& slot = caches_[&object];
  if (slot == nullptr) {
    slot = std::make_unique<Cache>();
    slot->batchId = ++lastBatchId_;
  }
  // Refers to the heap object and not to the map's slot, as the walk below can add caches for
  // subtrees inside. The batches handed out point into it as well.
  Cache& cache = *slot;
  cache.build = build_;
  // The map's key is an address, which a later object can get again, so the stored reference is
  // compared too. The parent's values are part of the test because they shape the world positions
  // without belonging to this subtree.
  const bool isSameSubtree = cache.object.Get() == &object && cache.revision == object.SubtreeRevision() &&
                             SameAffine(cache.parentToWorld, parentToWorld) && cache.parentZ == parentZ &&
                             cache.parentZScale == parentZScale;
  // A subtree that holds one of these is not cached itself: the one inside is.
  isCacheable_ = false;
  if (isSameSubtree && cache.isCacheable) {
    cache.isSteady = true;
    UseCache(cache, sceneIndex_);
    // Skips the indices a walk would have used, so what follows sorts the same either way: a cache
    // with 12 indices at base 40 lets the next object start at 52.
    sceneIndex_ += cache.sceneIndices;
    return true;
  }
  if (isSameSubtree && cache.isTried) {
    return false;  // holds what cannot be cached
  }
  if (!isSameSubtree) {
    cache.object = object.Ref();
    cache.revision = object.SubtreeRevision();
    cache.parentToWorld = parentToWorld;
    cache.parentZ = parentZ;
    cache.parentZScale = parentZScale;
    if (!cache.isSteady) {
      // New, or changed in two builds running: walked as usual this time, and cached only once it
      // stays as it is for a build.
      cache.isCacheable = false;
      cache.isTried = false;
      const std::size_t firstItem = world_.size();
      CollectObject(engine, object, parentToWorld, parentZ, parentZScale);
      // The room is made during the plain walk already, so that the build that fills the cache
      // need not allocate.
      Reserve(cache, firstItem);
      return true;
    }
  }
  // Changed after serving unchanged (made again at once), or unchanged for a build since it was
  // walked: walked as usual, and kept if it can be.
  cache.isSteady = false;
  cache.isTried = true;
  const std::size_t firstItem = world_.size(), firstOverlay = overlay_.size();
  const std::uint32_t firstScene = sceneIndex_;
  isCacheable_ = true;
  CollectObject(engine, object, parentToWorld, parentZ, parentZScale);
  cache.isCacheable = isCacheable_ && overlay_.size() == firstOverlay;
  // The flag is shared with a walk around this one. It must not stay true, or the outer cache
  // would be kept without the items that moved into this one.
  isCacheable_ = false;
  if (!cache.isCacheable) {
    return true;  // its items are among the world's this time
  }
  Reserve(cache, firstItem);
  // The walk only appends, so the subtree's items are the tail of world_. They are moved out
  // rather than copied, or they would be drawn twice: once from world_ and once from the cache.
  cache.items.assign(world_.begin() + static_cast<std::ptrdiff_t>(firstItem), world_.end());
  world_.resize(firstItem);
  for (Item& item : cache.items) {
    // Counted from the subtree's start, so the cache stays usable when objects before it come or
    // go; UseCache supplies the current base.
    item.sceneIndex -= firstScene;
  }
  std::sort(cache.items.begin(), cache.items.end(),
            [](const Item& p, const Item& q) { return Before(p, 0, q, 0); });
  cache.sceneIndices = sceneIndex_ - firstScene;
  MakeTriangles(cache);
  // Takes the index from before the walk, as sceneIndex_ has moved past the subtree by now.
  UseCache(cache, firstScene);
  return true;
}

void DrawListBuilder::Reserve(Cache& cache, std::size_t firstItem) {
  // Half as much again as needed, so that a subtree that gains a child now and then grows rarely.
  const auto reserve = [](auto& vector, std::size_t size) {
    if (vector.capacity() < size) {
      // Room for 100 becomes 150. The sizes are estimates; a wrong one costs an allocation later
      // and nothing else.
      vector.reserve(size + size / 2);
    }
  };
  const std::size_t items = world_.size() - firstItem;
  std::size_t vertices = 0, indices = 0;
  for (std::size_t i = firstItem; i < world_.size(); ++i) {
    const Item& item = world_[i];
    const bool isSliced =
        item.kind == ItemKind::Sprite &&
        static_cast<const SpriteRenderer&>(*item.source).DrawMode() == SpriteDrawMode::Sliced;
    vertices += isSliced ? 36 : 4;  // nine quads, or one
    indices += isSliced ? 54 : 6;
  }
  reserve(cache.items, items);
  reserve(cache.firstIndex, items + 1);
  reserve(cache.runStarts, items);
  reserve(cache.triangles.vertices, vertices);
  reserve(cache.triangles.indices, indices);
  reserve(cache.triangles.commands, 1);
}

void DrawListBuilder::UseCache(const Cache& cache, std::uint32_t sceneBase) {
  out_->batches.push_back(
      {cache.batchId, cache.trianglesRevision, &cache.triangles.vertices, &cache.triangles.indices});
  // The batch number is the size after the push, so it starts at 1 and leaves 0 for the list's own
  // buffers.
  usedCaches_.push_back({&cache, sceneBase, static_cast<std::uint32_t>(out_->batches.size()), 0});
}

// Lends the sink to the cache's list while its sprites are added, then turns it back to the
// frame's list; without that last step later shapes would land in the cache. The raised revision
// tells the GPU side to take a new copy.
void DrawListBuilder::MakeTriangles(Cache& cache) {
  // Drawn into a list of the cache's own, by the same code as every other sprite.
  DrawList& triangles = cache.triangles;
  ++cache.trianglesRevision;
  triangles.Clear();
  // Gives the sink a current command to count into. It is not drawn itself: UseCache passes on
  // only the vertices and indices.
  triangles.commands.push_back({});
  sink_.StartList(triangles, engine_->GetLog(), pixelsPerWorldUnit_);
  cache.firstIndex.clear();
  cache.runStarts.clear();
  for (std::size_t i = 0; i < cache.items.size(); ++i) {
    const Item& item = cache.items[i];
    // A run is a stretch that needs one stencil state. Unmasked sprites of orders 0, 0 and 1 make
    // runs starting at 0 and 2.
    if (i == 0 || item.mask != cache.items[i - 1].mask ||
        item.sortingOrder != cache.items[i - 1].sortingOrder) {
      cache.runStarts.push_back(static_cast<std::uint32_t>(i));
    }
    cache.firstIndex.push_back(static_cast<std::uint32_t>(triangles.indices.size()));
    AddSprite(item);
  }
  // One closing entry, so item i covers firstIndex[i] up to firstIndex[i + 1], the last one
  // included. Two plain quads give 0, 6, 12.
  cache.firstIndex.push_back(static_cast<std::uint32_t>(triangles.indices.size()));
  sink_.StartList(*out_, engine_->GetLog(), pixelsPerWorldUnit_);
}

// Merges sorted sources: world_ and every used cache, each with its own position. Each round finds
// the source whose next item comes first and emits from it, until all are used up.
void DrawListBuilder::EmitWorld() {
  std::size_t next = 0;  // of world_
  while (true) {
    // The source whose next item comes first: the walked items (none) or a cache.
    const Item* first = next < world_.size() ? &world_[next] : nullptr;
    std::uint32_t firstBase = 0;
    UsedCache* firstCache = nullptr;
    for (UsedCache& used : usedCaches_) {
      if (used.next < used.cache->items.size() &&
          (first == nullptr || Before(used.cache->items[used.next], used.sceneBase, *first, firstBase))) {
        first = &used.cache->items[used.next];
        firstBase = used.sceneBase;
        firstCache = &used;
      }
    }
    if (first == nullptr) {
      return;
    }
    if (firstCache == nullptr) {
      Emit(world_[next++]);
      continue;
    }
    // The cache's items up to the next item of any other source, at once.
    const Item* limit = next < world_.size() ? &world_[next] : nullptr;
    std::uint32_t limitBase = 0;
    for (const UsedCache& used : usedCaches_) {
      if (&used != firstCache && used.next < used.cache->items.size() &&
          (limit == nullptr || Before(used.cache->items[used.next], used.sceneBase, *limit, limitBase))) {
        limit = &used.cache->items[used.next];
        limitBase = used.sceneBase;
      }
    }
    const std::vector<Item>& items = firstCache->cache->items;
    const auto from = items.begin() + static_cast<std::ptrdiff_t>(firstCache->next);
    // The items are sorted, so a binary search finds the end. If the cache holds orders 0, 0, 2, 2
    // and another source is at order 1, the first two go now and the rest in a later round. At
    // least one item goes each time, because the cache's next item comes before the limit, so the
    // loop ends.
    const auto to =
        limit == nullptr ? items.end() : std::partition_point(from, items.end(), [&](const Item& item) {
          return Before(item, firstCache->sceneBase, *limit, limitBase);
        });
    const auto end = static_cast<std::size_t>(to - items.begin());
    EmitCached(*firstCache, firstCache->next, end);
    firstCache->next = end;
  }
}

void DrawListBuilder::EmitCached(const UsedCache& used, std::size_t from, std::size_t to) {
  const Cache& cache = *used.cache;
  // The run holding `from`, then run by run: one stencil set-up each, as Emit would make it per item.
  auto run = std::upper_bound(cache.runStarts.begin(), cache.runStarts.end(), from) - 1;
  for (std::size_t at = from; at < to; ++run) {
    const std::size_t runEnd = run + 1 != cache.runStarts.end() ? *(run + 1) : cache.items.size();
    const std::size_t end = std::min(to, runEnd);
    const Item& item = cache.items[at];
    StencilMode mode = StencilMode::Off;
    bool isShown = true;
    if (item.mask != MaskInteraction::None) {
      const bool isMasked = LoadMasks(item.sortingOrder);
      // With no mask for this order, a sprite visible inside masks shows nowhere, and one visible
      // outside shows everywhere without a stencil test.
      isShown = isMasked || item.mask != MaskInteraction::VisibleInside;
      if (isMasked) {
        mode = item.mask == MaskInteraction::VisibleInside ? StencilMode::Inside : StencilMode::Outside;
      }
    }
    if (isShown) {
      const std::uint32_t i0 = cache.firstIndex[at], i1 = cache.firstIndex[end];
      // Ranges that adjoin in the same batch with the same state are fused by Begin, so two runs
      // can still cost one draw call.
      Begin(mode, used.batch, i0);
      out_->commands.back().indexCount += i1 - i0;
    }
    at = end;
  }
}

std::size_t DrawListBuilder::DrawerFor(const std::type_info& type) const {
  for (std::size_t i = 0; i < drawers_.size(); ++i) {
    if (*drawers_[i].type == type) {
      return i;
    }
  }
  return kMaxDrawers;
}

void DrawListBuilder::Emit(const Item& item) {
  StencilMode mode = StencilMode::Off;
  if (item.clip != 0) {
    // Has to come before Begin below: it adds commands of its own and moves stencilValue_, which
    // Begin reads.
    LoadClip(item.clip);
    mode = StencilMode::Inside;
  } else if (item.mask != MaskInteraction::None) {
    const bool isMasked = LoadMasks(item.sortingOrder);
    if (!isMasked && item.mask == MaskInteraction::VisibleInside) {
      return;  // inside no mask: nowhere
    }
    if (isMasked) {
      mode = item.mask == MaskInteraction::VisibleInside ? StencilMode::Inside : StencilMode::Outside;
    }
  }
  Begin(mode);
  switch (item.kind) {
    case ItemKind::Sprite:
      AddSprite(item);
      break;
    case ItemKind::Trail:
      AddTrail(item);
      break;
    case ItemKind::Particles:
      AddParticles(item);
      break;
    case ItemKind::Drawn:
      drawers_[item.drawer].drawer->Draw(*item.source, item.toWorld, sink_);
      if (item.view != 0) {
        EmitView(item);
      }
      break;
  }
}

// Adds everything to the command Emit opened for the carrier. As no Begin is called and the items'
// masks are not looked at, the carrier's clip applies to the whole view. Sprites, trails and
// particles apply the view's map themselves; a drawer gets it multiplied in.
void DrawListBuilder::EmitView(const Item& carrier) {
  for (std::uint32_t i = carrier.viewBegin; i < carrier.viewEnd; ++i) {
    const Item& item = viewItems_[i];
    switch (item.kind) {
      case ItemKind::Sprite:
        AddSprite(item);
        break;
      case ItemKind::Trail:
        AddTrail(item);
        break;
      case ItemKind::Particles:
        AddParticles(item);
        break;
      case ItemKind::Drawn:
        drawers_[item.drawer].drawer->Draw(*item.source, ViewOf(item) * item.toWorld, sink_);
        break;
    }
  }
}

void DrawListBuilder::LoadClip(std::uint16_t index) {
  if (loadedClip_ == index) {
    return;
  }
  // Each load takes a fresh value, so pixels marked by earlier loads no longer match and need no
  // clearing. The value is a byte: after 255 the stencil is cleared and the next load gets 1.
  if (stencilValue_ == 255) {
    out_->commands.push_back({DrawCommand::Kind::ClearStencil, StencilMode::Off, 0,
                              static_cast<std::uint32_t>(out_->indices.size()), 0});
    stencilValue_ = 0;
  }
  ++stencilValue_;
  loadedClip_ = index;
  hasLoadedMasks_ = false;  // the stencil no longer holds the mask set's value
  Begin(StencilMode::WriteMask);
  const Clip& clip = clips_[index - 1];
  const AtlasRegion& white = sink_.White();
  // The rectangle is drawn as a shape through its transform, so a rotated element clips along its
  // own edges.
  sink_.AddQuad(clip.toWorld, clip.rect, white.u0, white.v0, white.u1, white.v1, Color{});
}

Affine2 DrawListBuilder::ViewOf(const Item& item) const {
  return item.view != 0 ? views_[item.view - 1] : Affine2{};
}

// Makes the stencil hold the masks that affect this order and tells whether there are any. Two
// shortcuts avoid a new load: the same order as last time, or another order with the same set. If
// one mask covers orders 1 and 2, sprites of both use a single load.
bool DrawListBuilder::LoadMasks(int sortingOrder) {
  if (hasLoadedMasks_ && loadedOrder_ == sortingOrder) {
    return !loadedMasks_.empty();
  }
  wantedMasks_.clear();
  for (std::uint32_t i = 0; i < masks_.size(); ++i) {
    if (masks_[i].mask->AffectsOrder(sortingOrder)) {
      wantedMasks_.push_back(i);
    }
  }
  loadedOrder_ = sortingOrder;
  if (hasLoadedMasks_ && wantedMasks_ == loadedMasks_) {
    return !loadedMasks_.empty();
  }
  hasLoadedMasks_ = true;
  // Swapping keeps both vectors' room for later calls.
  loadedMasks_.swap(wantedMasks_);
  if (loadedMasks_.empty()) {
    return false;  // the stencil's content does not matter to unmasked drawing
  }
  if (stencilValue_ == 255) {
    out_->commands.push_back({DrawCommand::Kind::ClearStencil, StencilMode::Off, 0,
                              static_cast<std::uint32_t>(out_->indices.size()), 0});
    stencilValue_ = 0;
  }
  ++stencilValue_;
  // Begin compares with the current value, which is no longer the clip's, so a clip has to be
  // loaded again.
  loadedClip_ = 0;
  Begin(StencilMode::WriteMask);
  // The masks write the same value, so overlapping ones act as a union: inside means inside at
  // least one.
  for (const std::uint32_t i : loadedMasks_) {
    const SpriteMask& mask = *masks_[i].mask;
    const AtlasRegion& region = sink_.Region(mask.sprite);
    sink_.AddQuad(masks_[i].toWorld, Centred(mask.size), region.u0, region.v0, region.u1, region.v1, Color{});
  }
  return true;
}

void DrawListBuilder::Begin(StencilMode mode) {
  Begin(mode, 0, static_cast<std::uint32_t>(out_->indices.size()));
}

// Leaves a command whose index count the caller then raises. An empty last command is overwritten,
// a matching one that ends exactly at firstIndex is continued (12 indices from 0, then a start at
// 12), and otherwise a new one is added. A stencil clear is not continued, so drawing stays on its
// own side of it.
void DrawListBuilder::Begin(StencilMode mode, std::uint32_t batch, std::uint32_t firstIndex) {
  std::vector<DrawCommand>& commands = out_->commands;
  // Unmasked drawing takes 0 whatever the counter holds, so it still fuses after the counter has
  // moved.
  const std::uint8_t value = mode == StencilMode::Off ? 0 : stencilValue_;
  if (!commands.empty() && commands.back().kind == DrawCommand::Kind::Triangles) {
    DrawCommand& last = commands.back();
    if (last.indexCount == 0) {
      last = {DrawCommand::Kind::Triangles, mode, value, firstIndex, 0, batch};  // empty yet: reused
      return;
    }
    if (last.stencil == mode && last.stencilValue == value && last.batch == batch &&
        last.firstIndex + last.indexCount == firstIndex) {
      return;
    }
  }
  commands.push_back({DrawCommand::Kind::Triangles, mode, value, firstIndex, 0, batch});
}

void DrawListBuilder::AddSprite(const Item& item) {
  const auto& sprite = static_cast<const SpriteRenderer&>(*item.source);
  const AtlasRegion& region = sink_.Region(sprite.Sprite());
  const Rect local = Centred(sprite.Size());
  const Affine2 toWorld = ViewOf(item) * item.toWorld;
  if (sprite.DrawMode() == SpriteDrawMode::Sliced && region.IsSliced() && sprite.PixelsPerUnit() > 0) {
    // Corners keep their size in the world: the border in world units over the axis' scale.
    const Vec2 axis = AxisScale(toWorld);
    const auto toLocal = [&](int pixels, float axisScale) {
      // Pixels to world units, then to local ones: 16 pixels at 32 per unit are 0.5 in the world,
      // and 0.25 locally under a scale of 2. A zero scale gives no border instead of a division by
      // zero.
      return axisScale > 0 ? static_cast<float>(pixels) / sprite.PixelsPerUnit() / axisScale : 0.0f;
    };
    const std::array<int, 4>& b = region.sliceBorder;
    sink_.AddSliced(
        toWorld, local,
        {toLocal(b[0], axis.x), toLocal(b[1], axis.y), toLocal(b[2], axis.x), toLocal(b[3], axis.y)}, region,
        sprite.GetColor());
    return;
  }
  sink_.AddQuad(toWorld, local, region.u0, region.v0, region.u1, region.v1, sprite.GetColor());
}

// Builds a strip with two vertices per point, from the object's drawn position back to the oldest
// point. Recorded points are in world space already, so only the view's map applies to them, not
// the object's transform.
void DrawListBuilder::AddTrail(const Item& item) {
  const auto& trail = static_cast<const TrailRenderer&>(*item.source);
  const std::span<const TrailPoint> points = trail.Points();
  if (points.empty() || trail.time <= 0) {
    return;
  }
  const AtlasRegion& white = sink_.White();
  const float u = (white.u0 + white.u1) / 2, v = (white.v0 + white.v1) / 2;
  const double now = engine_->Time();
  const Affine2 view = ViewOf(item);
  const float widthScale = AxisScale(view).x;
  const Vec2 head = view.Apply({item.toWorld.tx, item.toWorld.ty});
  // Newest first: the object's drawn position, then the recorded points back to the oldest.
  const std::size_t count = points.size() + 1;
  const auto pointAt = [&](std::size_t i) {
    // The newest point is the last in the span: with three points, i = 1 reads points[2] and i = 3
    // reads points[0].
    return i == 0 ? head : view.Apply(points[points.size() - i].position.xy());
  };
  const auto ageAt = [&](std::size_t i) {
    return i == 0 ? 0.0f : static_cast<float>(now - points[points.size() - i].time) / trail.time;
  };
  const auto base = static_cast<std::uint32_t>(out_->vertices.size());
  std::uint32_t emitted = 0;
  Vec2 lastNormal{0, 1};
  for (std::size_t i = 0; i < count; ++i) {
    const Vec2 p = pointAt(i);
    // The strip's side at a point: square to the path through its neighbours.
    const Vec2 ahead = i > 0 ? pointAt(i - 1) : p;
    const Vec2 behind = i + 1 < count ? pointAt(i + 1) : p;
    const Vec2 along = (ahead - behind).Normalized();
    // Points that coincide have no direction, so the previous side is kept and the strip does not
    // collapse there.
    const Vec2 normal = along == Vec2{} ? lastNormal : Vec2{-along.y, along.x};
    lastNormal = normal;
    const float age = std::clamp(ageAt(i), 0.0f, 1.0f);
    const Color c = Color::Lerp(trail.startColor, trail.endColor, age);
    const std::uint8_t r = ColorByte(c.r), g = ColorByte(c.g), b = ColorByte(c.b), a = ColorByte(c.a);
    const float half = (trail.width + (trail.endWidth - trail.width) * age) / 2 * widthScale;
    const Vec2 left = p + normal * half, right = p - normal * half;
    out_->vertices.push_back({left.x, left.y, u, v, r, g, b, a});
    out_->vertices.push_back({right.x, right.y, u, v, r, g, b, a});
    if (emitted > 0) {
      // The previous point's left and right vertices are k and k + 1, this point's k + 2 and k +
      // 3; two triangles join them. The first point has nothing to join, so three points give 6
      // vertices and 12 indices.
      const std::uint32_t k = base + 2 * (emitted - 1);
      for (const std::uint32_t i2 : {k, k + 1, k + 3, k + 3, k + 2, k}) {
        out_->indices.push_back(i2);
      }
      // These triangles bypass the sink, so the command's count is raised by hand; otherwise they
      // would not be drawn.
      out_->commands.back().indexCount += 6;
    }
    ++emitted;
  }
}

void DrawListBuilder::AddParticles(const Item& item) {
  const auto& emitter = static_cast<const ParticleEmitter&>(*item.source);
  const AtlasRegion& region = sink_.Region(emitter.sprite);
  const Affine2 view = ViewOf(item);
  const float sizeScale = AxisScale(view).x;
  for (const Particle& p : emitter.Particles(item.toWorld)) {
    const float size = p.size * sizeScale;
    // Stretch acts on the particle's own x axis only: size 2 with stretch 3 gives a quad 6 by 2,
    // turned afterwards by the rotation.
    const Affine2 at = Affine2::FromTrs(view.Apply(p.position), p.rotation, {size * p.stretch, size});
    sink_.AddQuad(at, Centred({1, 1}), region.u0, region.v0, region.u1, region.v1, p.color);
  }
}

}  // namespace ink
