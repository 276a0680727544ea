#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/file_reader.hpp"
#include "platform/base/vec.hpp"
#include "platform/input/input.hpp"
#include "services/hint_ad.hpp"

// The headless driver's script: a text file, one command per line. A `#` outside a quoted text starts
// a comment that runs to the end of the line; blank lines are ignored. Arguments are separated by
// spaces or tabs. Any argument that names something (an object path, a tag, a key, a scene) may be
// written in double quotes to hold spaces; texts are always quoted, with \" and \\ as the only escapes.
//
// A run takes at most the driver's game time (a day unless the command line raises it): a frames or
// wait that would go past it stops the run at its line before running a frame.
//
//   frames N                      run N frames (N >= 0)
//   wait S                        run frames until S more seconds (>= 0) of frame time have passed
//   press X Y / move X Y          primary pointer down / moved, X Y in world units (main camera),
//                                 each from -10000 to 10000
//   release                       primary pointer up
//   press-px X Y / move-px X Y    the same in screen pixels, origin top-left, each from -1000000 to
//                                 1000000
//   click SELECTOR                press on one frame and release on the next at the centre of the UI
//                                 element SELECTOR selects
//   key escape / key space        a key press
//   background / foreground       the app goes to the background / returns; in the background
//                                 `frames` and `wait` run no frame (no game time, no frame count):
//                                 the game resumes on foreground exactly where it stood
//   ad ready KIND / ad fail KIND  the stand-in advert service: KIND's newest advert (position, angle,
//                                 spawnarea) finishes loading / fails to load now; it must be loading
//   ad watch / ad close           the advert break showing plays to its end (reward, then closed) /
//                                 is closed early (closed only); the events come with the next frame
//   pref set KEY INT              write the preference store directly
//   pref set KEY "TEXT"
//   pref clear
//   dump SELECTOR...              a dump record with the state of every selected object; a path, or
//                                 the PATH of PATH/*, or a name that names no object gives a record
//                                 saying so
//   screenshot FILE               a PNG of the current frame (drawn through an offscreen GL context,
//                                 made once for a script that has this command)
//
// Pointer commands (press, move, release, their -px forms and click) each reach the game on a frame
// of their own. Input is latched once a frame, so events fed between the same two frames would merge
// (a press, a move and a release on one frame place the ball at the move's end and never shoot);
// instead, a pointer command that follows another with no frame between (none ran since, not even
// across runs of one driver) runs one frame first, as though "frames 1" stood before it. Scripts
// that already put frames between their pointer commands run exactly as written.
//
// Object paths are full scene paths starting with "/" ("/Canvas/Menu/Play"). A SELECTOR is a path,
// PATH/* (the object's children; "/*" the scene's roots), tag:TAG (every active object with that tag)
// or name:NAME (every object named NAME, active or not, in scene order; "name:Side Menu" quoted whole
// for a name with spaces). dump and expect count take any number of objects; click and the other
// expects act on one, so their selector must select exactly one object: none or several stop the run
// with the line and the paths of the objects found.
//
// Assertions; a failed one stops the run and reports its line, what it expected and what it found:
//   expect scene NAME                        the active scene is NAME
//   expect pref KEY INT                      the store holds that integer at KEY
//   expect pref KEY "TEXT"                   ... that text
//   expect pref KEY absent                   ... nothing at KEY
//   expect active SELECTOR true|false        the object is (not) active in the hierarchy
//   expect exists SELECTOR                   SELECTOR selects one object (a path: active or not)
//   expect missing SELECTOR                  SELECTOR selects none
//   expect text SELECTOR "TEXT"              the object's Text component shows exactly TEXT
//   expect position SELECTOR X Y [TOL]       its world position is within TOL (default 0.01) of X Y
//                                            on each axis, world units
//   expect speed SELECTOR S [TOL]            its body's speed is within TOL (default 0.01) of S,
//                                            world units per second
//   expect count SELECTOR N                  SELECTOR selects exactly N objects
//   expect log "TEXT"                        a log line containing TEXT was written since the run began
//   expect sound NAME                        a sound named NAME was played since the run began
namespace ink {

// A script that does not parse: the message starts with "NAME:LINE: ".
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Which objects a command looks at.
struct ObjectSelector {
  enum class Kind { Path, Children, Tag, Name };
  Kind kind = Kind::Path;
  // The object path (for Children without the trailing "/*"; "" for the roots), the tag or the name.
  std::string value;

  // As written in a script.
  std::string Text() const;

