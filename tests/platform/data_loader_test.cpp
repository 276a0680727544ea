/*
 * Tests the way from JSON text to live objects: a library reads scenes and prefabs into
 * definitions, and instantiation turns these into objects with resolved references. The tests
 * write small files into a scratch folder, make a library over them, and then either compare the
 * complete error message or load the scene and look at the objects by path. Files must be written
 * before the library is made. Two small component types stand in for the game's own, so that
 * fields, references, templates and handlers can be checked directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/component_types.hpp"
#include "platform/data/data_library.hpp"
#include "platform/data/instantiate.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/engine.hpp"
#include "support/files.hpp"
#include "support/test_engine.hpp"
#include "support/trace_recorder.hpp"

namespace ink {
namespace {

namespace fs = std::filesystem;

// The second component type, needed to test references to a component and merges that add one to
// an instance.
struct Marker : Component {
  int value = 0;

  static ComponentType Describe() {
    return ComponentType::Of<Marker>("Marker").Field("value", &Marker::value);
  }
};

// A component with a field of every kind the loader handles, which records what its creation step saw.
struct Probe : Component {
  // The fields down to onClick are set from JSON. The defaults matter where a test leaves a key
  // out, such as marker, which must then stay empty.
  int count = 0;
  float speed = 1;
  Vec3 offset;
  Color tint;
  std::vector<int> values;
  ObjectRef target;
  Ref<Marker> marker;
  Template spawn;
  Binding onClick;

  // The members from here on are not described to the loader, so data cannot set them: they change
  // only when OnCreate or a handler runs.
  bool isCreated = false;
  bool sawLater = false;  // an object named "Later" existed in the creation step
  bool sawTarget = false;
  Vec3 createdAt;
  int hits = 0;
  // The value -1 means that no handler has set a level, which keeps a call with 0 distinguishable
  // from no call.
  int level = -1;

  void Hit() { ++hits; }
  void SetLevel(int n) { level = n; }

  // The names given here are the keys and handler names that the JSON uses, and they also appear
  // in error messages, as in "Probe.speed". Renaming one means changing the test data and the
  // expected messages with it.
  static ComponentType Describe() {
    return ComponentType::Of<Probe>("Probe")
        .Field("count", &Probe::count)
        .Field("speed", &Probe::speed)
        .Field("offset", &Probe::offset)
        .Field("tint", &Probe::tint)
        .Field("values", &Probe::values)
        .Field("target", &Probe::target)
        .Field("marker", &Probe::marker)
        .Field("spawn", &Probe::spawn)
        .Field("onClick", &Probe::onClick)
        .Handler("Hit", &Probe::Hit)
        .Handler("SetLevel", &Probe::SetLevel);
  }

 protected:
  // Takes a snapshot at the moment of creation. Checking the scene only after loading could not
  // tell whether Later, the target and the position were already in place when this step ran.
  void OnCreate() override {
    isCreated = true;
    sawLater = GetEngine().Find("Later") != nullptr;
    sawTarget = static_cast<bool>(target);
    createdAt = Object().Position();
  }
};

// A data folder named "data" in a fresh temporary directory, so that messages read "data/...".
class DataLoaderTest : public testing::Test {
 protected:
  // The component types must be registered before a test makes its library, as a type the registry
  // lacks is an error in the data. Echo is off because many tests cause errors or warnings on
  // purpose; the warnings are read from trace instead.
  DataLoaderTest() {
    RegisterPlatformComponents(registry);
    registry.Add(Probe::Describe());
    registry.Add(Marker::Describe());
    engine.GetLog().SetEcho(false);
    engine.SetTrace(&trace);
    fs::create_directories(dir());
  }

  // Library() gets this path, and its last part is the "data" at the start of the expected
  // messages.
  fs::path dir() const { return root_.Path() / "data"; }

  void Write(const std::string& relative, std::string_view text) {
    root_.Write(fs::path("data") / relative, text);
  }

  // A library over the files written so far.
  DataLibrary& Library() { return library_.emplace(dir(), registry); }

  // Loads level 0 from `scene` into the engine, with `prefabs` (name -> text) in data/prefabs/.
  DataLibrary& LoadLevel(std::string_view scene, const std::map<std::string, std::string>& prefabs = {}) {
    // The files go first and the library second, since it is made over what the folder holds at
    // that point. The scene is always level 0, so its errors name data/scenes/levels/0.json.
    for (const auto& [name, text] : prefabs) {
      Write("prefabs/" + name + ".json", text);
    }
    Write("scenes/levels/0.json", scene);
    DataLibrary& library = Library();
    engine.SetSceneSource(&library);
    engine.LoadSceneNow("0");
    return library;
  }

  // Throws instead of returning null, so a wrong path ends the test with that path in the message
  // and callers can use the result directly. A gtest ASSERT would not compile here, because it
  // needs a function that returns void.
  SceneObject& At(std::string_view path) {
    SceneObject* object = engine.FindPath(path);
    if (object == nullptr) {
      throw std::runtime_error("no object at " + std::string(path));
    }
    return *object;
  }
  template <class T>
  T& Get(std::string_view path) {
    // A missing object is reported by At already, so a null here means that the object exists but
    // lacks a T.
    T* component = At(path).Get<T>();
    if (component == nullptr) {
      throw std::runtime_error("no component at " + std::string(path));
    }
    return *component;
  }

  Registry registry;
  support::TraceRecorder trace;  // the engine's log reaches it
  // The engine is given a pointer to trace, so it is declared after it and destroyed before it.
  TestEngine engine{EngineDef{}};

 private:
  support::ScratchDir root_{"data-loader"};
  // Each call of Library() destroys the library held here and builds a new one. References to
  // definitions taken from the old one are invalid from then on, so tests that compare definitions
  // call Library() once and keep the result.
  std::optional<DataLibrary> library_;
};

// ---- Errors --------------------------------------------------------------------------------------------

struct ErrorCase {
  // Names the case in the failure output, as all cases run inside one test.
  const char* what;
  std::map<std::string, std::string> prefabs;
  const char* scene;  // level 0
  // The complete message, compared letter by letter, so a change of wording in the loader needs a
  // change here too.
  const char* error;
};

// A message gives the file, the object's path, the field and the reason, leaving out parts that do
// not apply. An error in a prefab's own text names the prefab's file. If the prefab reads well and
// only the scene's override or surroundings break it, the scene file is named, as with "Aim"
// renamed to "Sight". The syntax error gives a place in the text: in the third line, four spaces
// and {"name": "A", take 17 columns, so the stray brace is at column 18. Collider scales include
// the parents': a child of scale 1 under [1, -2] is rejected.
const ErrorCase kErrorCases[] = {
    {"unknown component type",
     {},
     R"({"objects": [{"name": "A", "components": [{"type": "Probe"}, {"type": "Nope"}]}]})",
     R"(data/scenes/levels/0.json: /A: components[1]: unknown component type "Nope")"},
    {"component without a type",
     {},
     R"({"objects": [{"name": "A", "components": [{"count": 1}]}]})",
     "data/scenes/levels/0.json: /A: components[0].type: missing"},
    {"unknown field",
     {},
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "bogus": 1}]}]})",
     "data/scenes/levels/0.json: /A: Probe.bogus: unknown field"},
    {"wrong type in a child",
     {},
     R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "speed": "fast"}]}]}]})",
     R"(data/scenes/levels/0.json: /A/B: Probe.speed: expected a number, got "fast")"},
    {"wrong item in a list",
     {},
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "values": [1, 2.5]}]}]})",
     "data/scenes/levels/0.json: /A: Probe.values: item 1: expected a whole number, got 2.5"},
    {"number too large for a float",
     {},
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": 1e300}]}]})",
     "data/scenes/levels/0.json: /A: Probe.speed: expected a number from -3.40282e+38 to 3.40282e+38, got "
     "1e+300"},
    {"bad transform",
     {},
     R"({"objects": [{"name": "A", "position": [1, 2, 3, 4]}]})",
     "data/scenes/levels/0.json: /A: position: expected [x, y] or [x, y, z], got [1, 2, 3, 4]"},
    {"missing name",
     {},
     R"({"objects": [{"name": "A", "children": [{"name": "B"}, {"tag": "Player"}]}]})",
     "data/scenes/levels/0.json: /A: children[1].name: missing"},
    {"unknown object key",
     {},
     R"({"objects": [{"name": "A", "colour": [1, 0, 0]}]})",
     "data/scenes/levels/0.json: /A: colour: unknown field"},
    {"overrides on a plain object",
     {},
     R"({"objects": [{"name": "A", "overrides": {}}]})",
     "data/scenes/levels/0.json: /A: overrides: unknown field"},
    {"dangling object reference",
     {},
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "A/Nowhere"}]}]})",
     R"(data/scenes/levels/0.json: /A: Probe.target: no object at "A/Nowhere")"},
    {"component reference to an object without that component",
     {},
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "marker": "/B"}]}, {"name": "B"}]})",
     R"(data/scenes/levels/0.json: /A: Probe.marker: "/B" has no Marker component)"},
    {"dot in a scene file",
     {},
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "."}]}]})",
     R"(data/scenes/levels/0.json: /A: Probe.target: "." names the root of a prefab instance, and this scene file is none)"},
    {"unknown template",
     {},
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "spawn": "Ghost"}]}]})",
     R"(data/scenes/levels/0.json: /A: Probe.spawn: no prefab named "Ghost")"},
    {"unknown binding handler",
     {},
     R"({"objects": [{"name": "A", "components": [
         {"type": "Probe", "onClick": {"target": "/A", "component": "Probe", "handler": "Jump"}}]}]})",
     R"(data/scenes/levels/0.json: /A: Probe.onClick: Probe has no handler "Jump")"},
    {"binding target without the component",
     {},
     R"({"objects": [{"name": "A", "components": [
         {"type": "Probe", "onClick": {"target": "B", "component": "Probe", "handler": "Hit"}}]}, {"name": "B"}]})",
     R"(data/scenes/levels/0.json: /A: Probe.onClick: "B" has no Probe component)"},
    {"missing prefab",
     {},
     R"({"objects": [{"name": "A", "children": [{"prefab": "Ghost"}]}]})",
     R"(data/scenes/levels/0.json: /A/Ghost: prefab: no prefab named "Ghost")"},
    {"prefab cycle",
     {{"Outer", R"({"name": "Outer", "children": [{"prefab": "Inner"}]})"},
      {"Inner", R"({"name": "Inner", "children": [{"prefab": "Outer", "name": "Again"}]})"}},
     R"({"objects": [{"prefab": "Outer"}]})",
     "data/prefabs/Inner.json: /Inner/Again: prefab: prefab cycle: Outer -> Inner -> Outer"},
    {"error inside a prefab names the prefab's file",
     {{"Ball",
       R"({"name": "Ball", "children": [{"name": "Aim", "components": [{"type": "Probe", "count": true}]}]})"}},
     R"({"objects": [{"prefab": "Ball"}]})",
     "data/prefabs/Ball.json: /Ball/Aim: Probe.count: expected a whole number, got true"},
    {"override path that names no object",
     {{"Ball", R"({"name": "Ball", "children": [{"name": "Aim", "children": [{"name": "Dot0"}]}]})"}},
     R"({"objects": [{"prefab": "Ball", "name": "Player", "overrides": {"Aim/Dot9": {"active": false}}}]})",
     R"(data/scenes/levels/0.json: /Player: overrides["Aim/Dot9"]: no object at "Aim/Dot9")"},
    {"unknown key in an override",
     {{"Ball", R"({"name": "Ball", "children": [{"name": "Aim"}]})"}},
     R"({"objects": [{"prefab": "Ball", "overrides": {"Aim": {"prefab": "Ball"}}}]})",
     "data/scenes/levels/0.json: /Ball/Aim: prefab: unknown field"},
    {"wrong type merged into a prefab's component",
     {{"Ball", R"({"name": "Ball", "components": [{"type": "Probe"}]})"}},
     R"({"objects": [{"prefab": "Ball", "name": "P", "components": [{"type": "Probe", "tint": [1, 0]}]}]})",
     "data/scenes/levels/0.json: /P: Probe.tint: expected [r, g, b] or [r, g, b, a] with values from 0 to 1, "
     "got [1, 0]"},
    {"relative reference in a prefab broken by an override",
     {{"Ball",
       R"({"name": "Ball", "components": [{"type": "Probe", "target": "Aim"}], "children": [{"name": "Aim"}]})"}},
     R"({"objects": [{"prefab": "Ball", "name": "P", "overrides": {"Aim": {"name": "Sight"}}}]})",
     R"(data/scenes/levels/0.json: /P: Probe.target: no object at "Aim" (relative to /P))"},
    {"absolute reference in a prefab checked where it is instanced",
     {{"Gun", R"({"name": "Gun", "components": [{"type": "Probe", "marker": "/Hud"}]})"}},
     R"({"objects": [{"name": "Hud"}, {"prefab": "Gun"}]})",
     R"(data/scenes/levels/0.json: /Gun: Probe.marker: "/Hud" has no Marker component)"},
    {"particle count beyond what storage may be reserved for",
     {},
     R"({"objects":[{"name":"E","components":[{"type":"ParticleEmitter","maxParticles":2147483647}]}]})",
     "data/scenes/levels/0.json: /E: ParticleEmitter.maxParticles: expected a number from 0 to 100000, got "
     "2147483647"},
    {"burst count beyond the particle limit",
     {},
     R"({"objects":[{"name":"E","components":[{"type":"ParticleEmitter","bursts":[{"count":100001}]}]}]})",
     R"(data/scenes/levels/0.json: /E: ParticleEmitter.bursts: item 0: burst "count": expected a whole number from 0 to 100000)"},
    {"ball of radius 0",
     {},
     R"({"objects": [{"name": "Ball", "components": [{"type": "CircleCollider2D", "radius": 0}]}]})",
     "data/scenes/levels/0.json: /Ball: CircleCollider2D.radius: expected a number from 0.001 to 10000, got "
     "0"},
    {"negative side of a box",
     {},
     R"({"objects": [{"name": "A", "children": [{"name": "Wall", "components": [
         {"type": "BoxCollider2D", "size": [1, -2]}]}]}]})",
     "data/scenes/levels/0.json: /A/Wall: BoxCollider2D.size: expected a number from 0.001 to 10000, got -2"},
    {"negative random size of a particle",
     {},
     R"({"objects": [{"name": "E", "components": [{"type": "ParticleEmitter", "startSize": [-1, 1]}]}]})",
     "data/scenes/levels/0.json: /E: ParticleEmitter.startSize: expected a number from 0 to 1000, got -1"},
    {"trail kept for longer than a minute",
     {},
     R"({"objects": [{"name": "T", "components": [{"type": "TrailRenderer", "time": 1e6}]}]})",
     "data/scenes/levels/0.json: /T: TrailRenderer.time: expected a number from 0 to 60, got 1e+06"},
    {"reference through a name two siblings share",
     {},
     R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "/B/C"}]},
                     {"name": "B", "children": [{"name": "C"}, {"name": "C"}]}]})",
     R"(data/scenes/levels/0.json: /A: Probe.target: "/B/C" is ambiguous: 2 objects are named "C" under /B)"},
    {"relative reference in a prefab through a name two siblings share",
     {{"Ball", R"({"name": "Ball", "components": [{"type": "Probe", "target": "Aim/Dot"}],
                   "children": [{"name": "Aim", "children": [{"name": "Dot"}]}, {"name": "Aim"}]})"}},
     R"({"objects": [{"prefab": "Ball"}]})",
     R"(data/prefabs/Ball.json: /Ball: Probe.target: "Aim/Dot" is ambiguous: 2 objects are named "Aim" under /Ball)"},
    {"collider on an object of scale 0",
     {},
     R"({"objects": [{"name": "Wall", "scale": [0, 1], "components": [{"type": "BoxCollider2D"}]}]})",
     "data/scenes/levels/0.json: /Wall: scale: expected a world scale (with the parents') from 0.001 to "
     "10000 on x "
     "and y for a collider, got [0, 1]"},
    {"collider under a parent of negative scale",
     {},
     R"({"objects": [{"name": "A", "scale": [1, -2], "children": [
         {"name": "Ball", "components": [{"type": "CircleCollider2D", "radius": 0.5}]}]}]})",
     "data/scenes/levels/0.json: /A/Ball: scale: expected a world scale (with the parents') from 0.001 to "
     "10000 "
     "on x and y for a collider, got [1, -2]"},
    {"collider of absurd scale in a prefab",
     {{"Block", R"({"name": "Block", "scale": [3e38, 1], "components": [{"type": "BoxCollider2D"}]})"}},
     R"({"objects": [{"prefab": "Block"}]})",
     "data/prefabs/Block.json: /Block: scale: expected a world scale (with the parents') from 0.001 to 10000 "
     "on x "
     "and y for a collider, got [3e+38, 1]"},
    {"JSON syntax error",
     {},
     "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}",
     "data/scenes/levels/0.json: line 3, column 18: syntax error while parsing object key - unexpected '}'; "
     "expected string literal"},
    {"not a scene",
     {},
     R"([{"name": "A"}])",
     R"(data/scenes/levels/0.json: expected {"objects": [OBJECT, ...]}, got [{"name": "A"}])"},
};

TEST_F(DataLoaderTest, MalformedDataGivesFileObjectPathFieldAndReason) {
  for (const ErrorCase& c : kErrorCases) {
    SCOPED_TRACE(c.what);
    // Files left by the case before would still be found by the next library, such as a Ball
    // prefab with other content.
    fs::remove_all(dir());
    for (const auto& [name, text] : c.prefabs) {
      Write("prefabs/" + name + ".json", text);
    }
    Write("scenes/levels/0.json", c.scene);
    try {
      // Making the library is inside the try as well, because some faults are found while listing
      // the files and others only when the scene is read.
      Library().Scene("0");
      // ADD_FAILURE records the failure and goes on, whereas FAIL would leave the test and skip
      // the remaining cases.
      ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
      // The conversion to std::string makes this a comparison of the text; two char pointers would
      // be compared as addresses.
      EXPECT_EQ(e.what(), std::string(c.error));
    }
  }
}

// The three names break the rule in different ways: a leading zero, which would give level 3 a
// second spelling, a letter after the digits, and a sign.
TEST_F(DataLoaderTest, LevelFilesMustBeNamedByPlainNumbers) {
  for (const char* name : {"03", "1a", "-1"}) {
    SCOPED_TRACE(name);
    fs::remove_all(dir());
    // A valid level lies beside the bad one, so the bad name is the only thing left to complain
    // about.
    Write("scenes/levels/0.json", R"({"objects": []})");
    Write(std::string("scenes/levels/") + name + ".json", R"({"objects": []})");
    try {
      // No scene is asked for: making the library lists the level files, and that alone must
      // throw.
      Library();
      ADD_FAILURE() << "listed";
    } catch (const DataError& e) {
      EXPECT_EQ(e.what(), "data/scenes/levels/" + std::string(name) +
                              ".json: a level file is named by its number, in decimal without leading zeros "
                              "(0.json, 1.json, ...)");
    }
  }
}

// Folders below prefabs/ do not separate names, so the Ball in shared/ clashes with the one above
// it. The message starts with one file and names the other, which shows both places to look at.
TEST_F(DataLoaderTest, DuplicatePrefabNamesAreAnError) {
  Write("prefabs/Ball.json", R"({"name": "Ball"})");
  Write("prefabs/shared/Ball.json", R"({"name": "Ball"})");
  try {
    Library().Prefab("Ball");
    ADD_FAILURE() << "loaded";
  } catch (const DataError& e) {
    EXPECT_STREQ(
        e.what(),
        R"(data/prefabs/shared/Ball.json: prefab "Ball" is defined by data/prefabs/Ball.json already)");
  }
}

// A prefab that reads fine but names a broken template must not stay cached as good.
TEST_F(DataLoaderTest, BrokenTemplateFailsEveryReadOfThePrefabThatNamesIt) {
  // Spawner's own text has no fault. The error is in Star, which is read because the spawn field
  // names it, and so the message gives Star's file.
  Write("prefabs/Spawner.json", R"({"name": "Spawner", "components": [{"type": "Probe", "spawn": "Star"}]})");
  Write("prefabs/Star.json", R"({"name": "Star", "components": [{"type": "Marker", "value": "big"}]})");
  DataLibrary& library = Library();
  // The second round is the point of the test: if the first had left Spawner in the cache, this
  // one would return it without an error.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    try {
      library.Prefab("Spawner");
      ADD_FAILURE() << "loaded";
    } catch (const DataError& e) {
      EXPECT_STREQ(e.what(),
                   R"(data/prefabs/Star.json: /Star: Marker.value: expected a whole number, got "big")");
    }
    // LoadedPrefab shows what the library has kept, and after a failed read that must be nothing.
    EXPECT_EQ(library.LoadedPrefab("Spawner"), nullptr);
  }
  EXPECT_THROW(library.ValidateAll(), DataError);
}

// ---- Listing and caching -------------------------------------------------------------------------------

TEST_F(DataLoaderTest, SceneNamesAreBootTheLevelsInNumericOrderThenTheFinale) {
  // The files are written out of order, and 10 is among them because sorting the names as text
  // would put it before 2. The notes.txt file shows that only JSON files count as levels.
  for (const char* file : {"scenes/levels/10.json", "scenes/levels/2.json", "scenes/levels/0.json",
                           "scenes/Boot.json", "scenes/GameOverScene.json"}) {
    Write(file, R"({"objects": []})");
  }
  Write("scenes/levels/notes.txt", "not a level");
  EXPECT_EQ(Library().SceneNames(), (std::vector<std::string>{"Boot", "0", "2", "10", "GameOverScene"}));

  // Listing does not demand a complete game: without its file, Boot is just left out. Completeness
  // is what CheckGameScenes tests.
  fs::remove(dir() / "scenes" / "Boot.json");
  EXPECT_EQ(Library().SceneNames(), (std::vector<std::string>{"0", "2", "10", "GameOverScene"}));
}

TEST_F(DataLoaderTest, GameScenesNeedBootLevelsWithoutGapsAndTheFinale) {
  struct Case {
    std::vector<const char*> files;
    const char* error;  // null: a game
  };
  // Each incomplete set leads to the first file that is missing. With levels 0, 1, 2, 4 and 10
  // that is level 3, and the message names 4, the next level that exists, not 10. With level 1
  // alone the gap message is given, since "at least one level" is for a game without any.
  const Case cases[] = {
      {{"scenes/Boot.json", "scenes/levels/0.json", "scenes/levels/1.json", "scenes/GameOverScene.json"},
       nullptr},
      {{"scenes/levels/0.json", "scenes/GameOverScene.json"},
       "data/scenes/Boot.json: missing: the game starts with this scene"},
      {{"scenes/Boot.json", "scenes/GameOverScene.json"},
       "data/scenes/levels/0.json: missing: the game needs at least one level"},
      {{"scenes/Boot.json", "scenes/levels/1.json", "scenes/GameOverScene.json"},
       "data/scenes/levels/0.json: missing: levels are numbered from 0 with no gap, and level 1 exists"},
      {{"scenes/Boot.json", "scenes/levels/0.json", "scenes/levels/1.json", "scenes/levels/2.json",
        "scenes/levels/4.json", "scenes/levels/10.json", "scenes/GameOverScene.json"},
       "data/scenes/levels/3.json: missing: levels are numbered from 0 with no gap, and level 4 exists"},
      {{"scenes/Boot.json", "scenes/levels/0.json"},
       "data/scenes/GameOverScene.json: missing: winning the last level opens this scene"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error != nullptr ? c.error : "complete");
    fs::remove_all(dir());
    for (const char* file : c.files) {
      Write(file, R"({"objects": []})");
    }
    // The complete set has no message to compare, so it only has to pass without throwing.
    if (c.error == nullptr) {
      EXPECT_NO_THROW(Library().CheckGameScenes());
      continue;
    }
    try {
      Library().CheckGameScenes();
      ADD_FAILURE() << "accepted";
    } catch (const DataError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

// Guards the cache from two sides: reading again must give the same definition, and an instance
// must merge into a copy of its prefab, not into the prefab itself.
TEST_F(DataLoaderTest, DefinitionsAreReadOnceAndNotChangedByInstances) {
  Write("prefabs/Ball.json", R"({"name": "Ball", "components": [{"type": "Probe", "count": 1}]})");
  Write(
      "scenes/levels/0.json",
      R"({"objects": [{"prefab": "Ball", "components": [{"type": "Probe", "count": 2}], "children": [{"name": "C"}]}]})");
  DataLibrary& library = Library();
  const SceneDef& scene = library.Scene("0");
  // Compares addresses, not contents: an equal definition read a second time would fail here.
  EXPECT_EQ(&library.Scene("0"), &scene);
  const ObjectDef& ball = library.Prefab("Ball");
  EXPECT_EQ(&library.Prefab("Ball"), &ball);
  EXPECT_EQ(library.FindPrefab("Ball"), &ball);
  EXPECT_EQ(library.FindPrefab("Nope"), nullptr);
  // The scene's instance adds the child C and sets count to 2. The cached Ball must still have no
  // children and a count of 1, or the next instance would inherit changes made for this one.
  EXPECT_TRUE(ball.children.empty());
  EXPECT_EQ(ball.components.at(0).fields.at(0).value, 1);
  EXPECT_EQ(scene.roots.at(0).components.at(0).fields.at(0).value, 2);
  EXPECT_NO_THROW(library.ValidateAll());
}

// ---- Instances -----------------------------------------------------------------------------------------

TEST_F(DataLoaderTest, InstanceMergesComponentsAppliesOverridesAndAppendsChildren) {
  // What the instance writes replaces the prefab's value key by key, and the rest is kept: the
  // position becomes [5, 6, 7], while the tag stays "Ball". Components are matched by type, so
  // Probe gets count 7 and keeps speed 2, and Marker is added as new. The keys in overrides are
  // paths from the instance's root and do not include its name.
  LoadLevel(R"({"objects": [{
      "prefab": "Ball", "name": "Player", "position": [5, 6, 7], "rotation": 90,
      "components": [{"type": "Probe", "count": 7}, {"type": "Marker", "value": 3}],
      "children": [{"name": "Extra"}],
      "overrides": {
        "Aim": {"tag": "Aim", "children": [{"name": "Dot2"}]},
        "Aim/Dot0": {"active": false, "position": [3, 4], "scale": [2, 2],
                     "components": [{"type": "Marker", "value": 9}], "children": [{"name": "Spark"}]}}}]})",
            {{"Ball", R"({"name": "Ball", "tag": "Ball", "position": [1, 2],
                "components": [{"type": "Probe", "count": 1, "speed": 2}],
                "children": [{"name": "Aim", "children": [
                  {"name": "Dot0", "components": [{"type": "Marker", "value": 1}]}, {"name": "Dot1"}]}]})"}});

  SceneObject& player = At("/Player");
  EXPECT_EQ(player.LocalPosition(), Vec3(5, 6, 7));
  EXPECT_EQ(player.LocalRotation(), 90);
  EXPECT_EQ(player.Tag(), "Ball");
  // Two and not three: the Probe in the scene changes the prefab's Probe instead of adding
  // another.
  ASSERT_EQ(player.Components().size(), 2u);
  EXPECT_EQ(Get<Probe>("/Player").count, 7);
  EXPECT_EQ(Get<Probe>("/Player").speed, 2);
  EXPECT_EQ(Get<Marker>("/Player").value, 3);
  ASSERT_EQ(player.ChildCount(), 2u);
  // Children from the instance come after the prefab's own, so the indices of the prefab's
  // children do not shift.
  EXPECT_EQ(player.Child(0)->Name(), "Aim");
  EXPECT_EQ(player.Child(1)->Name(), "Extra");

  SceneObject& aim = At("/Player/Aim");
  EXPECT_EQ(aim.Tag(), "Aim");
  // Dot0 and Dot1 come from the prefab, and the override appends Dot2.
  ASSERT_EQ(aim.ChildCount(), 3u);
  EXPECT_EQ(aim.Child(2)->Name(), "Dot2");

  SceneObject& dot = At("/Player/Aim/Dot0");
  EXPECT_FALSE(dot.IsActiveSelf());
  EXPECT_EQ(dot.LocalPosition(), Vec3(3, 4, 0));
  // A missing third number is filled in by meaning: 0 for the position above, but 1 for a scale,
  // as 0 would flatten the object.
  EXPECT_EQ(dot.LocalScale(), Vec3(2, 2, 1));
  ASSERT_EQ(dot.Components().size(), 1u);
  EXPECT_EQ(Get<Marker>("/Player/Aim/Dot0").value, 9);
  EXPECT_NE(dot.FindChild("Spark"), nullptr);
}

TEST_F(DataLoaderTest, RelativePathsStartAtTheInstanceOfTheFileThatWritesThem) {
  // The same Gun is used in three ways: unchanged as Left, with a target written by the scene as
  // Right, and inside Turret with an override from Turret's file. After merging, one component can
  // therefore hold paths from different files, each with its own starting point.
  LoadLevel(
      R"({"objects": [
      {"name": "Hud", "components": [{"type": "Marker", "value": 5}]},
      {"prefab": "Gun", "name": "Left"},
      {"prefab": "Gun", "name": "Right", "components": [{"type": "Probe", "target": "Hud"}]},
      {"prefab": "Turret", "name": "T"}]})",
      {{"Gun", R"({"name": "Gun", "components": [{"type": "Probe", "target": "Barrel", "marker": "/Hud"}],
                "children": [{"name": "Barrel"}, {"name": "Self", "components": [{"type": "Probe", "target": "."}]}]})"},
       {"Turret", R"({"name": "Turret", "children": [{"name": "Base"},
                {"prefab": "Gun", "overrides": {"Self": {"components": [{"type": "Probe", "target": "Base"}]}}}]})"}});

  EXPECT_EQ(Get<Probe>("/Left").target.Get(), &At("/Left/Barrel"));
  // A dot is the root of the instance, here Left, and not the object Self that carries the
  // component.
  EXPECT_EQ(Get<Probe>("/Left/Self").target.Get(), &At("/Left"));
  EXPECT_EQ(Get<Probe>("/Left").marker.Get(), &Get<Marker>("/Hud"));
  // Written in the scene file: from the scene's roots.
  EXPECT_EQ(Get<Probe>("/Right").target.Get(), &At("/Hud"));
  // Only target was replaced on Right. The marker still comes from Gun's file, and its leading
  // slash makes it start at the scene's roots.
  EXPECT_EQ(Get<Probe>("/Right").marker.Get(), &Get<Marker>("/Hud"));
  // Written in Turret's file, on an object of the Gun inside it: from the Turret's root.
  EXPECT_EQ(Get<Probe>("/T/Gun/Self").target.Get(), &At("/T/Base"));
  // Turret's file does not touch this field, so "Barrel" still starts at the Gun, although the Gun
  // is now a child of T.
  EXPECT_EQ(Get<Probe>("/T/Gun").target.Get(), &At("/T/Gun/Barrel"));
}

TEST_F(DataLoaderTest, FieldsOfEveryKindAreRead) {
  // The bindings point across, A to B and B to A, so at least one of them names an object that
  // comes later in the file. One has an argument and the other has none.
  LoadLevel(R"({"objects": [
      {"name": "A", "components": [{"type": "Probe", "count": -3, "speed": 2.5, "offset": [1, 2], "tint": [0.5, 0, 1],
        "values": [4, 5], "target": null, "spawn": "Star",
        "onClick": {"target": "/B", "component": "Probe", "handler": "SetLevel", "arg": 4}}]},
      {"name": "B", "components": [{"type": "Probe", "onClick": {"target": "A", "component": "Probe", "handler": "Hit"}}]}]})",
            {{"Star", R"({"name": "Star"})"}});
  Probe& a = Get<Probe>("/A");
  EXPECT_EQ(a.count, -3);
  EXPECT_EQ(a.speed, 2.5f);
  EXPECT_EQ(a.offset, Vec3(1, 2, 0));
  // Three numbers make an opaque colour, as alpha defaults to 1.
  EXPECT_EQ(a.tint, (Color{0.5f, 0, 1, 1}));
  EXPECT_EQ(a.values, (std::vector<int>{4, 5}));
  // An explicit null and a key that is left out, like marker, both give an empty reference.
  EXPECT_FALSE(a.target);
  EXPECT_FALSE(a.marker);
  ASSERT_TRUE(a.spawn);
  EXPECT_EQ(a.spawn.Def()->name, "Star");

  Probe& b = Get<Probe>("/B");
  // Runs SetLevel(4) on B's Probe, whose level was -1 until now.
  a.onClick.Invoke();
  EXPECT_EQ(b.level, 4);
  b.onClick.Invoke();
  EXPECT_EQ(a.hits, 1);
}

// ---- Instantiation -------------------------------------------------------------------------------------

TEST_F(DataLoaderTest, CreationStepsRunWhenTheWholeSceneExists) {
  // First stands before Later in the file. If creation steps ran while objects were still being
  // built, First would find neither the object nor its target.
  LoadLevel(R"({"objects": [
      {"name": "First", "components": [{"type": "Probe", "target": "Later"}]},
      {"name": "Later"}]})");
  const Probe& first = Get<Probe>("/First");
  EXPECT_TRUE(first.isCreated);
  EXPECT_TRUE(first.sawLater);
  EXPECT_TRUE(first.sawTarget);
}

TEST_F(DataLoaderTest, InactiveObjectsStayInactive) {
  // Kid is active itself but has an inactive parent, which separates the object's own flag from
  // the state that counts in the hierarchy.
  LoadLevel(R"({"objects": [
      {"name": "Off", "active": false, "components": [{"type": "Probe"}],
       "children": [{"name": "Kid", "components": [{"type": "Probe"}]}]},
      {"name": "On", "components": [{"type": "Probe", "target": "Off/Kid"}]}]})");
  EXPECT_FALSE(At("/Off").IsActiveSelf());
  EXPECT_FALSE(At("/Off").IsActiveInHierarchy());
  EXPECT_TRUE(At("/Off/Kid").IsActiveSelf());
  EXPECT_FALSE(At("/Off/Kid").IsActiveInHierarchy());
  // Neither creation step has run: being inactive through a parent holds it back just as the
  // object's own flag does.
  EXPECT_FALSE(Get<Probe>("/Off").isCreated);
  EXPECT_FALSE(Get<Probe>("/Off/Kid").isCreated);
  // Find passes over inactive objects, while the path lookup behind At reaches them. The same name
  // can thus give null here and an object above.
  EXPECT_EQ(engine.Find("Off"), nullptr);
  // References resolve to inactive objects too, so data can point to something that is switched on
  // later.
  EXPECT_EQ(Get<Probe>("/On").target.Get(), &At("/Off/Kid"));
}

TEST_F(DataLoaderTest, TemplateIsCopiedAtAWorldPlaceUnderARotatedParent) {
  LoadLevel(R"({"objects": [
      {"name": "Hud", "components": [{"type": "Marker"}]},
      {"name": "Holder", "position": [10, 0], "rotation": 90, "scale": [2, 2],
       "components": [{"type": "Probe", "spawn": "Star"}]}]})",
            {{"Star", R"({"name": "Star", "rotation": 45, "scale": [3, 3],
                "components": [{"type": "Probe", "target": "Glow", "marker": "/Hud"}],
                "children": [{"name": "Glow", "position": [1, 0]}]})"}});
  SceneObject& holder = At("/Holder");
  // The position and rotation passed in are in world space, although the parent is moved, turned
  // and scaled. The point (10, 5) is 5 units from Holder, which is 2.5 in Holder's own space
  // because of its scale of 2. The angle 30 replaces the template's 45 and is not added to
  // Holder's 90.
  SceneObject& star = Instantiate(engine, Get<Probe>("/Holder").spawn, {10, 5, 0}, 30, &holder);

  EXPECT_EQ(star.Parent(), &holder);
  EXPECT_TRUE(Vec3::Approx(star.Position(), {10, 5, 0}));
  EXPECT_NEAR(star.Rotation(), 30, 1e-4);
  // The template's scale is kept as a local scale, so under Holder the copy appears six times the
  // normal size.
  EXPECT_EQ(star.LocalScale(), Vec3(3, 3, 1));
  const Probe& probe = *star.Get<Probe>();
  EXPECT_TRUE(probe.isCreated);
  // The copy must be in place before its creation step runs; otherwise OnCreate would see some
  // other position.
  EXPECT_TRUE(Vec3::Approx(probe.createdAt, {10, 5, 0}));
  EXPECT_EQ(probe.target.Get(), star.FindChild("Glow"));
  // The leading slash is looked up in the live scene, outside the copy, while "Glow" above is
  // found within it.
  EXPECT_EQ(probe.marker.Get(), &Get<Marker>("/Hud"));
  EXPECT_TRUE(trace.warnings.empty());

  // Without a parent the copy becomes a root, so its local position equals the world position.
  SceneObject& root = Instantiate(engine, Get<Probe>("/Holder").spawn, {1, 2, 3}, 0, nullptr);
  EXPECT_EQ(root.Parent(), nullptr);
  EXPECT_EQ(root.LocalPosition(), Vec3(1, 2, 3));
  // The second copy refers to its own Glow, not to the first copy's: references are resolved for
  // each copy.
  EXPECT_EQ(root.Get<Probe>()->target.Get(), root.FindChild("Glow"));
}

TEST_F(DataLoaderTest, TemplateReferenceMissingFromTheLiveSceneStaysEmptyWithAWarning) {
  // The two references fail differently: Hud exists but has no Marker, and Gone does not exist.
  // For a prefab placed by a scene file the first is an error when reading. A template is only
  // copied into a running scene, so there it becomes a warning and an empty reference.
  LoadLevel(
      R"({"objects": [{"name": "Hud"}, {"name": "Spawner", "components": [{"type": "Probe", "spawn": "Star"}]}]})",
      {{"Star", R"({"name": "Star", "active": false,
                "components": [{"type": "Probe", "marker": "/Hud", "target": "/Gone"}]})"}});
  SceneObject& star = Instantiate(engine, Get<Probe>("/Spawner").spawn, {}, 0, nullptr);
  // The template's own active flag carries over to the copy. References are still resolved, and
  // warned about, although the creation step does not run.
  EXPECT_FALSE(star.IsActiveSelf());
  EXPECT_FALSE(star.Get<Probe>()->isCreated);
  EXPECT_FALSE(star.Get<Probe>()->marker);
  EXPECT_FALSE(star.Get<Probe>()->target);
  // The list fixes the number and the order of the warnings as well as their text.
  EXPECT_EQ(trace.warnings,
            (std::vector<std::string>{
                R"(Star (template): /Star: Probe.marker: "/Hud" has no Marker component in the scene; )"
                "the reference stays empty",
                R"(Star (template): /Star: Probe.target: no object at "/Gone" in the scene; )"
                "the reference stays empty"}));
}

// A template may name a prefab that instances the prefab naming it, or itself: no instance cycle.
TEST_F(DataLoaderTest, TemplatesMayNameEachOther) {
  // Reading Seed needs Tree, and Tree needs both itself as a template and Seed as a child. A check
  // that treated template names like children would report a cycle here, or never finish.
  Write("prefabs/Seed.json", R"({"name": "Seed", "components": [{"type": "Probe", "spawn": "Tree"}]})");
  Write("prefabs/Tree.json", R"({"name": "Tree", "components": [{"type": "Probe", "spawn": "Tree"}],
                                 "children": [{"prefab": "Seed"}]})");
  DataLibrary& library = Library();
  const ObjectDef& seed = library.Prefab("Seed");
  // Tree was never asked for by name: reading Seed loaded it as well.
  ASSERT_NE(library.LoadedPrefab("Tree"), nullptr);

  // A copy holds its template as a link to a definition and does not build it, so this makes one
  // Seed and no Tree. Each further Instantiate goes one step along the chain.
  SceneObject& copy = Instantiate(engine, Template(&seed), {}, 0, nullptr);
  const Template& tree = copy.Get<Probe>()->spawn;
  ASSERT_TRUE(tree);
  SceneObject& grown = Instantiate(engine, tree, {}, 0, nullptr);
  // Comparing the definitions by address shows that the links lead to one shared Tree rather than
  // to copies of it.
  EXPECT_EQ(grown.Get<Probe>()->spawn.Def(), tree.Def());
  EXPECT_EQ(grown.FindChild("Seed")->Get<Probe>()->spawn.Def(), tree.Def());
}

TEST_F(DataLoaderTest, ParsedTextInstantiatesLikeAFile) {
  Write("prefabs/Star.json", R"({"name": "Star", "children": [{"name": "Glow"}]})");
  DataLibrary& library = Library();
  // The second argument only names the text in error messages; no file test.json is written.
  // Prefabs named in the text still come from the library's folder.
  const SceneDef scene = library.ParseScene(
      R"({"objects": [{"prefab": "Star", "components": [{"type": "Probe", "target": "Star/Glow"}]}]})",
      "test.json");
  InstantiateScene(engine, scene);
  // The target is written in the scene text, not in Star's file, so its path starts at the scene's
  // roots and has to include "Star".
  EXPECT_EQ(Get<Probe>("/Star").target.Get(), &At("/Star/Glow"));
  EXPECT_TRUE(Get<Probe>("/Star").isCreated);
  try {
    // The bad name cannot be used for the object's path, so the message falls back to the prefab's
    // name, Star.
    library.ParseScene(R"({"objects": [{"prefab": "Star", "name": 3}]})", "test.json");
    ADD_FAILURE() << "parsed";
  } catch (const DataError& e) {
    EXPECT_STREQ(e.what(), "test.json: /Star: name: expected a text, got 3");
  }
}

}  // namespace
}  // namespace ink
