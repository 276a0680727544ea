#include "platform/render/draw_list_builder.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/render/sprite_mask.hpp"
#include "platform/render/texture_atlas.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

namespace ink {

namespace {

std::uint8_t ToByte(float channel) {
  return static_cast<std::uint8_t>(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// How long the object's local x and y axes are in the world.
Vec2 AxisScale(const Affine2& m) {
  return {std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d)};
}

Rect Centred(Vec2 size) {
  return {size * -0.5f, size * 0.5f};
}

bool HasSlices(const AtlasRegion& region) {
  return region.sliceBorder != std::array<int, 4>{};
}

// Scales a pair of opposite borders down (keeping their ratio) so that they fit in `span`.
void FitBorders(float& low, float& high, float span) {
  const float sum = low + high;
  if (sum > span && sum > 0) {
    low *= span / sum;
    high *= span / sum;
  }
}

// Exact type tests: dynamic_cast would walk the hierarchy for every component of every object.
template <class T>
const T* As(const Component& component, const std::type_info& type) {
  return type == typeid(T) ? static_cast<const T*>(&component) : nullptr;
}

}  // namespace

DrawListBuilder::DrawListBuilder(TextureAtlas& atlas, GlyphCache& glyphs) : atlas_(atlas), text_(glyphs) {}

void DrawListBuilder::Build(Engine& engine, int targetPixelHeight, DrawList& out) {
  out.Clear();
  world_.clear();
  ui_.clear();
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
  pixelsPerWorldUnit_ = static_cast<float>(targetPixelHeight) / camera->VisibleHeight();
  engine_ = &engine;
  out_ = &out;

  for (const auto& root : engine.Roots()) {
    Collect(engine, *root, Affine2{}, 0, 1);
  }
  std::sort(world_.begin(), world_.end(), [](const Item& p, const Item& q) {
    if (p.sortingOrder != q.sortingOrder) {
      return p.sortingOrder < q.sortingOrder;
    }
    if (p.depth != q.depth) {
      return p.depth > q.depth;  // farther first
    }
    return p.sceneIndex < q.sceneIndex;
  });
  for (const Item& item : world_) {
    Emit(item);
  }
  for (const Item& item : ui_) {
    Emit(item);
  }
  if (!out.commands.empty() && out.commands.back().indexCount == 0) {
    out.commands.pop_back();
  }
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

  bool hasRect = false;
  for (const auto& component : object.Components()) {
    const Component& c = *component;
    const std::type_info& type = typeid(c);
    if (type == typeid(Rigidbody2D)) {
      // A body moved by physics is drawn between its last two step poses; its subtree follows.
      toWorld = engine.Get<PhysicsWorld>().InterpolatedLocalToWorld(object);
    } else if (type == typeid(RectTransform)) {
      hasRect = true;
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
      world_.push_back(item);
    } else if (const auto* mask = As<SpriteMask>(*component, type)) {
      masks_.push_back({mask, toWorld});
    } else if (const auto* trail = As<TrailRenderer>(*component, type)) {
      item.kind = ItemKind::Trail;
      item.sortingOrder = trail->sortingOrder;
      world_.push_back(item);
    } else if (const auto* emitter = As<ParticleEmitter>(*component, type)) {
      if (emitter->ParticleCount() == 0) {
        continue;
      }
      item.kind = ItemKind::Particles;
      item.sortingOrder = emitter->sortingOrder;
      world_.push_back(item);
    } else if (const auto* text = As<Text>(*component, type)) {
      if (text->GetText().empty() || text->color.a <= 0) {
        continue;
      }
      item.sortingOrder = text->sortingOrder;
      item.kind = hasRect ? ItemKind::UiText : ItemKind::WorldText;
      (hasRect ? ui_ : world_).push_back(item);
    } else if (const auto* image = As<Image>(*component, type)) {
      if (hasRect && image->GetColor().a > 0) {
        item.kind = ItemKind::UiImage;
        ui_.push_back(item);
      }
    }
  }
  for (std::size_t i = 0; i < object.ChildCount(); ++i) {
    Collect(engine, *object.Child(i), toWorld, z, zScale);
  }
}

void DrawListBuilder::Emit(const Item& item) {
  StencilMode mode = StencilMode::Off;
  if (item.mask != MaskInteraction::None) {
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
    case ItemKind::WorldText:
    case ItemKind::UiText:
      AddText(item);
      break;
    case ItemKind::UiImage:
      AddImage(item);
      break;
  }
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
  Begin(StencilMode::WriteMask);
  for (const std::uint32_t i : loadedMasks_) {
    const SpriteMask& mask = *masks_[i].mask;
    const AtlasRegion& region = Region(mask.sprite);
    AddQuad(masks_[i].toWorld, Centred(mask.size), region.u0, region.v0, region.u1, region.v1, Color{});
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

void DrawListBuilder::AddQuad(const Affine2& toWorld, const Rect& local, float u0, float v0, float u1,
                              float v1, Color color) {
  const auto base = static_cast<std::uint32_t>(out_->vertices.size());
  const std::uint8_t r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b), a = ToByte(color.a);
  const auto corner = [&](Vec2 p, float u, float v) {
    const Vec2 w = toWorld.Apply(p);
    out_->vertices.push_back({w.x, w.y, u, v, r, g, b, a});
  };
  corner({local.min.x, local.max.y}, u0, v0);
  corner(local.max, u1, v0);
  corner({local.max.x, local.min.y}, u1, v1);
  corner(local.min, u0, v1);
  for (const std::uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) {
    out_->indices.push_back(base + i);
  }
  out_->commands.back().indexCount += 6;
}

void DrawListBuilder::AddSliced(const Affine2& toWorld, const Rect& local, std::array<float, 4> border,
                                const AtlasRegion& region, Color color) {
  FitBorders(border[0], border[2], local.Size().x);
  FitBorders(border[1], border[3], local.Size().y);
  const float texel = 1.0f / static_cast<float>(atlas_.Size());
  const std::array<int, 4>& px = region.sliceBorder;  // left, bottom, right, top
  // Grid lines from left to right and from top to bottom, with their texture coordinates.
  const float xs[4] = {local.min.x, local.min.x + border[0], local.max.x - border[2], local.max.x};
  const float ys[4] = {local.max.y, local.max.y - border[3], local.min.y + border[1], local.min.y};
  const float us[4] = {region.u0, region.u0 + static_cast<float>(px[0]) * texel,
                       region.u1 - static_cast<float>(px[2]) * texel, region.u1};
  const float vs[4] = {region.v0, region.v0 + static_cast<float>(px[3]) * texel,
                       region.v1 - static_cast<float>(px[1]) * texel, region.v1};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      if (xs[col + 1] - xs[col] <= 0 || ys[row] - ys[row + 1] <= 0) {
        continue;
      }
      AddQuad(toWorld, {{xs[col], ys[row + 1]}, {xs[col + 1], ys[row]}}, us[col], vs[row], us[col + 1],
              vs[row + 1], color);
    }
  }
}

void DrawListBuilder::AddSprite(const Item& item) {
  const auto& sprite = static_cast<const SpriteRenderer&>(*item.source);
  const AtlasRegion& region = Region(sprite.sprite);
  const Rect local = Centred(sprite.size);
  if (sprite.drawMode == SpriteDrawMode::Sliced && HasSlices(region) && sprite.pixelsPerUnit > 0) {
    // Corners keep their size in the world: the border in world units over the axis' scale.
    const Vec2 axis = AxisScale(item.toWorld);
    const auto toLocal = [&](int pixels, float axisScale) {
      return axisScale > 0 ? static_cast<float>(pixels) / sprite.pixelsPerUnit / axisScale : 0.0f;
    };
    const std::array<int, 4>& b = region.sliceBorder;
    AddSliced(item.toWorld, local,
              {toLocal(b[0], axis.x), toLocal(b[1], axis.y), toLocal(b[2], axis.x), toLocal(b[3], axis.y)},
              region, sprite.color);
    return;
  }
  AddQuad(item.toWorld, local, region.u0, region.v0, region.u1, region.v1, sprite.color);
}

void DrawListBuilder::AddTrail(const Item& item) {
  const auto& trail = static_cast<const TrailRenderer&>(*item.source);
  const std::span<const TrailPoint> points = trail.Points();
  if (points.empty() || trail.time <= 0) {
    return;
  }
  const AtlasRegion& white = atlas_.White();
  const float u = (white.u0 + white.u1) / 2, v = (white.v0 + white.v1) / 2;
  const double now = engine_->Time();
  const Vec2 head{item.toWorld.tx, item.toWorld.ty};
  // Newest first: the object's drawn position, then the recorded points back to the oldest.
  const std::size_t count = points.size() + 1;
  const auto pointAt = [&](std::size_t i) { return i == 0 ? head : points[points.size() - i].position.xy(); };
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
    const std::uint8_t r = ToByte(c.r), g = ToByte(c.g), b = ToByte(c.b), a = ToByte(c.a);
    const float half = (trail.width + (trail.endWidth - trail.width) * age) / 2;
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
  const AtlasRegion& region = Region(emitter.sprite);
  for (const Particle& p : emitter.Particles(item.toWorld)) {
    const Affine2 at = Affine2::FromTrs(p.position, p.rotation, {p.size, p.size});
    AddQuad(at, Centred({1, 1}), region.u0, region.v0, region.u1, region.v1, p.color);
  }
}

void DrawListBuilder::AddText(const Item& item) {
  const auto& text = static_cast<const Text&>(*item.source);
  TextBlock block{text.GetText(), text.fontSize, text.alignment, std::nullopt};
  if (item.kind == ItemKind::UiText) {
    block.box = item.source->Object().Get<RectTransform>()->LocalRect();
  }
  const float pixelsPerUnit = AxisScale(item.toWorld).y * pixelsPerWorldUnit_;
  for (const PlacedGlyph& glyph : text_.Layout(block, pixelsPerUnit)) {
    AddQuad(item.toWorld, glyph.box, glyph.u0, glyph.v0, glyph.u1, glyph.v1, text.color);
  }
}

void DrawListBuilder::AddImage(const Item& item) {
  const auto& image = static_cast<const Image&>(*item.source);
  const Rect local = item.source->Object().Get<RectTransform>()->LocalRect();
  const AtlasRegion& region = image.Sprite().empty() ? atlas_.White() : Region(image.Sprite());
  if (HasSlices(region)) {
    // UI art is drawn at one art pixel per UI unit: its corners keep that size.
    const std::array<int, 4>& b = region.sliceBorder;
    AddSliced(item.toWorld, local,
              {static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]),
               static_cast<float>(b[3])},
              region, image.GetColor());
    return;
  }
  AddQuad(item.toWorld, local, region.u0, region.v0, region.u1, region.v1, image.GetColor());
}

const AtlasRegion& DrawListBuilder::Region(const std::string& name) {
  if (const AtlasRegion* region = atlas_.Find(name)) {
    return *region;
  }
  if (!reportedMissing_.contains(name)) {
    reportedMissing_.insert(name);
    engine_->GetLog().Warning("Sprite \"" + name + "\" is not in the art; drawn as a white rectangle");
  }
  return atlas_.White();
}

}  // namespace ink
