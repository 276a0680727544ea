#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/game_session.hpp"

namespace ink {

// A command line that cannot be run; the message says which option is wrong and why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CommandLineOptions {
  bool wantsHelp = false;
  bool wantsVersion = false;
  bool isHeadless = false;
  bool isDrawingEveryFrame = false;             // --render: headless frames are drawn offscreen
  std::optional<std::filesystem::path> script;  // given exactly when isHeadless
  std::optional<std::string> trace;             // a file, or "-" for standard output
  std::optional<ScreenSize> window;             // the desktop window's size in screen coordinates
  bool isDataDirGiven = false;                  // --data named session.dataDir; else the host finds it
  std::optional<double> maxGameSeconds;         // --max-game-time: the game time the script may take
  SessionOptions session;                       // session.trace is left null
};

// Reads the arguments after the program name. `--help` and `--version` end the reading; every option
// that takes a value accepts "--option VALUE" and "--option=VALUE". Throws UsageError.
CommandLineOptions ParseCommandLine(std::span<const std::string_view> args);

// The --help text.
std::string UsageText();

}  // namespace ink
