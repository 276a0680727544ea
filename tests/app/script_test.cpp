/*
 * Checks how script text becomes commands, without running any of them. Two tables feed
 * ParseScript one line per row: good lines are compared with the command and label they should
 * give, bad lines with the exact text of the ScriptError they should throw. Two plain tests then
 * cover what single lines cannot show: line numbers across skipped lines, and texts with no
 * command at all. A change to the script language or to the wording of an error needs its rows
 * changed here too.
 */
#include "app/script.hpp"

#include <gtest/gtest.h>

namespace ink {
namespace {

using namespace command;

struct GoodLine {
  // The raw text, with any stray blanks, tabs, carriage return or trailing comment that the parser
  // must drop.
  std::string line;
  // Compared with ==, so all the values of the command count, including defaults such as the
  // tolerance of 0.01 that a row leaves out of its line.
  ScriptAction action;
  // The words that name the command: one for "press", two for "pref set". It tells apart lines
  // that share a type, such as "press" and "press-px", which both give a PointerDown.
  std::string label;
};

class ScriptGoodLines : public ::testing::TestWithParam<GoodLine> {};

TEST_P(ScriptGoodLines, ParseToTheirCommand) {
  const GoodLine& c = GetParam();
  const Script script = ParseScript(c.line, "t.script");
  // Stops the test here if the count is wrong, since the checks below index the first command.
  ASSERT_EQ(script.commands.size(), 1u);
  // The rows have no line break at their end, so this also covers a last line that is not closed
  // by one.
  EXPECT_EQ(script.commands[0].line, 1);
  EXPECT_EQ(script.commands[0].label, c.label);
  EXPECT_TRUE(script.commands[0].action == c.action) << c.line;
}

using Kind = ObjectSelector::Kind;

ObjectSelector AtPath(std::string path) {
  return {Kind::Path, std::move(path)};
}
// Takes the name without its "name:" prefix. Only the first colon splits, so "name:a:b" looks for
// the name "a:b".
ObjectSelector ByName(std::string name) {
  return {Kind::Name, std::move(name)};
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptGoodLines,
    ::testing::Values(
        GoodLine{"frames 10", Frames{10}, "frames"}, GoodLine{"frames 0", Frames{0}, "frames"},
        GoodLine{"wait 0.5", Wait{0.5}, "wait"}, GoodLine{"wait 2", Wait{2}, "wait"},
        GoodLine{"  press -1.5 2e1   # aim", PointerDown{{-1.5f, 20}, false}, "press"},
        GoodLine{"move 0 .25", PointerMove{{0, 0.25f}, false}, "move"},
        GoodLine{"move -10000 1e4", PointerMove{{-10000, 10000}, false}, "move"},
        GoodLine{"move-px 1000000 -1e6", PointerMove{{1e6f, -1e6f}, true}, "move-px"},
        GoodLine{"\trelease\t", PointerUp{}, "release"},
        GoodLine{"press-px 540 960", PointerDown{{540, 960}, true}, "press-px"},
        GoodLine{"move-px 1 2\r", PointerMove{{1, 2}, true}, "move-px"},
        GoodLine{"click /Canvas/Play", Click{AtPath("/Canvas/Play")}, "click"},
        GoodLine{"click \"/Canvas/Side Menu\"", Click{AtPath("/Canvas/Side Menu")}, "click"},
        GoodLine{"key escape", KeyPress{Key::Escape}, "key"},
        GoodLine{"key space", KeyPress{Key::Space}, "key"},
        GoodLine{"background", AppPause{true}, "background"},
        GoodLine{"foreground", AppPause{false}, "foreground"},
        GoodLine{"pref set LevelReached 3", PrefSet{"LevelReached", 3}, "pref set"},
        GoodLine{"pref set Name \"say \\\"hi\\\" \\\\o/\"", PrefSet{"Name", std::string("say \"hi\" \\o/")},
                 "pref set"},
        GoodLine{"pref set Name \"#not a comment\"#a comment", PrefSet{"Name", std::string("#not a comment")},
                 "pref set"},
        GoodLine{"pref set N \"\"", PrefSet{"N", std::string()}, "pref set"},
        GoodLine{"pref clear", PrefClear{}, "pref clear"},
        GoodLine{"screenshot shots/level.png", Screenshot{"shots/level.png"}, "screenshot"},
        GoodLine{"screenshot \"my shots/a.png\"", Screenshot{"my shots/a.png"}, "screenshot"},
        GoodLine{
            "dump /A /A/* tag:Star /*",
            Dump{{{Kind::Path, "/A"}, {Kind::Children, "/A"}, {Kind::Tag, "Star"}, {Kind::Children, ""}}},
            "dump"},
        GoodLine{"expect scene Boot", ExpectScene{"Boot"}, "expect scene"},
        GoodLine{"expect pref Coins 25", ExpectPref{"Coins", 25}, "expect pref"},
        GoodLine{"expect pref Name \"absent\"", ExpectPref{"Name", std::string("absent")}, "expect pref"},
        GoodLine{"expect pref Name absent", ExpectPref{"Name", std::monostate{}}, "expect pref"},
        GoodLine{"expect active /Ball false", ExpectActive{AtPath("/Ball"), false}, "expect active"},
        GoodLine{"expect exists /Ball", ExpectExists{AtPath("/Ball"), true}, "expect exists"},
        GoodLine{"expect missing /Ball", ExpectExists{AtPath("/Ball"), false}, "expect missing"},
        GoodLine{"expect text /Canvas/Title \"Level 1\"", ExpectText{AtPath("/Canvas/Title"), "Level 1"},
                 "expect text"},
        GoodLine{"expect position /Ball 1 -2", ExpectPosition{AtPath("/Ball"), {1, -2}, 0.01f},
                 "expect position"},
        GoodLine{"expect position /Ball 1 -2 0.5", ExpectPosition{AtPath("/Ball"), {1, -2}, 0.5f},
                 "expect position"},
        GoodLine{"expect speed /Ball 4", ExpectSpeed{AtPath("/Ball"), 4, 0.01f}, "expect speed"},
        GoodLine{"expect count tag:Star 3", ExpectCount{{Kind::Tag, "Star"}, 3}, "expect count"},
        GoodLine{"expect count /Stars/* 0", ExpectCount{{Kind::Children, "/Stars"}, 0}, "expect count"},
        // Selectors of one object.
        GoodLine{"click name:Play", Click{ByName("Play")}, "click"},
        GoodLine{"click tag:Menu", Click{{Kind::Tag, "Menu"}}, "click"},
        GoodLine{"click /Canvas/*", Click{{Kind::Children, "/Canvas"}}, "click"},
        GoodLine{"expect active \"name:Side Menu\" true", ExpectActive{ByName("Side Menu"), true},
                 "expect active"},
        GoodLine{"expect exists name:Ball", ExpectExists{ByName("Ball"), true}, "expect exists"},
        GoodLine{"expect missing tag:Star", ExpectExists{{Kind::Tag, "Star"}, false}, "expect missing"},
        GoodLine{"expect text name:Title \"1\"", ExpectText{ByName("Title"), "1"}, "expect text"},
        GoodLine{"expect position name:a:b 1 -2", ExpectPosition{ByName("a:b"), {1, -2}, 0.01f},
                 "expect position"},
        GoodLine{"expect speed name:Ball 4 1", ExpectSpeed{ByName("Ball"), 4, 1}, "expect speed"},
        GoodLine{"expect count name:Star 2", ExpectCount{ByName("Star"), 2}, "expect count"},
        GoodLine{"dump name:Star /A", Dump{{ByName("Star"), AtPath("/A")}}, "dump"},
        GoodLine{"expect log \"not in the build\"", ExpectLog{"not in the build"}, "expect log"},
        GoodLine{"expect sound splat", ExpectSound{"splat"}, "expect sound"}));

struct BadLine {
  std::string line;
  // The message without its "script.txt:3: " start, which the test adds.
  std::string error;
};

class ScriptBadLines : public ::testing::TestWithParam<BadLine> {};

// A good line stands before and after the bad one, so one bad line must be enough to reject the
// whole script.
TEST_P(ScriptBadLines, FailWithLineAndMessage) {
  const BadLine& c = GetParam();
  // The bad line is the third: the message must name it, not the first.
  const std::string text = "frames 1\n# comment\n" + c.line + "\nframes 2\n";
  try {
    ParseScript(text, "script.txt");
    // Reached only if nothing was thrown. FAIL records the failure and returns from the test.
    FAIL() << "parsed: " << c.line;
  } catch (const ScriptError& e) {
    // The whole message is compared, not just its start. The right side is a std::string, so the
    // texts are compared and not their addresses.
    EXPECT_EQ(e.what(), "script.txt:3: " + c.error);
  }
}

// Numbers are checked in two steps. "1e39" does not fit a float, whose largest value is about
// 3.4e38, so it counts as no number at all, like inf and nan; "2e36" does fit and fails the range
// check instead. Likewise 3000000000 is past the largest 32-bit int, 2147483647, and so is not an
// integer. Errors in the quoting itself name no command. A quoted word is text and never a
// keyword, so "frames" in quotes is an unknown command.
INSTANTIATE_TEST_SUITE_P(
    Errors, ScriptBadLines,
    ::testing::Values(
        BadLine{"jump 1", "unknown command \"jump\""}, BadLine{"\"frames\" 1", "unknown command \"frames\""},
        BadLine{"press a 3", "press: expected two numbers, got \"a\""},
        BadLine{"press 1", "press: expected two numbers, got nothing"},
        BadLine{"press 1 2 3", "press: unexpected extra argument \"3\""},
        BadLine{"press 1 inf", "press: expected two numbers, got \"inf\""},
        BadLine{"move 1e39 0", "move: expected two numbers, got \"1e39\""},
        BadLine{"move 2e36 0", "move: \"2e36\" is outside -10000 to 10000 world units"},
        BadLine{"press 0 -10000.5", "press: \"-10000.5\" is outside -10000 to 10000 world units"},
        BadLine{"move 0 -nan", "move: expected two numbers, got \"-nan\""},
        BadLine{"press-px 1e7 0", "press-px: \"1e7\" is outside -1000000 to 1000000 pixels"},
        BadLine{"move-px 1 \"2\"", "move-px: expected two numbers, got the text \"2\""},
        BadLine{"release now", "release: unexpected extra argument \"now\""},
        BadLine{"frames -1", "frames: expected a whole number of frames (0 or more), got \"-1\""},
        BadLine{"frames 1.5", "frames: expected a whole number of frames (0 or more), got \"1.5\""},
        BadLine{"frames 99999999999",
                "frames: expected a whole number of frames (0 or more), got \"99999999999\""},
        BadLine{"wait -0.5", "wait: expected a number of seconds (0 or more), got \"-0.5\""},
        BadLine{"wait nan", "wait: expected a number of seconds (0 or more), got \"nan\""},
        BadLine{
            "click",
            "click: expected an object path starting with \"/\", PATH/*, tag:TAG or name:NAME, got nothing"},
        BadLine{"click Canvas/Play",
                "click: expected an object path starting with \"/\", PATH/*, tag:TAG or name:NAME, got "
                "\"Canvas/Play\""},
        BadLine{"key enter", "key: expected escape or space, got \"enter\""},
        BadLine{"background 1", "background: unexpected extra argument \"1\""},
        BadLine{"pref", "pref: expected set or clear, got nothing"},
        BadLine{"pref delete K", "pref: expected set or clear, got \"delete\""},
        BadLine{"pref set K", "pref set: expected an integer or a quoted text, got nothing"},
        BadLine{"pref set K abc", "pref set: expected an integer or a quoted text, got \"abc\""},
        BadLine{"pref set K 3000000000",
                "pref set: expected an integer or a quoted text, got \"3000000000\""},
        BadLine{"pref clear all", "pref clear: unexpected extra argument \"all\""},
        BadLine{"pref set K \"open", "unterminated text: a closing \" is missing"},
        BadLine{"pref set K \"a\\nb\"", "unknown escape in a text: only \\\" and \\\\ are allowed"},
        BadLine{"pref set K \"a\"b", "a quoted text must be followed by a space or the end of the line"},
        BadLine{"pref set K a\"b\"", "unexpected \" inside \"a\"b\"\": quote the whole argument"},
        BadLine{
            "dump",
            "dump: expected an object path starting with \"/\", PATH/*, tag:TAG or name:NAME, got nothing"},
        BadLine{
            "dump /A tag:",
            "dump: expected an object path starting with \"/\", PATH/*, tag:TAG or name:NAME, got \"tag:\""},
        BadLine{
            "dump Ball",
            "dump: expected an object path starting with \"/\", PATH/*, tag:TAG or name:NAME, got \"Ball\""},
        BadLine{
            "dump name:",
            "dump: expected an object path starting with \"/\", PATH/*, tag:TAG or name:NAME, got \"name:\""},
        BadLine{"click name:",
                "click: expected an object path starting with \"/\", PATH/*, tag:TAG or name:NAME, got "
                "\"name:\""},
        BadLine{"expect text Title \"1\"",
                "expect text: expected an object path starting with \"/\", PATH/*, tag:TAG or name:NAME, got "
                "\"Title\""},
        BadLine{"expect",
                "expect: expected one of scene, pref, active, exists, missing, text, position, speed, "
                "count, log, sound, got nothing"},
        BadLine{"expect colour /A red",
                "expect: expected one of scene, pref, active, exists, missing, text, "
                "position, speed, count, log, sound, got \"colour\""},
        BadLine{"expect text /A Level", "expect text: expected a quoted text, got \"Level\""},
        BadLine{"expect active /A yes", "expect active: expected true or false, got \"yes\""},
        BadLine{"expect pref K", "expect pref: expected an integer, a quoted text or absent, got nothing"},
        BadLine{"expect position /A 1", "expect position: expected two numbers, got nothing"},
        BadLine{"expect position /A 1 2 -1", "expect position: expected a tolerance (0 or more), got \"-1\""},
        BadLine{"expect speed /A fast", "expect speed: expected a speed (0 or more), got \"fast\""},
        BadLine{"expect count tag:Star", "expect count: expected a count (0 or more), got nothing"},
        BadLine{"expect log warning", "expect log: expected a quoted text, got \"warning\""},
        BadLine{"ad ready", "ad: expected position, angle or spawnarea, got nothing"},
        BadLine{"ad ready ball", "ad: expected position, angle or spawnarea, got \"ball\""},
        BadLine{"ad skip", "ad: expected ready, fail, watch or close, got \"skip\""},
        BadLine{"ad watch now", "ad: unexpected extra argument \"now\""},
        BadLine{"screenshot", "screenshot: expected a PNG file name, got nothing"},
        BadLine{"screenshot a.png b.png", "screenshot: unexpected extra argument \"b.png\""}));

TEST(Script, KeepsLineNumbersAcrossBlankAndCommentLines) {
  const Script script = ParseScript("\n# header\nframes 1\n\n   \n  # indented comment\nrelease\n", "s");
  ASSERT_EQ(script.commands.size(), 2u);
  EXPECT_EQ(script.commands[0].line, 3);
  EXPECT_EQ(script.commands[1].line, 7);
  // The same "name:line: " form that starts the parse errors, with the space at the end, so a
  // message can be added directly.
  EXPECT_EQ(script.Where(script.commands[1]), "s:7: ");
}

// A script with nothing to do is valid: it gives no commands and throws nothing.
TEST(Script, EmptyTextIsAnEmptyScript) {
  EXPECT_TRUE(ParseScript("", "s").commands.empty());
  // The comment ends with the text here, not with a line break.
  EXPECT_TRUE(ParseScript("# only a comment", "s").commands.empty());
}

}  // namespace
}  // namespace ink
