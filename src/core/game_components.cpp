/*
 * Fills the registry with the game's component types. Each class describes itself in its static
 * Describe(), and this one function gathers the results, so the registry needs no knowledge of the
 * classes beforehand.
 */
#include "core/game_components.hpp"

#include "core/next_level_button.hpp"
#include "core/scene_fader.hpp"
#include "core/start_script.hpp"
#include "level/obstacle_manager.hpp"
#include "level/set_up_background_and_wall.hpp"
#include "level/set_up_environment.hpp"
#include "level/set_up_gray_background.hpp"
#include "level/set_up_spawn_area.hpp"
#include "platform/data/registry.hpp"
#include "play/goal.hpp"
#include "play/player_collision_handler.hpp"
#include "play/player_handler.hpp"
#include "play/shockwave_script.hpp"
#include "play/splat_generator.hpp"
#include "play/star.hpp"
#include "play/stars.hpp"
#include "services/audio_manager.hpp"

namespace ink {

// The list is written by hand: a new component class needs its header included above and its own
// Add line here.
void RegisterGameComponents(Registry& registry) {
  // Game state and flow.
  registry.Add(StartScript::Describe());
  registry.Add(SceneFader::Describe());
  // This description, for example, carries the type name, two fields and the handlers
  // GoToNextLevel and EnableButton.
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
  // Services.
  registry.Add(AudioManager::Describe());
}

}  // namespace ink
