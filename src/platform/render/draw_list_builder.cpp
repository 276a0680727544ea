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
  return type == typeid(T) ? static_cast<const T*>(&component) : nullptr;
}

template <class ItemT>
bool WorldOrderOf(const ItemT& p, const ItemT& q) {
  if (p.sortingOrder != q.sortingOrder) {
    return p.sortingOrder < q.sortingOrder;
  }
  if (p.depth != q.depth) {
    return p.depth > q.depth;  // farther first
  }
  return p.sceneIndex < q.sceneIndex;
}

bool IsDrawnByTheBuilder(const std::type_info& type) {
  return type == typeid(SpriteRenderer) || type == typeid(SpriteMask) || type == typeid(TrailRenderer) ||
         type == typeid(ParticleEmitter);
}

}  // namespace

DrawListBuilder::DrawListBuilder(TextureAtlas& atlas, GlyphCache& glyphs,
                                 std::span<const DrawerBinding> drawers)
    : sink_(atlas, glyphs), drawers_(drawers.begin(), drawers.end()) {
  if (drawers_.size() > kMaxDrawers) {
    throw std::logic_error("more component drawers than the draw list builder can index");
  }
  for (std::size_t i = 0; i < drawers_.size(); ++i) {
    const DrawerBinding& binding = drawers_[i];
    if (binding.type == nullptr || binding.drawer == nullptr) {
      throw std::logic_error("a component drawer binding without a type or a drawer");
    }
    if (IsDrawnByTheBuilder(*binding.type)) {
      throw std::logic_error(std::string("a drawer bound to a type the builder draws: ") +
                             binding.type->name());
    }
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
  sink_.StartList(out, engine.GetLog(), static_cast<float>(targetPixelHeight) / camera->VisibleHeight());
  engine_ = &engine;
  out_ = &out;

  for (const auto& root : engine.Roots()) {
    Collect(engine, *root, Affine2{}, 0, 1);
  }
  std::sort(world_.begin(), world_.end(), WorldOrderOf<Item>);
  // Scene indices are unique, so the plain sort keeps scene order within an order (and, unlike a
  // stable sort, needs no buffer).
  std::sort(overlay_.begin(), overlay_.end(), [](const Item& p, const Item& q) {
    return p.sortingOrder != q.sortingOrder ? p.sortingOrder < q.sortingOrder : p.sceneIndex < q.sceneIndex;
  });
  for (const Item& item : world_) {
    Emit(item);
  }
  for (const Item& item : overlay_) {
    Emit(item);
  }
  if (!out.commands.empty() && out.commands.back().indexCount == 0) {
    out.commands.pop_back();
  }
  sink_.EndList();
  engine_ = nullptr;
  out_ = nullptr;
}

void DrawListBuilder::Collect(Engine& engine, const SceneObject& object, const Affine2& parentToWorld,
                              float parentZ, float parentZScale) {
  if (!object.IsActiveInHierarchy() || object.IsPendingDestroy()) {
    return;
  }
  const Vec3 local = object.LocalPosition();
  const Vec3 scale = object.LocalScale();
  Affine2 toWorld = parentToWorld * Affine2::FromTrs(local.xy(), object.LocalRotation(), scale.xy());
  const float z = parentZ + parentZScale * local.z;
  const float zScale = parentZScale * scale.z;

  for (const auto& component : object.Components()) {
    const Component& c = *component;
    if (typeid(c) == typeid(Rigidbody2D)) {
      // A body moved by physics is drawn between its last two step poses; its subtree follows.
      toWorld = engine.Get<PhysicsWorld>().InterpolatedLocalToWorld(object);
    }
  }
  for (const auto& component : object.Components()) {
    if (!component->IsEnabled()) {
      continue;
    }
    const Component& c = *component;
    const std::type_info& type = typeid(c);
    Item item{.depth = z, .sceneIndex = sceneIndex_++, .source = component.get(), .toWorld = toWorld};
    if (const auto* sprite = As<SpriteRenderer>(*component, type)) {
      if (sprite->color.a <= 0) {
        continue;
      }
      item.kind = ItemKind::Sprite;
      item.mask = sprite->maskInteraction;
      item.sortingOrder = sprite->sortingOrder;
      worldOut_->push_back(item);
    } else if (const auto* mask = As<SpriteMask>(*component, type)) {
      masks_.push_back({mask, toWorld});
    } else if (const auto* trail = As<TrailRenderer>(*component, type)) {
      item.kind = ItemKind::Trail;
      item.sortingOrder = trail->sortingOrder;
      worldOut_->push_back(item);
    } else if (const auto* emitter = As<ParticleEmitter>(*component, type)) {
      if (emitter->ParticleCount() == 0) {
        continue;
      }
      item.kind = ItemKind::Particles;
      item.sortingOrder = emitter->sortingOrder;
      worldOut_->push_back(item);
    } else if (const std::size_t drawer = DrawerFor(type); drawer < drawers_.size()) {
      const std::optional<DrawPlace> place = drawers_[drawer].drawer->Place(c);
      if (!place) {
        continue;
      }
      item.kind = ItemKind::Drawn;
      item.drawer = static_cast<std::uint8_t>(drawer);
      item.sortingOrder = place->sortingOrder;
      if (place->layer == DrawPlace::Layer::Overlay) {
        if (place->clip != nullptr) {
          if (clips_.empty() || clips_.back().key != place->clip) {
            clips_.push_back({place->clip, place->clipToWorld, place->clipRect});
          }
          item.clip = static_cast<std::uint16_t>(clips_.size());
        }
        if (place->viewSubject != nullptr && worldOut_ == &world_) {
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

void DrawListBuilder::CollectView(Engine& engine, const DrawPlace& place, Item& carrier) {
  views_.push_back(place.viewToTarget);
  carrier.view = static_cast<std::uint16_t>(views_.size());
  carrier.viewBegin = static_cast<std::uint32_t>(viewItems_.size());
  const SceneObject& subject = *place.viewSubject;
  const SceneObject* parent = subject.Parent();
  worldOut_ = &viewItems_;
  Collect(engine, subject, parent != nullptr ? parent->LocalToWorld() : Affine2{},
          parent != nullptr ? parent->Position().z : 0, 1);
  worldOut_ = &world_;
  carrier.viewEnd = static_cast<std::uint32_t>(viewItems_.size());
  for (std::uint32_t i = carrier.viewBegin; i < carrier.viewEnd; ++i) {
    viewItems_[i].view = carrier.view;
  }
  std::sort(viewItems_.begin() + carrier.viewBegin, viewItems_.begin() + carrier.viewEnd, WorldOrderOf<Item>);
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
  sink_.AddQuad(clip.toWorld, clip.rect, white.u0, white.v0, white.u1, white.v1, Color{});
}

Affine2 DrawListBuilder::ViewOf(const Item& item) const {
  return item.view != 0 ? views_[item.view - 1] : Affine2{};
}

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
  loadedClip_ = 0;
  Begin(StencilMode::WriteMask);
  for (const std::uint32_t i : loadedMasks_) {
    const SpriteMask& mask = *masks_[i].mask;
    const AtlasRegion& region = sink_.Region(mask.sprite);
    sink_.AddQuad(masks_[i].toWorld, Centred(mask.size), region.u0, region.v0, region.u1, region.v1, Color{});
  }
  return true;
}

void DrawListBuilder::Begin(StencilMode mode) {
  std::vector<DrawCommand>& commands = out_->commands;
  const std::uint8_t value = mode == StencilMode::Off ? 0 : stencilValue_;
  if (!commands.empty() && commands.back().kind == DrawCommand::Kind::Triangles) {
    DrawCommand& last = commands.back();
    if (last.indexCount == 0) {
      last.stencil = mode;  // nothing drawn in it yet: reuse it
      last.stencilValue = value;
    }
    if (last.stencil == mode && last.stencilValue == value) {
      return;
    }
  }
  commands.push_back(
      {DrawCommand::Kind::Triangles, mode, value, static_cast<std::uint32_t>(out_->indices.size()), 0});
}

void DrawListBuilder::AddSprite(const Item& item) {
  const auto& sprite = static_cast<const SpriteRenderer&>(*item.source);
  const AtlasRegion& region = sink_.Region(sprite.sprite);
  const Rect local = Centred(sprite.size);
  const Affine2 toWorld = ViewOf(item) * item.toWorld;
  if (sprite.drawMode == SpriteDrawMode::Sliced && region.IsSliced() && sprite.pixelsPerUnit > 0) {
    // Corners keep their size in the world: the border in world units over the axis' scale.
    const Vec2 axis = AxisScale(toWorld);
    const auto toLocal = [&](int pixels, float axisScale) {
      return axisScale > 0 ? static_cast<float>(pixels) / sprite.pixelsPerUnit / axisScale : 0.0f;
    };
    const std::array<int, 4>& b = region.sliceBorder;
    sink_.AddSliced(
        toWorld, local,
        {toLocal(b[0], axis.x), toLocal(b[1], axis.y), toLocal(b[2], axis.x), toLocal(b[3], axis.y)}, region,
        sprite.color);
    return;
  }
  sink_.AddQuad(toWorld, local, region.u0, region.v0, region.u1, region.v1, sprite.color);
}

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
      const std::uint32_t k = base + 2 * (emitted - 1);
      for (const std::uint32_t i2 : {k, k + 1, k + 3, k + 3, k + 2, k}) {
        out_->indices.push_back(i2);
      }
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
    const Affine2 at = Affine2::FromTrs(view.Apply(p.position), p.rotation, {size * p.stretch, size});
    sink_.AddQuad(at, Centred({1, 1}), region.u0, region.v0, region.u1, region.v1, p.color);
  }
}

}  // namespace ink
