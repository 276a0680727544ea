/*
 * Checks the command line parser from both sides through two tables. Good argument lists go
 * through Parse and each hands the resulting options to its own check; bad ones must throw
 * UsageError with exactly the expected text. The rows share no state, so their order does not
 * matter and a new one can go anywhere. The ranges are probed at or just past their ends, and the
 * rules that tie options together, such as --script with --headless, are covered by the rejected
 * rows.
 */
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ink {
namespace {

// Takes a vector so that a table row or a braced list can be passed as it is. The views point at
// string literals, which last for the whole program.
CommandLineOptions Parse(std::vector<std::string_view> args) {
  return ParseCommandLine(args);
}

// One accepted command line and the expectations on its result. The check is a function, not a set
// of expected values, so a row looks only at the fields its arguments concern.
struct GoodArgs {
  std::vector<std::string_view> args;
  std::function<void(const CommandLineOptions&)> check;
};

// Besides plain values, the rows fix some parsing rules. A repeated option takes its last value,
// so --fps 1 followed by --fps 1000 gives 1000, both ends of the range being valid. After --help
// an unknown option is no longer an error.
TEST(CommandLine, ReadsOptions) {
  const GoodArgs cases[] = {
      {{},
       [](const CommandLineOptions& o) {
         // With no arguments every field checked here must hold its default; the optional ones
         // stay unset rather than holding an empty value.
         EXPECT_FALSE(o.isHeadless);
         EXPECT_FALSE(o.script);
         EXPECT_FALSE(o.trace);
         EXPECT_EQ(o.session.screen.width, 1080);
         EXPECT_EQ(o.session.screen.height, 1920);
         EXPECT_EQ(o.session.fps, 60);
         EXPECT_FALSE(o.session.storePath);
         // The expected folder is a macro set by the build, so this default holds for the build
         // tree the test was compiled in.
         EXPECT_EQ(o.session.dataDir, std::filesystem::path(INK_SOURCE_DATA_DIR));
         EXPECT_EQ(o.session.firstScene, "Boot");
         EXPECT_FALSE(o.session.sceneFile);
         EXPECT_EQ(o.session.seed, 1u);
         EXPECT_FALSE(o.window);
         EXPECT_FALSE(o.isDrawingEveryFrame);
         EXPECT_FALSE(o.maxGameSeconds);
       }},
      {{"--headless", "--script", "s", "--max-game-time", "1e6"},
       [](const CommandLineOptions& o) { EXPECT_EQ(o.maxGameSeconds, 1e6); }},
      {{"--window", "540x960", "--screen=720x1280"},
       [](const CommandLineOptions& o) {
         EXPECT_FALSE(o.isHeadless);
         EXPECT_EQ(o.window->width, 540);
         EXPECT_EQ(o.window->height, 960);
         // This row mixes the two spellings, a value as the next argument and a value after an
         // equals sign, and both must be read.
         EXPECT_EQ(o.session.screen.width, 720);
       }},
      {{"--headless", "--render", "--script", "s", "--scene-file", "data/samples/masks.json"},
       [](const CommandLineOptions& o) {
         EXPECT_TRUE(o.isDrawingEveryFrame);
         EXPECT_EQ(*o.session.sceneFile, "data/samples/masks.json");
       }},
      {{"--headless", "--script", "a.script", "--trace", "-"},
       [](const CommandLineOptions& o) {
         EXPECT_TRUE(o.isHeadless);
         EXPECT_EQ(*o.script, "a.script");
         // A lone dash is a value, although it starts like an option, and is kept as written.
         EXPECT_EQ(*o.trace, "-");
       }},
      {{"--script=a.script", "--headless", "--trace=out.jsonl"},
       [](const CommandLineOptions& o) {
         // The same options in the other order and spelling: --script comes before the --headless
         // it depends on, so that dependency cannot hang on the order.
         EXPECT_EQ(*o.script, "a.script");
         EXPECT_EQ(*o.trace, "out.jsonl");
       }},
      {{"--no-adverts"}, [](const CommandLineOptions& o) { EXPECT_TRUE(o.session.ads.isFailingLoads); }},
      {{}, [](const CommandLineOptions& o) { EXPECT_FALSE(o.session.ads.isFailingLoads); }},
      {{"--screen", "720x1280", "--fps", "30", "--seed", "18446744073709551615"},
       [](const CommandLineOptions& o) {
         EXPECT_EQ(o.session.screen.width, 720);
         EXPECT_EQ(o.session.screen.height, 1280);
         EXPECT_EQ(o.session.fps, 30);
         // The largest unsigned 64-bit number, 2^64 - 1, must survive exactly; one more is refused
         // in the test below.
         EXPECT_EQ(o.session.seed, 18446744073709551615u);
       }},
      {{"--store", "/tmp/p.db", "--data", "/tmp/d", "--scene", "Level 3"},
       [](const CommandLineOptions& o) {
         EXPECT_EQ(*o.session.storePath, "/tmp/p.db");
         EXPECT_EQ(o.session.dataDir, "/tmp/d");
         EXPECT_EQ(o.session.firstScene, "Level 3");
       }},
      {{"--fps", "1", "--fps", "1000"}, [](const CommandLineOptions& o) { EXPECT_EQ(o.session.fps, 1000); }},
      {{"--help", "--no-such-option"}, [](const CommandLineOptions& o) { EXPECT_TRUE(o.wantsHelp); }},
      {{"-h"}, [](const CommandLineOptions& o) { EXPECT_TRUE(o.wantsHelp); }},
      {{"--version"}, [](const CommandLineOptions& o) { EXPECT_TRUE(o.wantsVersion); }},
  };
  for (const GoodArgs& c : cases) {
    // The views are copied into strings for printing, so that a failed check names the arguments
    // of its row.
    SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
    c.check(Parse(c.args));
  }
}

// Some rows pin down less obvious refusals. In "--headless --script --trace -" the word after
// --script is an option, so it is not taken as the script's name. "--trace=" counts as having no
// value, "--bogus=1" is reported without its value, and "inf" is refused as a number of seconds.
TEST(CommandLine, RejectsBadOptionsWithAClearMessage) {
  const std::pair<std::vector<std::string_view>, std::string> cases[] = {
      {{"--headless"}, "--headless needs --script FILE"},
      {{"--script", "a.script"}, "--script needs --headless"},
      {{"--headless", "--script"}, "--script needs a value"},
      {{"--headless", "--script", "--trace", "-"}, "--script needs a value"},
      {{"--trace="}, "--trace needs a value"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--bogus=1"}, "unknown option --bogus"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--render=1"}, "--render takes no value"},
      {{"--render"}, "--render needs --headless (the window always draws)"},
      {{"--headless", "--script", "s", "--window", "540x960"}, "--window has no effect with --headless"},
      {{"--window", "wide"},
       "--window: expected WIDTHxHEIGHT in pixels, each 1 to 16384 (e.g. 1080x1920), got \"wide\""},
      {{"script.txt"}, "unexpected argument \"script.txt\""},
      {{"--screen", "1080"},
       "--screen: expected WIDTHxHEIGHT in pixels, each 1 to 16384 (e.g. 1080x1920), got \"1080\""},
      {{"--screen", "0x1920"},
       "--screen: expected WIDTHxHEIGHT in pixels, each 1 to 16384 (e.g. 1080x1920), got \"0x1920\""},
      {{"--screen", "1080x1920x3"},
       "--screen: expected WIDTHxHEIGHT in pixels, each 1 to 16384 (e.g. 1080x1920), got \"1080x1920x3\""},
      {{"--fps", "0"}, "--fps: expected frames per second from 1 to 1000, got \"0\""},
      {{"--fps", "60.5"}, "--fps: expected frames per second from 1 to 1000, got \"60.5\""},
      {{"--max-game-time", "60"}, "--max-game-time needs --headless"},
      {{"--headless", "--script", "s", "--max-game-time", "0"},
       "--max-game-time: expected a number of seconds above 0, got \"0\""},
      {{"--headless", "--script", "s", "--max-game-time", "inf"},
       "--max-game-time: expected a number of seconds above 0, got \"inf\""},
      {{"--headless", "--script", "s", "--max-game-time", "a day"},
       "--max-game-time: expected a number of seconds above 0, got \"a day\""},
      {{"--seed", "-1"}, "--seed: expected a whole number from 0 to 18446744073709551615, got \"-1\""},
      {{"--seed", "18446744073709551616"},
       "--seed: expected a whole number from 0 to 18446744073709551615, got \"18446744073709551616\""},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(message);
    try {
      Parse(args);
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the remaining rows still run.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& e) {
      // The whole text is compared, so rewording a message in the parser means changing its row
      // here too.
      EXPECT_EQ(e.what(), message);
    }
  }
}

}  // namespace
}  // namespace ink
