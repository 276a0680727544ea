/*
 * Fills a Registry with the descriptions of the component types, split into an engine list and a
 * game list. Each line calls a class's static Describe, which returns a description, and hands it
 * to the registry the caller owns; nothing is kept here. The split lets a caller take the engine's
 * types alone, as the scene fuzzer does. The component headers are needed in this source file,
 * while the header of these functions merely forward-declares Registry, so callers do not depend
 * on them.
 */
#include "app/component_types.hpp"

#include "app/ad_break_screen.hpp"
#include "core/next_level_button.hpp"
#include "core/scene_fader.hpp"
#include "core/start_script.hpp"
#include "finale/game_over_handler.hpp"
#include "finale/game_over_player.hpp"
#include "hud/hint_screen.hpp"
#include "hud/show_level_texts.hpp"
#include "hud/side_menu.hpp"
#include "level/obstacle_manager.hpp"
#include "level/set_up_background_and_wall.hpp"
#include "level/set_up_environment.hpp"
#include "level/set_up_gray_background.hpp"
#include "level/set_up_spawn_area.hpp"
#include "menu/colour_shop.hpp"
#include "menu/currency.hpp"
#include "menu/display_player.hpp"
#include "menu/level_select.hpp"
#include "menu/menu_handler.hpp"
#include "menu/trail_shop.hpp"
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
#include "platform/ui/camera_view.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/grid_layout.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/overlay_order.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"
#include "play/goal.hpp"
#include "play/player_collision_handler.hpp"
#include "play/player_handler.hpp"
#include "play/shockwave_script.hpp"
#include "play/splat_generator.hpp"
#include "play/star.hpp"
#include "play/stars.hpp"
#include "services/ad_manager.hpp"
#include "services/audio_manager.hpp"

namespace ink {

// The scene fuzzer calls this on an empty registry before it builds the DataLibrary that takes the
// registry. A registry filled by this function alone holds none of the game's types, so it suits
// only data that names engine components.
void RegisterPlatformComponents(Registry& registry) {
  // One line per type, grouped by subsystem.
  registry.Add(Camera::Describe());
  registry.Add(Rigidbody2D::Describe());
  // Each collider shape is a component type of its own, with its own description.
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
  registry.Add(ToggleGroup::Describe());
  registry.Add(Toggle::Describe());
  registry.Add(ScrollView::Describe());
  registry.Add(Scrollbar::Describe());
  registry.Add(GridLayout::Describe());
  registry.Add(CameraView::Describe());
  registry.Add(OverlayOrder::Describe());
}

// Adds only the game's types and does not call RegisterPlatformComponents, so a caller that wants
// both must call both. A new component needs its header included above and a line here: writing
// Describe alone registers nothing, since it only builds and returns a description.
void RegisterGameComponents(Registry& registry) {
  // Game state and flow.
  registry.Add(StartScript::Describe());
  registry.Add(SceneFader::Describe());
  registry.Add(NextLevelButton::Describe());
  // Ball play.
  registry.Add(PlayerHandler::Describe());
  registry.Add(PlayerCollisionHandler::Describe());
  registry.Add(SplatGenerator::Describe());
  registry.Add(SetUpBackgroundAndWall::Describe());
  registry.Add(ObstacleManager::Describe());
  registry.Add(Star::Describe());
  registry.Add(Stars::Describe());
  registry.Add(SetUpSpawnArea::Describe());
  registry.Add(SetUpEnvironment::Describe());
  registry.Add(SetUpGrayBackground::Describe());
  registry.Add(Goal::Describe());
  registry.Add(ShockwaveScript::Describe());
  // In-level interface.
  registry.Add(SideMenu::Describe());
  registry.Add(HintScreen::Describe());
  registry.Add(ShowLevelTexts::Describe());
  // Menu and customisation.
  registry.Add(MenuHandler::Describe());
  registry.Add(LevelSelect::Describe());
  registry.Add(Currency::Describe());
  registry.Add(DisplayPlayer::Describe());
  registry.Add(PlayerColorsHandler::Describe());
  registry.Add(PlayerTrailsHandler::Describe());
  // Services.
  registry.Add(AudioManager::Describe());
  registry.Add(AdManager::Describe());
  // The names come from the class's Describe, not from this list: here it gives the type name
  // "AdBreakScreen", the field "countdown" and the handler "Close".
  registry.Add(AdBreakScreen::Describe());
  // The finale.
  registry.Add(GameOverHandler::Describe());
  registry.Add(GameOverPlayer::Describe());
}

}  // namespace ink
