/*
 * Calls the host's command line entry point in process and checks the exit code, the standard
 * output and the error text it gives back. The flow is the same throughout: Script writes a script
 * into the fixture's data folder, Run puts that folder in front of the arguments and calls
 * RunHost, and the test compares the Outcome. Runs within one test share the folder, so a file
 * left by one run can be read by the next. Most failures are checked in tables of arguments and
 * expected error text.
 */
#include "app/host.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/tiny_game_data.hpp"

namespace ink {
namespace {

using driver_test::TinyGameData;

class HostTest : public ::testing::Test {
 protected:
  struct Outcome {
    int exitCode;
    std::string out;
    std::string err;
  };

  // Runs the program on the tiny data folder with `args` after "--data DIR".
  Outcome Run(std::vector<std::string> args) {
    const std::string data = data_.Path().string();
    // The folder goes in front, so a test's own options follow it.
    args.insert(args.begin(), {"--data", data});
    // The views point into the strings of `args`, so they are made only after the insert, which
    // can move those strings, and `args` must stay unchanged until RunHost returns.
    const std::vector<std::string_view> views(args.begin(), args.end());
    std::ostringstream out, err;
    const int exitCode = RunHost(views, out, err);
    return {exitCode, out.str(), err.str()};
  }
  std::string Script(const std::string& name, const std::string& text) {
    return data_.Write(name, text).string();
  }

  // GoogleTest builds a new fixture for each test, so the three scenes are written again before
  // each test body starts.
  TinyGameData data_;
};

TEST_F(HostTest, HelpAndVersion) {
  const Outcome help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  // Only the start is compared, so the list of options can change without breaking the test.
  EXPECT_TRUE(help.out.starts_with("Usage: inkbounce")) << help.out;
  const Outcome version = Run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string("inkbounce ") + INK_VERSION + "\n");
}

// 0 means the script passed. 1 means the run itself failed: an expectation did not hold or the
// scene would not load. 2 means the run was asked for wrongly: a bad option, script line, file or
// scene name.
TEST_F(HostTest, ExitCodesTellUsageScriptAndRunFailuresApart) {
  const std::string ok = Script("ok.script", "frames 2\nexpect scene Boot\n");
  const std::string failing = Script("failing.script", "frames 2\nexpect scene Level\n");
  const std::string bad = Script("bad.script", "frames 2\nfly\n");
  // The last two rows differ on purpose: "Nowhere" matches no scene and gives 2, while "0" is
  // found as levels/0.json but names the component type NoSuchType, so loading it gives 1. Passing
  // the data folder itself as a script or trace file tests a path that exists but is a directory.
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // the start of the error output
  } cases[] = {
      {{"--headless", "--script", ok}, 0, ""},
      {{"--headless", "--script", failing},
       1,
       "inkbounce: " + failing + ":2: expect scene: expected \"Level\", found \"Boot\"\n"},
      {{"--headless", "--script", bad}, 2, "inkbounce: " + bad + ":2: unknown command \"fly\"\n"},
      {{"--bogus"}, 2, "inkbounce: unknown option --bogus\nTry 'inkbounce --help'.\n"},
      {{"--headless", "--script", "/no/such.script"},
       2,
       "inkbounce: cannot read the script /no/such.script\n"},
      {{"--headless", "--script", data_.Path().string()}, 2, "inkbounce: cannot read the script "},
      {{"--headless", "--script", ok, "--trace", data_.Path().string()},
       2,
       "inkbounce: cannot write the trace to "},
      {{"--headless", "--script", ok, "--scene", "Nowhere"}, 2, "inkbounce: there is no scene \"Nowhere\""},
      {{"--headless", "--script", ok, "--scene", "0"}, 1, "inkbounce: the game data could not be loaded: "},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run(c.args);
    SCOPED_TRACE(outcome.err);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_TRUE(outcome.err.starts_with(c.err));
    // Each string starts with the empty string, so the check above proves nothing for the passing
    // row; here both outputs must really be empty.
    if (c.exitCode == 0) {
      EXPECT_EQ(outcome.err, "");
      EXPECT_EQ(outcome.out, "");  // no trace asked for
    }
  }
}

