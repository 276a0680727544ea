#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "core/scene_fader.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/text.hpp"

namespace ink {

// The finale's conversation ("GameOverScene"): on a gray screen, lines are typed one character at a
// time into ten text boxes, then the finale ball (GameOverPlayer) is pushed across the screen; its
// explosion leads back to the last level. The first visit plays the long script; every later one a
// short script that counts the visits in "CompletedGame", counted as the scene starts (before any
// line shows), so leaving at once still counts. Escape (the back key) and the house button leave for
// the level named by "LevelReached" at any time.
//
// Times are seconds of game time from the scene's start. The first script starts its ten lines at
// 1.5, 3.5, 7.5, 15.5, 25.5, 35.5, 47.5, 51.5, 61.5 and 73.5 and pushes at 77.5; the second starts
// its lines at 1.5, 3.5, 7.5, 15.5 and 29.5 (the last in the seventh box) and pushes at 33.5.
class GameOverHandler : public Component {
 public:
  // ---- Set by the scene: the ten boxes, the ball (a Rigidbody2D and a GameOverPlayer), the fader ----
  Ref<Text> dialog1, dialog2, dialog3, dialog4, dialog5, dialog6, dialog7, dialog8, dialog9, dialog10;
  ObjectRef player;
  Ref<SceneFader> sceneFader;

  // ---- Filled in before the first frame: the lines of the script chosen ----
  std::string text1, text2, text3, text4, text5, text6, text7, text8, text9, text10;

  // The exclamations of the repeat visits, by visit: the second visit gets the first, the tenth and
  // every later one the last.
  static constexpr std::array<std::string_view, 9> wowWords = {"Wow!",
                                                               "Woaaaow!",
                                                               "Whaaat?!",
                                                               "Siiiick!",
                                                               "Wickeeed!",
                                                               "What the hell!?",
                                                               "Stop doing that!!",
                                                               "That's it, I am out of here...",
                                                               "\"No one is home...\""};

  // One row of a script: `line` typed into `box` at `secondsPerCharacter`, then `waitSeconds` from
  // the start of that typing to the next row. After the last row comes the push.
  struct ScriptRow {
    std::string GameOverHandler::*line;
    Ref<Text> GameOverHandler::*box;
    double secondsPerCharacter;
    double waitSeconds;
  };

  // Fades to the level named by "LevelReached" (absent reads 0). Escape and the house button.
  void EscapeFromGameOverScreen();
  // Types `line` into `box`: empties it, then appends one character (one 16-bit text unit; a
  // character outside the basic plane counts as two) every `secondsPerCharacter`, the first at once;
  // ends after the wait that follows the last. The k-th character is due k - 1 delays after the
  // start, whatever the frame rate: frames that fall behind catch up. Allocates nothing once the box
  // has room for the line (the script makes that room before the first frame).
  Routine AnimateText(std::string_view line, Ref<Text> box, double secondsPerCharacter);
  // The two scripts.
  Routine StartConversation();
  Routine SecondConversation();

  static ComponentType Describe();

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  Routine RunConversation(std::span<const ScriptRow> rows);
  // The ball: a force of (120, 0) for one physics step, then its sprite is shown.
  void PushPlayer();
};

}  // namespace ink
