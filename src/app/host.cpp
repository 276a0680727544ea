/*
 * Turns the program's arguments into one run and its exit code. Help and version answer before the
 * game data is looked for, so they work without it. After that the run goes to the desktop window
 * or, when headless, through a script read whole into a HeadlessDriver, whose trace goes to a file
 * or the output stream.
 */
#include "app/host.hpp"

#include <cstdlib>
#include <fstream>

#include "app/command_line.hpp"
#include "app/data_dir.hpp"
#include "app/desktop_host.hpp"
#include "app/headless_driver.hpp"

namespace ink {

namespace {

constexpr int kUsageExit = 2;

int UsageFailure(std::ostream& err, std::string_view message) {
  err << "inkbounce: " << message << "\nTry 'inkbounce --help'.\n";
  return kUsageExit;
}

}  // namespace

int RunHost(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  CommandLineOptions options;
  try {
    options = ParseCommandLine(args);
  } catch (const UsageError& e) {
    return UsageFailure(err, e.what());
  }
  if (options.wantsHelp) {
    out << UsageText();
    return 0;
  }
  if (options.wantsVersion) {
    out << "inkbounce " << INK_VERSION << "\n";
    return 0;
  }
  if (!options.isDataDirGiven) {
    try {
      options.session.dataDir = FindDataDir(ProgramDir());
    } catch (const DataDirError& e) {
      err << "inkbounce: " << e.what() << "\n";
      return 1;
    }
  }
  if (!options.isHeadless) {
    return RunDesktop(options, err);
  }

  std::string scriptText;
  try {
    scriptText = ReadWholeFile(*options.script, kMaxScriptBytes);
  } catch (const FileReadError& e) {
    return UsageFailure(err, "cannot read the script " + options.script->string() +
                                 (e.IsTooLarge() ? std::string(": it ") + e.what() : ""));
  }
  // Declared ahead of the driver's block because the driver writes to it until it is destroyed.
  std::ofstream traceFile;
  std::ostream* traceOut = nullptr;
  if (options.trace == "-") {
    traceOut = &out;
  } else if (options.trace) {
    traceFile.open(*options.trace, std::ios::binary | std::ios::trunc);
    if (!traceFile) {
      return UsageFailure(err, "cannot write the trace to " + *options.trace);
    }
    traceOut = &traceFile;
  }

  // A headless run makes no sound; a caller may still choose an OpenAL backend (such as one that
  // records to a file) through the environment.
  setenv("ALSOFT_DRIVERS", "null", 0);
  // Kept outside the block so that the result outlives the driver.
  RunResult result;
  {
    HeadlessDriver driver(options.session, traceOut);
    if (options.isDrawingEveryFrame) {
      driver.DrawEveryFrame();
    }
    driver.SetMaxGameTime(options.maxGameSeconds.value_or(kDefaultMaxGameSeconds));
    result = driver.Run(scriptText, options.script->string());
  }  // the session ends here, and its last records are written
  if (!result.ok) {
    err << "inkbounce: " << result.message << "\n";
  }
  // Checked once the driver is gone, so that a failed write of the last records shows here too. A
  // failed run keeps its own code (a script error stays 2), while a good run whose trace is
  // incomplete returns 1.
  if (traceOut != nullptr && !traceOut->flush()) {
    err << "inkbounce: the trace could not be written completely\n";
    return result.ok ? 1 : result.exitCode;
  }
  return result.exitCode;
}

}  // namespace ink
