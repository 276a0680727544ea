/*
 * Turns the program's arguments into a CommandLineOptions, or throws a UsageError with a message
 * ready to print. ParseCommandLine walks the arguments once from left to right, filling in one
 * options object; the small parsers above it turn a value's text into a number or size and check
 * its range. Rules that tie two options together are checked after the walk, so the order of the
 * options does not matter to them. A repeated option overwrites its earlier value. Nothing here
 * opens a file: paths are stored as given.
 */
#include "app/command_line.hpp"

#include <charconv>
#include <cmath>

namespace ink {

namespace {

constexpr int kMaxScreenPixels = 16384;
constexpr int kMaxFps = 1000;

// Succeeds only when the entire text is one number: from_chars stops at the first character it
// cannot use, so "60fps" leaves ptr short of end and fails. It also refuses empty text, leading
// spaces, a leading plus sign and numbers that do not fit T.
template <class T>
bool ParseWhole(std::string_view text, T& value) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// `option` names the option in the message.
ScreenSize ParseSize(std::string_view option, std::string_view text) {
  const std::size_t x = text.find('x');
  ScreenSize screen;
  // "1080x1920" splits at index 4 into 1080 and 1920. The split is at the first x, so in
  // "1080x1920x2" the height text is "1920x2", which is not a whole number and fails.
  if (x == std::string_view::npos || !ParseWhole(text.substr(0, x), screen.width) ||
      !ParseWhole(text.substr(x + 1), screen.height) || screen.width < 1 || screen.height < 1 ||
      screen.width > kMaxScreenPixels || screen.height > kMaxScreenPixels) {
    throw UsageError(std::string(option) + ": expected WIDTHxHEIGHT in pixels, each 1 to " +
                     std::to_string(kMaxScreenPixels) + " (e.g. 1080x1920), got \"" + std::string(text) +
                     "\"");
  }
  return screen;
}

int ParseFps(std::string_view text) {
  int fps = 0;
  if (!ParseWhole(text, fps) || fps < 1 || fps > kMaxFps) {
    throw UsageError("--fps: expected frames per second from 1 to " + std::to_string(kMaxFps) + ", got \"" +
                     std::string(text) + "\"");
  }
  return fps;
}

std::uint64_t ParseSeed(std::string_view text) {
  std::uint64_t seed = 0;
  // The unsigned type sets the range: a minus sign does not parse, and a number past the maximum
  // overflows and fails.
  if (!ParseWhole(text, seed)) {
    throw UsageError("--seed: expected a whole number from 0 to 18446744073709551615, got \"" +
                     std::string(text) + "\"");
  }
  return seed;
}

double ParseMaxGameTime(std::string_view text) {
  double seconds = 0;
  // from_chars reads "inf" and "nan" as valid doubles, hence the finite check.
  if (!ParseWhole(text, seconds) || !std::isfinite(seconds) || seconds <= 0) {
    throw UsageError("--max-game-time: expected a number of seconds above 0, got \"" + std::string(text) +
                     "\"");
  }
  return seconds;
}

}  // namespace

CommandLineOptions ParseCommandLine(std::span<const std::string_view> args) {
  CommandLineOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") {
      // Returns at once, so later arguments are not read and the checks at the end are skipped; a
      // bad argument before this one has already thrown.
      options.wantsHelp = true;
      return options;
    }
    if (arg == "--version") {
      options.wantsVersion = true;
      return options;
    }
    if (arg == "--headless") {
      options.isHeadless = true;
      continue;
    }
    if (arg == "--render") {
      options.isDrawingEveryFrame = true;
      continue;
    }
    if (arg == "--no-adverts") {
      options.session.ads.isFailingLoads = true;
      continue;
    }
    if (!arg.starts_with("--")) {
      throw UsageError("unexpected argument \"" + std::string(arg) + "\"");
    }

