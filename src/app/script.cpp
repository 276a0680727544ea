/*
 * Parses the text of a headless script into a list of typed commands. ParseScript cuts the text
 * into lines, Tokenize cuts a line into tokens, and a table lookup picks the parse function, which
 * reads its arguments through Args. Errors are thrown as ScriptError with the script name and line
 * in front, and the first one ends the parse, so a caller gets a whole script or none. Nothing is
 * run here.
 */
#include "app/script.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <span>

namespace ink {

namespace {

// Has no newline, because ParseScript has already split the text there. The \r makes lines ending
// in CRLF parse like the others.
constexpr std::string_view kSpaces = " \t\r\v\f";

// Quoting is remembered because it changes the meaning: a bare 12 can be read as a number, "12" in
// quotes only as a text or a name.
struct Token {
  std::string text;  // unescaped, without the quotes
  bool isQuoted = false;
};

// The arguments of one command line, read front to back. Every failure throws a ScriptError that
// names the script, the line and the command.
class Args {
 public:
  // The tokens are only viewed, so the vector behind them must outlive this object.
  Args(std::string where, std::string label, std::span<const Token> tokens)
      : where_(std::move(where)), label_(std::move(label)), tokens_(tokens) {}

  const std::string& Label() const { return label_; }
  // Lets a command with subcommands name both in its errors and in the parsed script, as in "pref
  // set".
  void SetLabel(std::string label) { label_ = std::move(label); }
  bool HasMore() const { return next_ < tokens_.size(); }

  [[noreturn]] void Fail(std::string_view message) const {
    throw ScriptError(where_ + label_ + ": " + std::string(message));
  }
  [[noreturn]] void Expected(std::string_view what, const Token* got) const {
    Fail("expected " + std::string(what) + ", got " + Describe(got));
  }

  // A bare (unquoted) word, such as a keyword.
  std::string Word(std::string_view what) {
    const Token* token = Peek();
    if (token == nullptr || token->isQuoted) {
      Expected(what, token);
    }
    // Moves on only after the checks, so a failure quotes the token that caused it.
    ++next_;
    return token->text;
  }
  // A name (object path, tag, key, scene), bare or quoted.
  std::string Name(std::string_view what) {
    const Token* token = Peek();
    // Only a quoted "" can be an empty token, since a bare word has at least one character.
    if (token == nullptr || token->text.empty()) {
      Expected(what, token);
    }
    ++next_;
    return token->text;
  }
  // A quoted text.
  std::string Text(std::string_view what) {
    const Token* token = Peek();
    if (token == nullptr || !token->isQuoted) {
      Expected(what, token);
    }
    ++next_;
    return token->text;
  }
  double Number(std::string_view what, double min = -HUGE_VAL) {
    const Token* token = Peek();
    double value = 0;
    // from_chars accepts "inf" and "nan", hence the finite test on the double. The test on the
    // float refuses a value such as 1e39, which is finite as a double but too large for the float
    // that many callers turn it into.
    if (token == nullptr || token->isQuoted || !ParseWhole(token->text, value) || !std::isfinite(value) ||
        value < min || !std::isfinite(static_cast<float>(value))) {
      Expected(what, token);
    }
    ++next_;
    return value;
  }
  float Float(std::string_view what, double min = -HUGE_VAL) { return static_cast<float>(Number(what, min)); }
  // A number from -limit to limit, in `unit`.
  float Coordinate(std::string_view what, double limit, std::string_view unit) {
    // Taken before Number moves past the token, so that the range error can still quote it: "press
    // 20000 0" fails with "20000" is outside -10000 to 10000 world units.
    const Token* token = Peek();
    const double value = Number(what);
    if (std::abs(value) > limit) {
      Fail(Describe(token) + " is outside -" + FormatLimit(limit) + " to " + FormatLimit(limit) + " " +
           std::string(unit));
    }
    return static_cast<float>(value);
  }
  // A fraction or an overflow is refused, not rounded or clamped: "2.5" leaves ".5" unread, and
  // 3000000000 does not fit an int.
  int Integer(std::string_view what, int min = INT32_MIN) {
    const Token* token = Peek();
    int value = 0;
    if (token == nullptr || token->isQuoted || !ParseWhole(token->text, value) || value < min) {
      Expected(what, token);
    }
    ++next_;
    return value;
  }
  // Every argument has been read.
  void End() const {
    if (const Token* token = Peek()) {
      Fail("unexpected extra argument " + Describe(token));
    }
  }