  friend bool operator==(const ObjectSelector&, const ObjectSelector&) = default;
};

// One command of each kind; positions in world units unless `isPixels`.
namespace command {
struct Frames {
  int count = 0;
  friend bool operator==(const Frames&, const Frames&) = default;
};
struct Wait {
  double seconds = 0;
  friend bool operator==(const Wait&, const Wait&) = default;
};
struct PointerDown {
  Vec2 position;
  bool isPixels = false;
  friend bool operator==(const PointerDown&, const PointerDown&) = default;
};
struct PointerMove {
  Vec2 position;
  bool isPixels = false;
  friend bool operator==(const PointerMove&, const PointerMove&) = default;
};
struct PointerUp {
  friend bool operator==(const PointerUp&, const PointerUp&) = default;
};
struct Click {
  ObjectSelector selector;
  friend bool operator==(const Click&, const Click&) = default;
};
struct KeyPress {
  Key key = Key::Escape;
  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};
struct AppPause {
  bool isPaused = false;  // true: to the background
  friend bool operator==(const AppPause&, const AppPause&) = default;
};
struct PrefSet {
  std::string key;
  std::variant<int, std::string> value;
  friend bool operator==(const PrefSet&, const PrefSet&) = default;
};
struct Ad {
  enum class Op { Ready, Fail, Watch, Close };
  Op op = Op::Ready;
  HintAd kind = HintAd::Position;  // for Ready and Fail
  friend bool operator==(const Ad&, const Ad&) = default;
};
struct PrefClear {
  friend bool operator==(const PrefClear&, const PrefClear&) = default;
};
struct Dump {
  std::vector<ObjectSelector> selectors;
  friend bool operator==(const Dump&, const Dump&) = default;
};
struct Screenshot {
  std::string file;  // as written: relative to the working directory
  friend bool operator==(const Screenshot&, const Screenshot&) = default;
};

struct ExpectScene {
  std::string name;
  friend bool operator==(const ExpectScene&, const ExpectScene&) = default;
};
struct ExpectPref {
  std::string key;
  std::variant<std::monostate, int, std::string> value;  // monostate: absent
  friend bool operator==(const ExpectPref&, const ExpectPref&) = default;
};
struct ExpectActive {
  ObjectSelector selector;
  bool isActive = true;
  friend bool operator==(const ExpectActive&, const ExpectActive&) = default;
};
struct ExpectExists {
  ObjectSelector selector;
  bool exists = true;  // false: `expect missing`
  friend bool operator==(const ExpectExists&, const ExpectExists&) = default;
};
struct ExpectText {
  ObjectSelector selector;
  std::string text;
  friend bool operator==(const ExpectText&, const ExpectText&) = default;
};
struct ExpectPosition {
  ObjectSelector selector;
  Vec2 position;
  float tolerance = 0.01f;
  friend bool operator==(const ExpectPosition&, const ExpectPosition&) = default;
};
struct ExpectSpeed {
  ObjectSelector selector;
  float speed = 0;
  float tolerance = 0.01f;
  friend bool operator==(const ExpectSpeed&, const ExpectSpeed&) = default;
};
struct ExpectCount {
  ObjectSelector selector;
  int count = 0;
  friend bool operator==(const ExpectCount&, const ExpectCount&) = default;
};
struct ExpectLog {
  std::string text;
  friend bool operator==(const ExpectLog&, const ExpectLog&) = default;
};
struct ExpectSound {
  std::string name;
  friend bool operator==(const ExpectSound&, const ExpectSound&) = default;
};
}  // namespace command

using ScriptAction =
    std::variant<command::Frames, command::Wait, command::PointerDown, command::PointerMove,
                 command::PointerUp, command::Click, command::KeyPress, command::AppPause, command::Ad,
                 command::PrefSet, command::PrefClear, command::Dump, command::Screenshot,
                 command::ExpectScene, command::ExpectPref, command::ExpectActive, command::ExpectExists,
                 command::ExpectText, command::ExpectPosition, command::ExpectSpeed, command::ExpectCount,
                 command::ExpectLog, command::ExpectSound>;

struct ScriptCommand {
  int line = 0;       // 1-based line in the script text
  std::string label;  // the command as named in messages: "press", "expect text"
  ScriptAction action;
};

struct Script {
  std::string name;  // the file name messages start with
  std::vector<ScriptCommand> commands;

  // "NAME:LINE: " for messages about a command.
  std::string Where(const ScriptCommand& command) const;
};

// The most a script file may hold: far more than any script written by hand or by a tool.
inline constexpr std::uintmax_t kMaxScriptBytes = 16 * kMiB;

// The game time (in seconds) one run of a script may take unless the driver is told otherwise: a day.
inline constexpr double kDefaultMaxGameSeconds = 24 * 60 * 60;

// Parses a whole script; throws ScriptError at the first line that does not parse.
Script ParseScript(std::string_view text, std::string name);

}  // namespace ink
