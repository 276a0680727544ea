/*
 * Hands the registry one description per component type, each built by that type's static
 * Describe(), when the function is called rather than during static initialisation.
 */
#include "platform/platform_components.hpp"

#include "platform/anim/animator.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/data/registry.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/render/sprite_mask.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

namespace ink {

// The list is written out by hand: a new component type needs its header included above and its
// own line here, or this function leaves it out.
void RegisterPlatformComponents(Registry& registry) {
  // One line per type, grouped by subsystem.
  registry.Add(Camera::Describe());
  registry.Add(Rigidbody2D::Describe());
  // The three collider shapes are separate types, each with its own entry; Collider2D itself gets
  // none.
  registry.Add(CircleCollider2D::Describe());
  registry.Add(BoxCollider2D::Describe());
  registry.Add(PolygonCollider2D::Describe());
  registry.Add(SpriteRenderer::Describe());
  registry.Add(SpriteMask::Describe());
  registry.Add(TrailRenderer::Describe());
  registry.Add(ParticleEmitter::Describe());
  registry.Add(Animator::Describe());
  registry.Add(AudioSource::Describe());
  registry.Add(Canvas::Describe());
  registry.Add(RectTransform::Describe());
  registry.Add(Image::Describe());
  registry.Add(Text::Describe());
  registry.Add(Button::Describe());
}

}  // namespace ink