  const Token* Peek() const { return HasMore() ? &tokens_[next_] : nullptr; }
  void Skip() { ++next_; }

  // A lone "/" is no path: at least one character must follow it.
  static bool IsPath(std::string_view text) { return text.size() > 1 && text.front() == '/'; }

 private:
  // Succeeds only when the number fills the whole token: "12x" yields 12 but stops short of the
  // end. from_chars ignores the locale and takes no leading plus sign, so "+3" is refused as well.
  template <class T>
  static bool ParseWhole(std::string_view text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
  }
  // The cast drops the decimals to_string would print for a double, so 1e4 shows as 10000.
  static std::string FormatLimit(double limit) { return std::to_string(static_cast<long long>(limit)); }
  static std::string Describe(const Token* token) {
    if (token == nullptr) {
      return "nothing";
    }
    return (token->isQuoted ? "the text \"" : "\"") + token->text + "\"";
  }

  std::string where_;
  std::string label_;
  std::span<const Token> tokens_;
  std::size_t next_ = 0;
};

// Splits one line into tokens, dropping a comment. Throws a ScriptError (prefixed with `where`) on a
// malformed quoted text.
std::vector<Token> Tokenize(std::string_view line, const std::string& where) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  const auto fail = [&](const std::string& message) { throw ScriptError(where + message); };
  while (true) {
    // The position may be at or past the end of the line here; the search then finds nothing and
    // the line is done.
    i = line.find_first_not_of(kSpaces, i);
    if (i == std::string_view::npos || line[i] == '#') {
      return tokens;
    }
    Token token;
    if (line[i] == '"') {
      token.isQuoted = true;
      // Copies up to the closing quote, so spaces and # inside belong to the text. On leaving, the
      // position is just after that quote.
      for (++i;; ++i) {
        if (i >= line.size()) {
          fail("unterminated text: a closing \" is missing");
        }
        if (line[i] == '"') {
          ++i;
          break;
        }
        if (line[i] == '\\') {
          if (i + 1 >= line.size() || (line[i + 1] != '"' && line[i + 1] != '\\')) {
            fail("unknown escape in a text: only \\\" and \\\\ are allowed");
          }
          // Steps over the backslash, so the copy below takes the escaped character itself and an
          // escaped quote does not end the text.
          ++i;
        }
        token.text += line[i];
      }
      // Refuses input such as "a"b, which would otherwise become two tokens. A # may follow at
      // once and starts a comment.
      if (i < line.size() && kSpaces.find(line[i]) == std::string_view::npos && line[i] != '#') {
        fail("a quoted text must be followed by a space or the end of the line");
      }
    } else {
      // A bare word ends at a space or a #, so "wait 2#note" waits 2, and a name containing #
      // needs quotes. When neither follows, end is npos: substr stops at the end of the line, and
      // the next search, starting from npos, finds nothing.
      const std::size_t end = std::min(line.find_first_of(kSpaces, i), line.find('#', i));
      token.text = std::string(line.substr(i, end - i));
      i = end;
      if (token.text.find('"') != std::string::npos) {
        fail("unexpected \" inside \"" + token.text + "\": quote the whole argument");
      }
    }
    tokens.push_back(std::move(token));
  }
}

// What a command that takes objects says it expected.
constexpr std::string_view kSelectorWhat = "an object path starting with \"/\", PATH/*, tag:TAG or name:NAME";

// Whether the token is quoted does not matter here, so a path with spaces can be written in
// quotes.
ObjectSelector ReadSelector(Args& args) {
  const Token* token = args.Peek();
  if (token == nullptr) {
    args.Expected(kSelectorWhat, token);
  }
  const std::string_view text = token->text;
  ObjectSelector selector;
  // The size test refuses a prefix with nothing after it: "tag:" has 4 characters and falls
  // through to the error.
  if (text.starts_with("tag:") && text.size() > 4) {
    selector = {ObjectSelector::Kind::Tag, std::string(text.substr(4))};
  } else if (text.starts_with("name:") && text.size() > 5) {
    selector = {ObjectSelector::Kind::Name, std::string(text.substr(5))};
  } else if (text == "/*" || (text.ends_with("/*") && Args::IsPath(text.substr(0, text.size() - 2)))) {
    selector = {ObjectSelector::Kind::Children, std::string(text.substr(0, text.size() - 2))};
  } else if (Args::IsPath(text)) {
    selector = {ObjectSelector::Kind::Path, std::string(text)};
  } else {
    args.Expected(kSelectorWhat, token);
  }
  args.Skip();
  return selector;
}

// ---- Commands -------------------------------------------------------------------------------------

constexpr std::string_view kTwoNumbers = "two numbers";

// Like the other parse functions, it must see that no argument is left over; End turns "frames 3
// 4" into an error instead of ignoring the 4.
ScriptAction ParseFrames(Args& args) {
  const int count = args.Integer("a whole number of frames (0 or more)", 0);
  args.End();
  return command::Frames{count};
}

ScriptAction ParseWait(Args& args) {
  const double seconds = args.Number("a number of seconds (0 or more)", 0);
  args.End();
  return command::Wait{seconds};
}

// How far from the origin a pointer command may reach: a thousand screens beyond the camera's view
// (about ten world units across) or the largest screen (thousands of pixels), yet near enough that
// turning it into the other unit, and the ball dragged to it into physics, stays finite.
constexpr double kMaxWorldCoordinate = 1e4;
constexpr double kMaxPixelCoordinate = 1e6;

// Also checks that nothing follows the two numbers, so the pointer commands that call it need no
// End of their own.
Vec2 ReadPoint(Args& args, bool isPixels) {
  const double limit = isPixels ? kMaxPixelCoordinate : kMaxWorldCoordinate;
  const std::string_view unit = isPixels ? "pixels" : "world units";
  const float x = args.Coordinate(kTwoNumbers, limit, unit);
  const float y = args.Coordinate(kTwoNumbers, limit, unit);
  args.End();
  return {x, y};
}

// The second field says whether the point is in pixels, which lets press and press-px share one
// command type.
ScriptAction ParsePress(Args& args) {
  return command::PointerDown{ReadPoint(args, false), false};
}
ScriptAction ParseMove(Args& args) {
  return command::PointerMove{ReadPoint(args, false), false};
}
ScriptAction ParsePressPx(Args& args) {
  return command::PointerDown{ReadPoint(args, true), true};
}
ScriptAction ParseMovePx(Args& args) {
  return command::PointerMove{ReadPoint(args, true), true};
}

ScriptAction ParseRelease(Args& args) {
  args.End();
  return command::PointerUp{};
}

ScriptAction ParseClick(Args& args) {
  ObjectSelector selector = ReadSelector(args);
  args.End();
  return command::Click{std::move(selector)};
}

ScriptAction ParseKey(Args& args) {
  // Peeked before Word moves on, so that a wrong word can be quoted in the error.
  const Token* token = args.Peek();
  const std::string word = args.Word("escape or space");
  if (word != "escape" && word != "space") {
    args.Expected("escape or space", token);
  }
  args.End();
  return command::KeyPress{word == "escape" ? Key::Escape : Key::Space};
}

ScriptAction ParseBackground(Args& args) {
  args.End();
  return command::AppPause{true};
}

ScriptAction ParseForeground(Args& args) {
  args.End();
  return command::AppPause{false};
}

ScriptAction ParsePref(Args& args) {
  const Token* token = args.Peek();
  const std::string op = args.Word("set or clear");
  if (op == "clear") {
    // Set before the remaining arguments are read, so that errors in them name the subcommand too.
    args.SetLabel("pref clear");
    args.End();
    return command::PrefClear{};
  }
  if (op != "set") {
    args.Expected("set or clear", token);
  }
  args.SetLabel("pref set");
  command::PrefSet set;
  set.key = args.Name("a key");
  const Token* value = args.Peek();
  // Quoting picks the type of the value: "pref set level 3" gives the integer 3, and the same line
  // with "3" in quotes gives a text.
  if (value != nullptr && value->isQuoted) {
    set.value = args.Text("a quoted text");
  } else {
    set.value = args.Integer("an integer or a quoted text");
  }
  args.End();
  return set;
}

ScriptAction ParseDump(Args& args) {
  command::Dump dump;
  // The body runs before the test, so a dump with no selector fails in ReadSelector instead of
  // giving an empty command.
  do {
    dump.selectors.push_back(ReadSelector(args));
  } while (args.HasMore());
  return dump;
}

ScriptAction ParseScreenshot(Args& args) {
  std::string file = args.Name("a PNG file name");
  args.End();
  return command::Screenshot{std::move(file)};
}

// Commands whose services this build does not have yet.
ScriptAction ParseAd(Args& args) {
  const Token* token = args.Peek();
  const std::string op = args.Word("ready, fail, watch or close");
  // These two take no ad kind, so Position merely fills the field.
  if (op == "watch" || op == "close") {
    args.End();
    return command::Ad{op == "watch" ? command::Ad::Op::Watch : command::Ad::Op::Close, HintAd::Position};
  }
  if (op != "ready" && op != "fail") {
    args.Expected("ready, fail, watch or close", token);
  }
  const Token* kindToken = args.Peek();
  const std::string kind = args.Word("position, angle or spawnarea");
  // The accepted words come from HintAdName, while the error texts around this loop spell them out
  // and have to be kept in step by hand.
  for (const HintAd candidate : {HintAd::Position, HintAd::Angle, HintAd::SpawnArea}) {
    if (kind == HintAdName(candidate)) {
      args.End();
      return command::Ad{op == "ready" ? command::Ad::Op::Ready : command::Ad::Op::Fail, candidate};
    }
  }
  // Expected throws and is marked noreturn, so no return follows it.
  args.Expected("position, angle or spawnarea", kindToken);
}

// ---- Expectations ---------------------------------------------------------------------------------

ScriptAction ParseExpectScene(Args& args) {
  std::string name = args.Name("a scene name");
  args.End();
  return command::ExpectScene{std::move(name)};
}

ScriptAction ParseExpectPref(Args& args) {
  command::ExpectPref expect;
  expect.key = args.Name("a key");
  constexpr std::string_view kWhat = "an integer, a quoted text or absent";
  const Token* value = args.Peek();
  if (value != nullptr && value->isQuoted) {
    expect.value = args.Text(kWhat);
  } else if (value != nullptr && value->text == "absent") {
    args.Skip();
  } else {
    expect.value = args.Integer(kWhat);
  }
  args.End();
  return expect;
}

ScriptAction ParseExpectActive(Args& args) {
  command::ExpectActive expect;
  expect.selector = ReadSelector(args);
  const Token* token = args.Peek();
  const std::string word = args.Word("true or false");
  if (word != "true" && word != "false") {
    args.Expected("true or false", token);
  }
  expect.isActive = word == "true";
  args.End();
  return expect;
}

ScriptAction ParseExpectExists(Args& args) {
  ObjectSelector selector = ReadSelector(args);
  args.End();
  return command::ExpectExists{std::move(selector), true};
}

// Makes the same command as "expect exists" with the flag reversed.
ScriptAction ParseExpectMissing(Args& args) {
  ObjectSelector selector = ReadSelector(args);
  args.End();
  return command::ExpectExists{std::move(selector), false};
}

ScriptAction ParseExpectText(Args& args) {
  command::ExpectText expect;
  expect.selector = ReadSelector(args);
  expect.text = args.Text("a quoted text");
  args.End();
  return expect;
}

ScriptAction ParseExpectPosition(Args& args) {
  command::ExpectPosition expect;
  expect.selector = ReadSelector(args);
  expect.position.x = args.Float(kTwoNumbers);
  expect.position.y = args.Float(kTwoNumbers);
  // Without a third number the tolerance keeps the default of the command type.
  if (args.HasMore()) {
    expect.tolerance = args.Float("a tolerance (0 or more)", 0);
  }
  args.End();
  return expect;
}

ScriptAction ParseExpectSpeed(Args& args) {
  command::ExpectSpeed expect;
  expect.selector = ReadSelector(args);
  expect.speed = args.Float("a speed (0 or more)", 0);
  if (args.HasMore()) {
    expect.tolerance = args.Float("a tolerance (0 or more)", 0);
  }
  args.End();
  return expect;
}

ScriptAction ParseExpectCount(Args& args) {
  command::ExpectCount expect;
  expect.selector = ReadSelector(args);
  expect.count = args.Integer("a count (0 or more)", 0);
  args.End();
  return expect;
}

ScriptAction ParseExpectLog(Args& args) {
  std::string text = args.Text("a quoted text");
  args.End();
  return command::ExpectLog{std::move(text)};
}

ScriptAction ParseExpectSound(Args& args) {
  std::string name = args.Name("a sound name");
  args.End();
  return command::ExpectSound{std::move(name)};
}

using ParseFn = ScriptAction (*)(Args&);
// One row of a command table. The parse function gets an Args from which the command's own word
// has already been removed.
struct CommandSpec {
  std::string_view name;
  ParseFn parse;
};

// The error for an unknown expectation lists the names in this order.
constexpr CommandSpec kExpects[] = {
    {"scene", ParseExpectScene},       {"pref", ParseExpectPref},       {"active", ParseExpectActive},
    {"exists", ParseExpectExists},     {"missing", ParseExpectMissing}, {"text", ParseExpectText},
    {"position", ParseExpectPosition}, {"speed", ParseExpectSpeed},     {"count", ParseExpectCount},
    {"log", ParseExpectLog},           {"sound", ParseExpectSound},
};

template <std::size_t N>
std::string NameList(const CommandSpec (&specs)[N]) {
  std::string names;
  for (const CommandSpec& spec : specs) {
    names += names.empty() ? "" : ", ";
    names += spec.name;
  }
  return names;
}

// The result points into the table itself, so it stays valid as long as the table does; null means
// no row has that name.
template <std::size_t N>
const CommandSpec* FindSpec(const CommandSpec (&specs)[N], std::string_view name) {
  for (const CommandSpec& spec : specs) {
    if (spec.name == name) {
      return &spec;
    }
  }
  return nullptr;
}

ScriptAction ParseExpect(Args& args) {
  const Token* token = args.Peek();
  // A quoted word is not looked up, so "scene" in quotes is refused like an unknown expectation.
  const CommandSpec* spec = token != nullptr && !token->isQuoted ? FindSpec(kExpects, token->text) : nullptr;
  if (spec == nullptr) {
    args.Expected("one of " + NameList(kExpects), token);
  }
  args.Skip();
  // Changed before the arguments are parsed, so that their errors start with, for example, "expect
  // text".
  args.SetLabel("expect " + std::string(spec->name));
  return spec->parse(args);
}

// A new command needs a parse function declared above and a row here; ParseScript finds it by its
// name.
constexpr CommandSpec kCommands[] = {
    {"frames", ParseFrames},
    {"wait", ParseWait},
    {"press", ParsePress},
    {"move", ParseMove},
    {"release", ParseRelease},
    {"press-px", ParsePressPx},
    {"move-px", ParseMovePx},
    {"click", ParseClick},
    {"key", ParseKey},
    {"background", ParseBackground},
    {"foreground", ParseForeground},
    {"pref", ParsePref},
    {"dump", ParseDump},
    {"expect", ParseExpect},
    {"ad", ParseAd},
    {"screenshot", ParseScreenshot},
};

}  // namespace