    // Options with a value.
    std::string_view value;
    // Only the first equals sign splits, so --store=a=b gives the value "a=b".
    const std::size_t equals = arg.find('=');
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
      // A flag written with a value, such as --headless=1, did not match the plain comparisons
      // above and ends up here.
      if (arg == "--headless" || arg == "--render" || arg == "--no-adverts" || arg == "--help" ||
          arg == "--version") {
        throw UsageError(std::string(arg) + " takes no value");
      }
    } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
      // Takes the next argument and steps past it. One that starts with two dashes is left as the
      // next option, so such a value must be written with an equals sign; the single dash in
      // "--trace -" is accepted.
      value = args[++i];
    }
    // Called inside each branch rather than once here, so that an unknown option is reported as
    // unknown even with no value. An empty value, as in --script=, counts as missing.
    const auto needValue = [&] {
      if (value.empty()) {
        throw UsageError(std::string(arg) + " needs a value");
      }
    };
    if (arg == "--script") {
      needValue();
      options.script = std::filesystem::path(value);
    } else if (arg == "--trace") {
      needValue();
      options.trace = std::string(value);
    } else if (arg == "--screen") {
      needValue();
      options.session.screen = ParseSize("--screen", value);
    } else if (arg == "--window") {
      needValue();
      options.window = ParseSize("--window", value);
    } else if (arg == "--fps") {
      needValue();
      options.session.fps = ParseFps(value);
    } else if (arg == "--store") {
      needValue();
      options.session.storePath = std::filesystem::path(value);
    } else if (arg == "--data") {
      needValue();
      options.session.dataDir = std::filesystem::path(value);
      options.isDataDirGiven = true;
    } else if (arg == "--scene") {
      needValue();
      options.session.firstScene = std::string(value);
    } else if (arg == "--scene-file") {
      needValue();
      options.session.sceneFile = std::filesystem::path(value);
    } else if (arg == "--max-game-time") {
      needValue();
      options.maxGameSeconds = ParseMaxGameTime(value);
    } else if (arg == "--seed") {
      needValue();
      options.session.seed = ParseSeed(value);
    } else {
      throw UsageError("unknown option " + std::string(arg));
    }
  }
  if (options.isHeadless && !options.script) {
    throw UsageError("--headless needs --script FILE");
  }
  if (!options.isHeadless && options.script) {
    throw UsageError("--script needs --headless");
  }
  if (!options.isHeadless && options.isDrawingEveryFrame) {
    throw UsageError("--render needs --headless (the window always draws)");
  }
  if (!options.isHeadless && options.maxGameSeconds) {
    throw UsageError("--max-game-time needs --headless");
  }
  if (options.isHeadless && options.window) {
    throw UsageError("--window has no effect with --headless");
  }
  return options;
}

// One fixed text: the limits and defaults in it are not taken from the code, so a new option or a
// changed default has to be edited here too.
std::string UsageText() {
  return "Usage: inkbounce [--window WxH] [options]          play in a window\n"
         "       inkbounce --headless --script FILE [options]   run a script with no window\n"
         "\n"
         "  --window WxH        the window's size (default: the phone screen scaled to fit the display);\n"
         "                      F11 switches full screen, Escape is the phone's back key\n"
         "  --headless          run with no window, driven by the script\n"
         "  --script FILE       the script to run (see the driver's documentation for its commands)\n"
         "  --trace FILE|-      write the trace (JSON Lines) to FILE, or to standard output\n"
         "  --render            headless: draw every frame offscreen, as the window would\n"
         "  --screen WxH        the virtual phone screen in pixels (default 1080x1920)\n"
         "  --fps N             headless: frames per second; every frame runs 1/N seconds (default 60)\n"
         "  --max-game-time S   headless: the most game time in seconds the script may take; a frames\n"
         "                      or wait that would go past it fails (default 86400, a day)\n"
         "  --store FILE        the saved-progress database (default: the user's data folder in a\n"
         "                      window, kept in memory headless)\n"
         "  --data DIR          the game data folder (default: share/inkbounce beside the installed\n"
         "                      program's bin/, else the data/ of the source tree it was built from)\n"
         "  --scene NAME        the first scene (default Boot)\n"
         "  --scene-file FILE   start in a scene file instead (e.g. data/samples/masks.json)\n"
         "  --seed N            the seed of the game's random numbers (default 1)\n"
         "  --no-adverts        no rewarded advert ever loads: the hints cannot be bought\n"
         "  --help              this text\n"
         "  --version           the game's version\n"
         "\n"
         "Exit codes: 0 ok, 1 a failed expectation or a run error, 2 a usage or script error.\n";
}

}  // namespace ink
