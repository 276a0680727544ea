#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace ink {

// The program: reads the command line (the arguments after the program name) and runs what it asks
// for. Help, the version, usage errors and the driver's messages go to `err` (help and version to
// `out`); the trace goes to `out` when asked for with "--trace -". Returns the exit code: 0 ok, 1 a
// failed expectation or a run error (or no display for the window), 2 a usage or script error.
//
// Without --data it finds the game data with FindDataDir (app/data_dir.hpp), beside the program or
// in its build tree. Without --headless it plays in a desktop window until the window is closed.
int RunHost(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace ink