TEST_F(HostTest, AFileWithoutEndOrOverItsCapFailsAtOnce) {
  // A regular file says its size: one a byte over the cap is sparse, and made in no time.
  const auto overCap = [&](const std::string& name) {
    const std::filesystem::path path = data_.Write(name, "");
    // 16 * 1024 * 1024 is 16777216 bytes, so this is the smallest size over the cap.
    std::filesystem::resize_file(path, 16 * 1024 * 1024 + 1);
    return path.string();
  };
  const std::string ok = Script("ok.script", "frames 2\n");
  const std::string bigScript = overCap("big.script");
  const std::string bigScene = overCap("big.json");
  // Takes the place of the empty finale from the fixture. The path is not needed, as the row below
  // asks for the scene by name.
  overCap("scenes/GameOverScene.json");
  // /dev/zero never ends, so a reader that waited for the end of the file would hang here.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--headless", "--script", "/dev/zero"},
       "inkbounce: cannot read the script /dev/zero: it is larger than the 16 MiB cap\n"},
      {{"--headless", "--script", bigScript},
       "inkbounce: cannot read the script " + bigScript + ": it is larger than the 16 MiB cap\n"},
      {{"--headless", "--script", ok, "--scene-file", "/dev/zero"},
       "inkbounce: cannot read the scene file /dev/zero: it is larger than the 16 MiB cap\n"},
      {{"--headless", "--script", ok, "--scene-file", bigScene},
       "inkbounce: cannot read the scene file " + bigScene + ": it is larger than the 16 MiB cap\n"},
      {{"--headless", "--script", ok, "--scene", "GameOverScene"},
       "GameOverScene.json: is larger than the 16 MiB cap"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run(c.args);
    SCOPED_TRACE(outcome.err);
    EXPECT_NE(outcome.exitCode, 0);
    if (c.err.starts_with("inkbounce: ")) {
      EXPECT_TRUE(outcome.err.starts_with(c.err));
    } else {
      // The expected text begins at the file name, and the message has other text before it.
      EXPECT_NE(outcome.err.find(c.err), std::string::npos);
    }
  }
}

TEST_F(HostTest, AScriptStopsAtTheLineThatWouldRunPastItsGameTime) {
  const std::string forever = Script("forever.script", "frames 2\nwait 1e12\n");
  const std::string frames = Script("frames.script", "wait 50\nframes 2147483647\n");
  const std::string hour = Script("hour.script", "wait 3599\nwait 1.5\n");
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  } cases[] = {
      {{"--headless", "--script", forever},
       1,
       "inkbounce: " + forever +
           ":2: wait: would take the script past 86400 s of game time, the most a run may take "
           "(--max-game-time raises it)\n"},
      {{"--headless", "--script", frames, "--max-game-time", "1e6"},
       1,
       "inkbounce: " + frames + ":2: frames: would take the script past 1e+06 s of game time"},
      {{"--headless", "--script", hour, "--max-game-time", "3600", "--fps", "1"},
       1,
       "inkbounce: " + hour + ":2: wait: would take the script past 3600 s"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Run(c.args);
    SCOPED_TRACE(outcome.err);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_TRUE(outcome.err.starts_with(c.err));
  }
  // Up to the cap the script runs.
  EXPECT_EQ(Run({"--headless", "--script", hour, "--max-game-time", "3601", "--fps", "1"}).exitCode, 0);
}

TEST_F(HostTest, WritesTheTraceToAFileOrStandardOutput) {
  const std::string script = Script("s.script", "frames 3\ndump /Ball\n");
  const std::string traceFile = (data_.Path() / "trace.jsonl").string();
  // At 30 frames per second the three frames end at 3 / 30 = 0.1 s, the time looked for in the
  // dump record.
  const Outcome toFile = Run({"--headless", "--script", script, "--trace", traceFile, "--fps", "30"});
  ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
  std::stringstream written;
  // If the file could not be opened, nothing is copied and the checks below fail on an empty text.
  written << std::ifstream(traceFile).rdbuf();
  EXPECT_TRUE(written.str().starts_with("{\"t\":0.0,\"frame\":0,\"event\":\"scene\",\"name\":\"Boot\"}\n"))
      << written.str();
  EXPECT_NE(written.str().find("{\"t\":0.1,\"frame\":3,\"event\":\"dump\""), std::string::npos)
      << written.str();

  const Outcome toStdout = Run({"--headless", "--script", script, "--trace", "-", "--fps", "30"});
  ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
  // Equal text from two separate runs also shows that a run repeats exactly and that nothing but
  // the trace goes to standard output.
  EXPECT_EQ(toStdout.out, written.str());
}

TEST_F(HostTest, StoreFileKeepsPrefsBetweenRuns) {
  const std::string store = (data_.Path() / "progress.db").string();
  const std::string write = Script("write.script", "pref set LevelReached 4\n");
  const std::string read = Script("read.script", "expect pref LevelReached 4\n");
  // The value must have reached the file by the time this run returns, as the next run shares
  // nothing else with it.
  EXPECT_EQ(Run({"--headless", "--script", write, "--store", store}).exitCode, 0);
  const Outcome again = Run({"--headless", "--script", read, "--store", store});
  EXPECT_EQ(again.exitCode, 0) << again.err;
  // Without the file the store is in memory and starts empty.
  EXPECT_EQ(Run({"--headless", "--script", read}).exitCode, 1);
}

TEST_F(HostTest, WithoutADisplayTheWindowRunSaysHowToRunHeadless) {
  // SDL's offscreen driver (the tests' display) shows nothing: the window run must not pretend.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  const Outcome outcome = Run({"--window", "270x480"});
  // The arguments are valid, so this is 1, a failed run, and not 2.
  EXPECT_EQ(outcome.exitCode, 1) << outcome.err;
  EXPECT_NE(outcome.err.find("no display to open a window on"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("inkbounce --headless --script FILE"), std::string::npos) << outcome.err;
  EXPECT_EQ(outcome.out, "");
}

}  // namespace
}  // namespace ink
