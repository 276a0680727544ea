// The one JSON reader: how it shows what it found, how its accessors fail, and that every reader
// of the game's files reports in its one format.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/anim/controller_reader.hpp"
#include "platform/audio/sound_description.hpp"
#include "platform/data/data_library.hpp"
#include "platform/data/json_reader.hpp"
#include "platform/render/art_shape.hpp"
#include "ui_test_support.hpp"

namespace ink {
namespace {

// Values past 40 characters are cut to 37 and "...".
TEST(JsonReader, DescribesWhatItFoundAsShortJson) {
  // The text is built from the parsed value, not copied from the source, which is why 1e9 comes
  // back as 1e+09. In the long list, the 37 characters that are kept end with the first digit of
  // 12. In the long string the opening quote counts as one of the 37 and the closing quote is
  // lost.
  const struct {
    const char* json;
    const char* found;
  } cases[] = {
      {R"("fast")", R"("fast")"},
      {"2.5", "2.5"},
      {"30000", "30000"},
      {"1e9", "1e+09"},
      {"-1e300", "-1e+300"},
      {"true", "true"},
      {"null", "null"},
      {"[1, 0]", "[1, 0]"},
      {"[]", "[]"},
      {R"({"a": [1, "b"]})", R"({"a": [1, "b"]})"},
      {"[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15]", "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1..."},
      {R"("a text much longer than anything a message should quote")",
       R"("a text much longer than anything a m...)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DescribeFound(Json::parse(c.json)), c.found) << c.json;
  }
}

// Each accessor on a bad value, read from {"layers": [VALUE]} at "Dot" in "art/a.json".
TEST(JsonReader, AccessorsFailWithTheSiteWhatWasExpectedAndWhatWasFound) {
  using Read = std::function<void(const JsonNode&)>;
  // Each row calls one accessor and gives the whole message it must throw. A value that fails in
  // more than one way shows which check speaks: 2.5 for Integer(0, 9) lies in the range but is not
  // whole, so the range is not mentioned, while 10 is whole and gets the range. Point blames the
  // single coordinate, [0, 2] failing at layers[0][1], whereas Colour quotes the whole array.
  const struct {
    const char* value;
    Read read;
    const char* message;
  } cases[] = {
      {"3", [](const JsonNode& n) { n.Object(); }, "art/a.json: Dot: layers[0]: expected an object, got 3"},
      {R"({"radius": 1, "radios": 2})", [](const JsonNode& n) { n.OnlyKeys({"radius"}); },
       "art/a.json: Dot: layers[0].radios: unknown field"},
      {R"({"radios": 2})", [](const JsonNode& n) { n.OnlyKeys({"radius"}, "a circle"); },
       "art/a.json: Dot: layers[0].radios: unknown field for a circle"},
      {"{}", [](const JsonNode& n) { n.Required("radius"); }, "art/a.json: Dot: layers[0].radius: missing"},
      {R"({"parts": [1]})", [](const JsonNode& n) { n.Required("parts").List("a list of two", 2); },
       "art/a.json: Dot: layers[0].parts: expected a list of two, got [1]"},
      {"7", [](const JsonNode& n) { n.Text(); }, "art/a.json: Dot: layers[0]: expected a text, got 7"},
      {"1", [](const JsonNode& n) { n.Flag(); }, "art/a.json: Dot: layers[0]: expected true or false, got 1"},
      {R"("1")", [](const JsonNode& n) { n.Number(); },
       R"(art/a.json: Dot: layers[0]: expected a number, got "1")"},
      {"1e300", [](const JsonNode& n) { n.Number(); },
       "art/a.json: Dot: layers[0]: expected a number, got 1e+300"},
      {"1.5", [](const JsonNode& n) { n.Number(0, 1); },
       "art/a.json: Dot: layers[0]: expected a number from 0 to 1, got 1.5"},
      {"1e300", [](const JsonNode& n) { n.Number(0, 1); },
       "art/a.json: Dot: layers[0]: expected a number from 0 to 1, got 1e+300"},
      {"2.5", [](const JsonNode& n) { n.Integer(0, 9); },
       "art/a.json: Dot: layers[0]: expected a whole number, got 2.5"},
      {"10", [](const JsonNode& n) { n.Integer(0, 9); },
       "art/a.json: Dot: layers[0]: expected a whole number from 0 to 9, got 10"},
      {"[1, 2, 3]", [](const JsonNode& n) { n.Point(-1, 1); },
       "art/a.json: Dot: layers[0]: expected [x, y], got [1, 2, 3]"},
      {"[0, 2]", [](const JsonNode& n) { n.Point(-1, 1); },
       "art/a.json: Dot: layers[0][1]: expected a number from -1 to 1, got 2"},
      {"[1]", [](const JsonNode& n) { n.Vector(0); },
       "art/a.json: Dot: layers[0]: expected [x, y] or [x, y, z], got [1]"},
      {"[1, 1]", [](const JsonNode& n) { n.Colour(); },
       "art/a.json: Dot: layers[0]: expected a gray level, [r, g, b] or [r, g, b, a], got [1, 1]"},
      {"[1, 2, 0]", [](const JsonNode& n) { n.Colour(); },
       "art/a.json: Dot: layers[0]: colour components must be from 0 to 1, got [1, 2, 0]"},
      {R"("up")",
       [](const JsonNode& n) {
         // The error lists the names in table order, so reordering the table changes the message.
         static constexpr std::pair<const char*, int> kSides[] = {{"left", 0}, {"right", 1}};
         n.Enum(kSides);
       },
       R"(art/a.json: Dot: layers[0]: expected one of: left, right, got "up")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The value is wrapped as the only layer, so 3 becomes {"layers": [3]} and its path in the
    // messages is layers[0].
    const Json file = Json::parse(std::string(R"({"layers": [)") + c.value + "]}");
    // The third part, the field, starts empty, so the paths begin directly with "layers" and have
    // no prefix before a dot.
    const DataSite place{"art/a.json", "Dot", {}};
    try {
      // Required and Item succeed here for each row and only lengthen the path. The accessor under
      // test is the part that has to throw.
      c.read(JsonNode(file, place).Required("layers").Item(0));
      // Records the failure without leaving the test, so the remaining rows still run.
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      // Compares the whole message, so a change of wording or punctuation in the reader shows up
      // here.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// Code that catches the error can use its parts without taking the text apart. The field given at
// the start, "PlayerHandler", is joined to the key by a dot, giving "PlayerHandler.speed", and
// Reason() holds only what follows the site in the full message.
TEST(JsonReader, AnErrorKeepsItsParts) {
  const Json value = Json::parse(R"({"speed": "fast"})");
  const DataSite place{"data/scenes/levels/3.json", "/Player", "PlayerHandler"};
  try {
    JsonNode(value, place).Required("speed").Number();
    FAIL() << "accepted";
  } catch (const DataError& e) {
    EXPECT_EQ(e.Site().file, "data/scenes/levels/3.json");
    EXPECT_EQ(e.Site().objectPath, "/Player");
    EXPECT_EQ(e.Site().field, "PlayerHandler.speed");
    EXPECT_EQ(e.Reason(), R"(expected a number, got "fast")");
  }
}

// Every reader of the game's files, given the same kinds of mistake, reports them alike:
// FILE: WHERE: FIELD: expected WHAT, got FOUND, and FIELD: unknown field / missing.
TEST(JsonReader, EveryReaderReportsInTheOneFormat) {
  // One library serves all the scene rows. ParseScene receives the text itself, and "test.json" is
  // the name its messages begin with.
  DataLibrary scenes(INK_SOURCE_DATA_DIR, support::PlatformRegistry());
  // Each of these four helpers puts a fragment into the smallest document its reader accepts, so
  // the only mistake is the one in the fragment. The fragment comes first in its list, which is
  // why index 0 runs through the expected messages.
  const auto scene = [&](const std::string& object) {
    scenes.ParseScene(R"({"objects": [)" + object + "]}", "test.json");
  };
  const auto art = [](const std::string& layer) {
    ReadArtShapes(Json::parse(R"({"shapes": [{"name": "Dot", "size": [8, 8], "layers": [)" + layer + "]}]}"),
                  "art/a.json");
  };
  const auto sound = [](const std::string& layer) {
    ReadSoundDescription(Json::parse(R"({"duration": 0.5, "layers": [)" + layer + "]}"), "Zap",
                         "sounds/Zap.json");
  };
  // Controller messages also name the controller, the clip and the track. The track's label,
  // "((self) alpha)", appears in errors about its keys and interpolation but not in the one for an
  // unknown field.
  const auto controller = [](const std::string& track) {
    ParseController(
        R"({"states": [{"name": "S", "clip": "C"}], "clips": [{"name": "C", "length": 1, "tracks": [)" +
            track + "]}]}",
        "Pop", "anims/Pop.json", support::PlatformRegistry());
  };
  // Each group puts one kind of mistake to several readers. Scene errors name an object by its
  // path, such as /A. The object that has no name is reported by its place in the list, as
  // objects[0], since it has no path to show. The lambdas capture the helpers by reference, so
  // they have to run within this test.
  const struct {
    std::function<void()> read;
    const char* message;
  } cases[] = {
      // A value of the wrong shape.
      {[&] { scene(R"({"name": "A", "rotation": "left"})"); },
       R"(test.json: /A: rotation: expected a number (degrees), got "left")"},
      {[&] { scene(R"({"name": "A", "components": [{"type": "SpriteRenderer", "sortingOrder": 1.5}]})"); },
       "test.json: /A: SpriteRenderer.sortingOrder: expected a whole number, got 1.5"},
      {[&] { art(R"({"parts": [{"type": "circle", "radius": "big"}]})"); },
       R"(art/a.json: Dot: layers[0].parts[0].radius: expected a number, got "big")"},
      {[&] { sound(R"({"wave": "sine", "gain": [1]})"); },
       "sounds/Zap.json: layers[0].gain: expected a number, got [1]"},
      {[&] { controller(R"({"property": "alpha", "keys": [[0, "1"]]})"); },
       R"(anims/Pop.json: controller "Pop": clip "C", track 0 ((self) alpha): keys[0]: expected [time, 1 value], got [0, "1"])"},
      // A number out of its range.
      {[&] { art(R"({"parts": [{"type": "star", "points": 99, "outer": 1, "inner": 0.5}]})"); },
       "art/a.json: Dot: layers[0].parts[0].points: expected a whole number from 3 to 64, got 99"},
      {[&] { sound(R"({"wave": "sine", "gain": 11})"); },
       "sounds/Zap.json: layers[0].gain: expected a number from 0 to 10, got 11"},
      // A name not in its table.
      {[&] { scene(R"({"name": "A", "components": [{"type": "SpriteRenderer", "drawMode": "tiled"}]})"); },
       R"(test.json: /A: SpriteRenderer.drawMode: expected one of: Simple, Sliced, got "tiled")"},
      {[&] { art(R"({"parts": [{"type": "circle", "radius": 1, "op": "add"}]})"); },
       R"(art/a.json: Dot: layers[0].parts[0].op: expected one of: union, subtract, intersect, got "add")"},
      {[&] { sound(R"({"wave": "organ"})"); },
       R"(sounds/Zap.json: layers[0].wave: expected one of: sine, triangle, square, saw, noise, got "organ")"},
      {[&] { controller(R"({"property": "alpha", "interpolation": "cubic", "keys": [[0, 1]]})"); },
       R"(anims/Pop.json: controller "Pop": clip "C", track 0 ((self) alpha): interpolation: expected one of: linear, smooth, got "cubic")"},
      // An unknown key, and a missing one.
      {[&] { scene(R"({"name": "A", "colour": 1})"); }, "test.json: /A: colour: unknown field"},
      {[&] { art(R"({"parts": [{"type": "circle", "radius": 1}], "colour": 1})"); },
       "art/a.json: Dot: layers[0].colour: unknown field"},
      {[&] { sound(R"({"wave": "sine", "gian": 1})"); }, "sounds/Zap.json: layers[0].gian: unknown field"},
      {[&] { controller(R"({"property": "alpha", "keys": [[0, 1]], "curve": 1})"); },
       R"(anims/Pop.json: controller "Pop": clip "C", track 0: curve: unknown field)"},
      {[&] { scene(R"({"tag": "Player"})"); }, "test.json: objects[0].name: missing"},
      {[&] { art(R"({"parts": [{"type": "circle"}]})"); },
       "art/a.json: Dot: layers[0].parts[0].radius: missing"},
      {[&] { sound(R"({"gain": 1})"); }, "sounds/Zap.json: layers[0].wave: missing"},
      {[&] { controller(R"({"property": "alpha"})"); },
       R"(anims/Pop.json: controller "Pop": clip "C", track 0 ((self) alpha): keys: missing)"},
  };
  for (const auto& c : cases) {
    try {
      c.read();
      // The rows have no name of their own, so the expected message tells which one was accepted.
      // As above, the loop goes on to the next row.
      ADD_FAILURE() << "accepted; expected " << c.message;
    } catch (const DataError& e) {
      // The exception must be a DataError. One of another type would pass this handler and fail
      // the test as an unexpected exception.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace ink
