#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/base/rect.hpp"
#include "platform/render/draw_list.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/text_layout.hpp"
#include "platform/scene/scene_object.hpp"

namespace ink {

class Component;
class Engine;
class SpriteMask;
class TextureAtlas;

// Builds a frame's DrawList from a scene, on the CPU alone (no GL call), into buffers it keeps.
//
// What is drawn, in this order:
//  1. the world: sprites, trails, particle emitters and world-space texts (Text without a
//     RectTransform), sorted by sorting order, then depth (world z, farther first), then scene order;
//  2. the UI: Images and Texts on RectTransforms, in scene order, over the whole world.
// Objects moved by physics are drawn at their interpolated poses, and so is everything under them.
// Components are recognised by their exact type (a subclass of SpriteRenderer is not drawn). Sliced
// sprites keep their art's corners at `pixelsPerUnit`; a UI Image whose art has slice borders is
// sliced too, at one art pixel per UI unit.
//
// Sprite masks. The masks that act on a sprite depend only on its sorting order, so the sorted world
// falls into runs of sprites that share one set of masks. When a sprite with a mask interaction needs
// a different set than the one loaded last, the list loads it: it draws that set's masks into the
// stencil (no colour), writing a value of the set's own where their art is opaque. VisibleInside
// sprites then draw where the stencil holds that value, VisibleOutside ones where it does not, and
// sprites without an interaction ignore the stencil. Since every load writes a fresh value, what
// earlier sets covered counts as uncovered without clearing anything; the stencil is cleared only
// when its 255 values run out. A set is loaded once per run whatever the number of masks in it, and
// runs with the same set (floor splats at several orders outside the same obstacle masks) share one
// load. With no mask acting, VisibleInside sprites are not drawn and VisibleOutside ones draw plainly.
//
// Batching: consecutive triangles with the same stencil mode form one command, since every picture
// is in the one atlas. A new command starts only where the stencil mode changes or masks load.
class DrawListBuilder {
 public:
  DrawListBuilder(TextureAtlas& atlas, GlyphCache& glyphs);

  // Fills `out` with the engine's scene seen by its main camera, for a target `targetPixelHeight`
  // pixels high (it decides the size text is rasterised at). Without a main camera the list only
  // clears to black. Art names the atlas lacks draw as white rectangles, with one warning per name
  // in the engine's log.
  void Build(Engine& engine, int targetPixelHeight, DrawList& out);

 private:
  enum class ItemKind : std::uint8_t { Sprite, Trail, Particles, WorldText, UiImage, UiText };

  struct Item {
    ItemKind kind = ItemKind::Sprite;
    MaskInteraction mask = MaskInteraction::None;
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

  // Walks one object and its subtree; `toWorld` is the parent's drawn transform.
  void Collect(Engine& engine, const SceneObject& object, const Affine2& parentToWorld, float parentZ,
               float parentZScale);
  void Emit(const Item& item);
  // Loads the masks acting on `sortingOrder` into the stencil unless it holds that set already.
  // False when no mask acts on it.
  bool LoadMasks(int sortingOrder);
  // Switches the current command to `mode` (with the loaded set's value), starting a new one when
  // either changes.
  void Begin(StencilMode mode);
  void AddQuad(const Affine2& toWorld, const Rect& local, float u0, float v0, float u1, float v1,
               Color color);
  // A picture stretched over `local` keeping corners of `border` local units (left, bottom, right,
  // top) at their size.
  void AddSliced(const Affine2& toWorld, const Rect& local, std::array<float, 4> border,
                 const AtlasRegion& region, Color color);
  void AddSprite(const Item& item);
  void AddTrail(const Item& item);
  void AddParticles(const Item& item);
  void AddText(const Item& item);
  void AddImage(const Item& item);
  const AtlasRegion& Region(const std::string& name);

  TextureAtlas& atlas_;
  TextLayout text_;
  Engine* engine_ = nullptr;      // during Build
  DrawList* out_ = nullptr;       // during Build
  float pixelsPerWorldUnit_ = 1;  // during Build
  std::uint32_t sceneIndex_ = 0;

  std::vector<Item> world_;
  std::vector<Item> ui_;
  std::vector<Mask> masks_;
  std::vector<std::uint32_t> loadedMasks_;  // indices into masks_ of the set in the stencil
  std::vector<std::uint32_t> wantedMasks_;  // scratch
  bool hasLoadedMasks_ = false;
  int loadedOrder_ = 0;
  std::uint8_t stencilValue_ = 0;  // the value of the set loaded last; 0 before any
  std::unordered_set<std::string> reportedMissing_;
};

}  // namespace ink