std::string ObjectSelector::Text() const {
  switch (kind) {
    case Kind::Path:
      return value;
    case Kind::Children:
      return value + "/*";
    case Kind::Tag:
      return "tag:" + value;
    case Kind::Name:
      return "name:" + value;
  }
  return value;
}

// Builds the same prefix as ParseScript, such as "shot.script:3: ", so the two must change
// together if errors from parsing and from running are to look alike.
std::string Script::Where(const ScriptCommand& command) const {
  return name + ":" + std::to_string(command.line) + ": ";
}

Script ParseScript(std::string_view text, std::string name) {
  Script script{std::move(name), {}};
  int lineNumber = 0;
  while (!text.empty() || lineNumber == 0) {
    ++lineNumber;
    const std::size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    // Drops the line and its newline: for "wait 1\nrelease" the newline is at 6, so 7 characters
    // go. A last line without a newline takes all that is left, which ends the loop.
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

    const std::string where = script.name + ":" + std::to_string(lineNumber) + ": ";
    const std::vector<Token> tokens = Tokenize(line, where);
    // Blank and comment lines add no command but have been counted, so later line numbers still
    // match the text.
    if (tokens.empty()) {
      continue;
    }
    const Token& head = tokens.front();
    const CommandSpec* spec = head.isQuoted ? nullptr : FindSpec(kCommands, head.text);
    if (spec == nullptr) {
      throw ScriptError(where + "unknown command \"" + head.text + "\"");
    }
    // Leaves out the first token, the command word, and views the rest in tokens, which lives
    // until the end of this pass.
    Args args(where, std::string(spec->name), std::span(tokens).subspan(1));
    ScriptAction action = spec->parse(args);
    // The label is read after parsing, because the parse function may have extended it, as from
    // "expect" to "expect text".
    script.commands.push_back({lineNumber, args.Label(), std::move(action)});
  }
  return script;
}

}  // namespace ink
