#pragma once

#include <functional>

#include "platform/anim/animator.hpp"
#include "platform/base/color.hpp"
#include "platform/data/registry.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/component.hpp"

namespace ink {

class ObstacleManager;
class PlayerHandler;
class SceneFader;
class SetUpEnvironment;
class Stars;

// The level's goal, the object named "Goal": a circular trigger area that the ball must enter once
// every star of the level is lit. It follows the stars every frame (open while none is unlit, its
// idle particles white while closed and in the ball's colour while open), and the ball's entry while
// it is open wins the level:
//   t = 0    the progress is stored (on the level's first win: "LevelReached", the coins and the
//            cleared hint keys), the ball stops and may shoot no more, the obstacles turn dynamic and
//            are pulled in with the ball; "LoadingShockwave";
//   t = 2    "Shockwave": a strong push outward for 0.1 s, vibration, the coin reward shown, the
//            obstacles stopped and exploding;
//   t = 2.9  a weak push outward until the scene changes;
//   t = 4.1  the fade to the next level (after the last level, to the finale) begins.
// Forces on the obstacles are continuous forces (mass * world units / s^2) scaled by the frame time.
//
// What the level must give: the goal's children 0-3 (suck-in particles, expanding ring particles,
// idle particles, the shockwave object; each emitter on its child's own object), a sprite renderer
// and a trigger CircleCollider2D on the goal itself, and the references below. A tutorial level also
// needs the objects "TutorialAnimation", "MenuTutorialText" and "TutorialHand".
class Goal : public Component {
 public:
  // ---- Set at creation (so that a colour applied before the goal's first frame reaches them): the
  // goal's children 0-3 ----
  ObjectRef suckInParticles;  // stream into the goal while it charges
  ObjectRef expandingCircle;  // expanding ring effect; only its colours are set here
  ObjectRef goalParticles;    // idle particles: white while closed, the ball's colour while open
  ObjectRef soundShockwave;   // switched on when the shockwave goes off

  // The win's phases, in order; each begins where the one before ends.
  enum class WinPhase {
    None,        // no win yet
    DrawingIn,   // from the entry, 2 s: the ball and the obstacles are drawn in
    StrongPush,  // from the shockwave, 0.1 s: a strong push outward
    Pause,       // 0.8 s without force
    WeakPush,    // a weak push outward, until the scene changes
  };

  // ---- Kept by the component ----
  WinPhase winPhase = WinPhase::None;
  bool wonBigCoins = false;
  bool wonLevelForFirstTime = false;
  Color playerColor{0, 0, 0, 0};  // the ball colour last applied by SetGoalColor
  bool goalIsActive = false;      // open: no star is unlit

  // ---- Set by the level ----
  Ref<SetUpEnvironment> obstaclesList;  // its list holds every obstacle of the level
  Ref<PlayerHandler> player;            // the ball
  Ref<SceneFader> sceneFader;
  Ref<Stars> stars;
  ObjectRef goalCoins;                         // shown when the ordinary reward is paid
  ObjectRef goalCoinsBig;                      // shown when the big reward is paid
  Ref<SpriteRenderer> explosion1, explosion2;  // tinted in the ball's colour
  Ref<Animator> acivateGoalAnimator;           // plays "ActivateGoalEffect" when the goal opens
  float gravityStrength = 0.2f;                // the pull and push on the obstacles
  bool tutorialLevel = false;

  // The ball's colour was applied (by the colour shop): explosions, particles and the goal follow it.
  void SetGoalColor(Color color);
  // Opens or closes the goal to follow the stars.
  void ActivateGoalParticles();

  Routine ChangeColorAfterTime();
  Routine LoadingExplosion();
  Routine SendShockWave();
  Routine Restart();

  static ComponentType Describe();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerEnter(const TriggerEvent& event) override;

 private:
  // Tints the goal pale green when it sits on the spawn area.
  void SetGoalSpriteToGreenIfOnSpawnArea();
  // Stores the progress of the win: the first win of a level raises "LevelReached", clears the hints
  // and (but on the tutorial) pays the coins.
  void StoreProgress(int level);
  void ResetHints();
  void ApplyForces();
  // Every obstacle of the level's list (each with its ObstacleManager), in list order.
  void ForEachObstacle(const std::function<void(ObstacleManager&)>& act) const;
  // The level on the screen, or -1 outside a level scene.
  int Level() const;
};

}  // namespace ink
