/*
 * Drives whole game sessions from short scripts, without a window, and checks what comes back: the
 * run's result, the trace records and the engine's own state. Each test writes a tiny game to a
 * scratch folder through the fixture, makes a driver on it and calls Run one or more times. Runs
 * on one driver continue the same session, so the pointer, preferences, frame count and records
 * carry over. The expected exit codes are 0 for success, 1 for a failure while loading or playing
 * and 2 for a script or options that cannot be used.
 */
#include "app/headless_driver.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "app/tiny_game_data.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/button.hpp"

namespace ink {
namespace {

using driver_test::TinyGameData;

// Gives each test its own copy of the tiny game, so a test may rewrite a data file without
// touching the others.
class HeadlessDriverTest : public ::testing::Test {
 protected:
  // Sets only the data folder; the other options keep their defaults, among them the first scene,
  // Boot, and 60 frames per second.
  SessionOptions Options() const { return {.dataDir = data_.Path()}; }

  // Runs a script that must succeed.
  static void RunOk(HeadlessDriver& driver, std::string_view script) {
    // The name given here opens the messages of failed commands, as in "t.script:2: ...".
    const RunResult result = driver.Run(script, "t.script");
    // A fatal assertion leaves only this helper, which must return void for it; the calling test
    // is marked failed but goes on.
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.exitCode, 0);
  }
  // Picks the records of one kind, in trace order, from all runs of the driver so far. They are
  // copies, so they do not change when the driver runs again.
  static std::vector<TraceRecord> RecordsOf(const HeadlessDriver& driver, std::string_view event) {
    std::vector<TraceRecord> found;
    for (const TraceRecord& record : driver.Records()) {
      if (record["event"] == event) {
        found.push_back(record);
      }
    }
    return found;
  }

  TinyGameData data_;
};

TEST_F(HeadlessDriverTest, StartsTheFirstSceneAndTracesIt) {
  HeadlessDriver driver(Options());
  RunOk(driver, "expect scene Boot\nexpect exists /Canvas/Play/Label\n");
  const auto scenes = RecordsOf(driver, "scene");
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0]["name"], "Boot");
  // The first scene is traced before any frame has run, hence frame 0.
  EXPECT_EQ(scenes[0]["frame"], 0);
}

// The camera sees 10 x 5.625 world units on the 1080 x 1920 screen, centred on the origin.
TEST_F(HeadlessDriverTest, PointerCommandsReachInputAsScreenPixels) {
  HeadlessDriver driver(Options());
  // The empty script starts the session without running a frame; the engine, and so its input, can
  // be asked for only after that. The reference is then used across all the later runs.
  const Input& input = [&]() -> const Input& {
    RunOk(driver, "");
    return driver.GetEngine().Get<Input>();
  }();

  RunOk(driver, "press 1 2\nframes 1");
  EXPECT_TRUE(input.PointerWentDown());
  // 1920 pixels over 10 units make 192 pixels a unit, and the origin lies at (540, 960). So x is
  // 540 + 1 * 192 = 732, and y is 960 - 2 * 192 = 576, since pixels count downwards.
  EXPECT_FLOAT_EQ(input.PointerPosition().x, 732);
  EXPECT_FLOAT_EQ(input.PointerPosition().y, 576);

  RunOk(driver, "move -2.8125 -5\nframes 1");
  EXPECT_FALSE(input.PointerWentDown());
  EXPECT_TRUE(input.PointerHeld());
  // The lower left corner of the view: 540 - 2.8125 * 192 = 0 and 960 + 5 * 192 = 1920. The
  // tolerance allows for float rounding in the conversion.
  EXPECT_NEAR(input.PointerPosition().x, 0, 1e-3);
  EXPECT_NEAR(input.PointerPosition().y, 1920, 1e-3);

  // The -px commands skip the camera and give pixels directly.
  RunOk(driver, "move-px 10 20\nframes 1");
  EXPECT_FLOAT_EQ(input.PointerPosition().x, 10);
  EXPECT_FLOAT_EQ(input.PointerPosition().y, 20);

  RunOk(driver, "release\nframes 1");
  EXPECT_TRUE(input.PointerWentUp());
  EXPECT_FALSE(input.PointerHeld());

  // A key does not take a frame of its own, so press and key are both seen in the single frame
  // that follows.
  RunOk(driver, "press-px 5 6\nkey escape\nframes 1");
  EXPECT_TRUE(input.PointerWentDown());
  EXPECT_FLOAT_EQ(input.PointerPosition().x, 5);
  EXPECT_TRUE(input.KeyPressed(Key::Escape));
  EXPECT_FALSE(input.KeyPressed(Key::Space));
}

TEST_F(HeadlessDriverTest, ClickPressesAndReleasesOnTheButtonsCentre) {
  HeadlessDriver driver(Options());
  RunOk(driver, "frames 1");  // the canvas is laid into the camera's view before the first frame
  Engine& engine = driver.GetEngine();
  auto* button = engine.FindPath("/Canvas/Play")->Get<Button>();
  ASSERT_NE(button, nullptr);
  int clicks = 0;
  // The button's list stores the address of this handler, so it has to stay in place for as long
  // as clicks may arrive.
  const HandlerInfo countClicks{"Count", false, [&](Component&, int) { ++clicks; }};
  button->onClick.push_back({button->Object().GetRef<Component>(), &countClicks, 0});

  const std::int64_t frame = engine.FrameCount();
  RunOk(driver, "click /Canvas/Play");
  EXPECT_EQ(clicks, 1);
  // The count was taken just before the click, so the click itself must run both frames; the
  // script asks for none.
  EXPECT_EQ(engine.FrameCount(), frame + 2);  // the press on one frame, the release on the next
  EXPECT_TRUE(engine.Get<Input>().PointerWentUp());
  // The pointer stays at the button's centre after the release, which shows where the click
  // landed.
  EXPECT_FLOAT_EQ(engine.Get<Input>().PointerPosition().x, 810);
  EXPECT_FLOAT_EQ(engine.Get<Input>().PointerPosition().y, 1440);

  // Pressing beside it does not click.
  RunOk(driver, "press-px 10 10\nframes 1\nrelease\nframes 1");
  EXPECT_EQ(clicks, 1);
}

// A path, a name and a tag must all lead to the same button. A selector that matches several
// objects is refused instead of clicking the first.
TEST_F(HeadlessDriverTest, ClickFindsItsButtonByAnySelectorOfOneObject) {
  HeadlessDriver driver(Options());
  RunOk(driver, "frames 1");
  auto* button = driver.GetEngine().FindPath("/Canvas/Play")->Get<Button>();
  int clicks = 0;
  const HandlerInfo countClicks{"Count", false, [&](Component&, int) { ++clicks; }};
  button->onClick.push_back({button->Object().GetRef<Component>(), &countClicks, 0});

  // tag:Button selects only the active one of the two buttons.
  RunOk(driver, "click name:Play\nclick tag:Button\nclick /Canvas/Play");
  // One click for each of the three selectors.
  EXPECT_EQ(clicks, 3);
  const RunResult result = driver.Run("frames 1\nclick /Canvas/*", "t.script");
  EXPECT_EQ(result.message,
            "t.script:2: click: /Canvas/* selects 2 objects, not one: /Canvas/Play, /Canvas/Hidden");
  // The refused click must not have pressed either object.
  EXPECT_EQ(clicks, 3);
}

// What the game reads of the pointer in one frame: "down X,Y", "held X,Y", "up X,Y" (pixels), both
// edges as "down+up X,Y", "-" when the pointer is idle.
std::string PointerState(const Input& input) {
  // Down is asked before held, so that the first frame of a press reads as "down" and only the
  // later ones as "held".
  std::string state = input.PointerWentDown() ? "down" : input.PointerHeld() ? "held" : "";
  if (input.PointerWentUp()) {
    // "down+up" would mean that a press and its release fell into one frame. No row below expects
    // it, so a driver that merges the two fails.
    state += state.empty() ? "up" : "+up";
  }
  if (state.empty()) {
    return "-";
  }
  const Vec2 at = input.PointerPosition();
  return state + " " + std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y));
}

// The driver adds a frame between two pointer commands only when the script has none there. In the
// first row "frames 1" supplies just the last of the three frames; the press and the move each get
// an added one. The row split into two runs shows that a pointer command still waiting for its
// frame is remembered from one run to the next.
TEST_F(HeadlessDriverTest, EachPointerCommandReachesTheGameOnAFrameOfItsOwn) {
  const struct {
    std::vector<std::string> runs;  // scripts run one after the other on one driver
    std::vector<std::string> frames;
  } cases[] = {
      {{"press-px 10 20\nmove-px 30 40\nrelease\nframes 1"}, {"down 10,20", "held 30,40", "up 30,40"}},
      // Frames already between them: the script runs as written, with no frame added.
      {{"press-px 10 20\nframes 1\nmove-px 30 40\nframes 1\nrelease\nframes 1"},
       {"down 10,20", "held 30,40", "up 30,40"}},
      {{"press-px 10 20\nwait 0.01\nrelease\nframes 1"}, {"down 10,20", "up 10,20"}},
      {{"press-px 10 20\nrelease\nframes 2"}, {"down 10,20", "up 10,20", "-"}},
      // Neither a key, nor "frames 0", nor the end of a run is a frame.
      {{"press-px 10 20\nframes 0\nkey space\nmove-px 30 40\nframes 1"}, {"down 10,20", "held 30,40"}},
      {{"press-px 10 20", "move-px 30 40\nframes 1"}, {"down 10,20", "held 30,40"}},
      // A click right after a release does not swallow it.
      {{"press-px 10 20\nframes 1\nrelease\nclick /Canvas/Play"},
       {"down 10,20", "up 10,20", "down 810,1440", "up 810,1440"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.runs.front());
    std::vector<std::string> frames;  // outlives the driver, whose engine holds the hook
    HeadlessDriver driver(Options());
    RunOk(driver, "frames 1");  // the canvas is laid into the camera's view before the first frame
    const Input& input = driver.GetEngine().Get<Input>();
    // Writes down one state per frame before the game's update. It is added after the layout
    // frame, so that frame is not in the list.
    driver.GetEngine().AddHook(FrameStage::kBeforeUpdate,
                               [&](double) { frames.push_back(PointerState(input)); });
    for (const std::string& run : c.runs) {
      RunOk(driver, run);
    }
    // Comparing whole lists also catches a frame too many or too few.
    EXPECT_EQ(frames, c.frames);
  }
}

TEST_F(HeadlessDriverTest, CommandsThatCannotActStopTheRunWithTheirLine) {
  const std::pair<std::string, std::string> cases[] = {
      {"click /Canvas/Nope", "t.script:2: click: no object at /Canvas/Nope"},
      {"click /Ball", "t.script:2: click: /Ball has no RectTransform to click"},
      {"expect text /Ball \"x\"", "t.script:2: expect text: /Ball has no Text"},
      {"expect speed /Canvas 0", "t.script:2: expect speed: /Canvas has no Rigidbody2D"},
  };
  for (const auto& [line, message] : cases) {
    HeadlessDriver driver(Options());
    const RunResult result = driver.Run("frames 1\n" + line + "\nframes 5\n", "t.script");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.message, message);
    // The first line runs one frame and the last would add five, making at least 6; a count of 3
    // or less shows that the last line never ran.
    EXPECT_LE(driver.GetEngine().FrameCount(), 3) << "the lines after the failure ran";
  }
}

TEST_F(HeadlessDriverTest, PointerInWorldUnitsNeedsACamera) {
  // Replaces the first scene with one that has no camera. This has to happen before the driver
  // starts and loads it.
  data_.Write("scenes/Boot.json", R"({"objects": [{"name": "Empty"}]})");
  HeadlessDriver driver(Options());
  const RunResult result = driver.Run("press-px 1 1\npress 0 0\n", "t.script");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.message,
            "t.script:2: press: the scene has no main camera to turn world units into pixels");
}

// Waiting is counted in frames, seconds times frames per second: 0.5 at 60 is 30, and 0.51 gives
// 30.6, which becomes 31. The last row adds 7 plain frames to 60 waited ones.
TEST_F(HeadlessDriverTest, WaitRunsTheFramesOfItsSecondsEvenWhenTheGameIsPaused) {
  const struct {
    int fps;
    std::string script;
    int frames;
  } cases[] = {{60, "wait 0.5", 30},
               {60, "wait 0.51", 31},
               {50, "wait 0.1", 5},
               {60, "wait 0", 0},
               {60, "frames 7\nwait 1", 67}};
  for (const auto& c : cases) {
    SessionOptions options = Options();
    options.fps = c.fps;
    HeadlessDriver driver(options);
    // Starts the session so that there is an engine to pause; it runs no frame, so the counts
    // below begin at 0.
    RunOk(driver, "");
    // If wait measured game time, it would never end here.
    driver.GetEngine().SetTimeScale(0);  // the game's pause: game time stands still
    RunOk(driver, c.script);
    EXPECT_EQ(driver.GetEngine().FrameCount(), c.frames) << c.script << " at " << c.fps << " fps";
  }
}

TEST_F(HeadlessDriverTest, DumpsObjectsChildrenAndTagsAndSaysWhichAreMissing) {
  HeadlessDriver driver(Options());
  RunOk(driver, "dump /Nope /Nope/* /Canvas/* tag:Button /Ball\n");
  const auto dumps = RecordsOf(driver, "dump");
  ASSERT_EQ(dumps.size(), 1u);
  const TraceRecord& objects = dumps[0]["objects"];
  // One entry for each missing selector, two for the canvas's children, one for the tag and one
  // for the ball: 6, in the order of the selectors.
  ASSERT_EQ(objects.size(), 6u);
  EXPECT_EQ(objects[0], TraceRecord({{"path", "/Nope"}, {"found", false}}));
  EXPECT_EQ(objects[1], TraceRecord({{"path", "/Nope"}, {"found", false}}));
  // Children, inactive ones included; the tag only finds active objects.
  EXPECT_EQ(objects[2]["path"], "/Canvas/Play");
  EXPECT_EQ(objects[3]["path"], "/Canvas/Hidden");
  EXPECT_EQ(objects[3]["activeInHierarchy"], false);
  EXPECT_EQ(objects[4]["path"], "/Canvas/Play");

  const TraceRecord& play = objects[2];
  EXPECT_EQ(play["tag"], "Button");
  EXPECT_EQ(play["childCount"], 1);
  EXPECT_EQ(play["color"], TraceRecord({1.0, 0.0, 0.0, 1.0}));
  EXPECT_EQ(play["visible"], true);
  EXPECT_EQ(play["interactable"], true);
  // A dump leaves out the fields of parts the object lacks, rather than writing them as null or
  // zero.
  EXPECT_FALSE(play.contains("sortingOrder"));
  EXPECT_FALSE(play.contains("velocity"));

  const TraceRecord& ball = objects[5];
  EXPECT_EQ(ball["found"], true);
  EXPECT_EQ(ball["activeInHierarchy"], true);
  EXPECT_EQ(ball["position"], TraceRecord({1.0, 2.0, 0.0}));
  EXPECT_EQ(ball["localPosition"], TraceRecord({1.0, 2.0, 0.0}));
  EXPECT_EQ(ball["rotation"], 0.0);
  EXPECT_EQ(ball["scale"], TraceRecord({1.0, 1.0, 1.0}));
  EXPECT_EQ(ball["velocity"], TraceRecord({0.0, 0.0}));
  EXPECT_EQ(ball["collider"], TraceRecord({{"enabled", true}, {"trigger", false}}));
  EXPECT_EQ(ball["sortingOrder"], 3);
  EXPECT_FALSE(ball.contains("text"));

  RunOk(driver, "dump /Canvas/Play/Label /*\n");
  // The second record is taken because those of the first run are still kept. It is copied by
  // value, since the list it comes from is a temporary that ends with this statement.
  const TraceRecord second = RecordsOf(driver, "dump")[1]["objects"];
  // The label and the scene's three root objects.
  ASSERT_EQ(second.size(), 4u);
  EXPECT_EQ(second[0]["text"], "Play");
  EXPECT_EQ(second[1]["path"], "/Main Camera");
  EXPECT_EQ(second[3]["path"], "/Ball");
}

// Each expectation, once holding and once not, on line 2 of its script.
TEST_F(HeadlessDriverTest, ExpectationsPassOrReportWhatTheyFound) {
  // An empty second string means that the expectation holds; otherwise it is the message after the
  // "t.script:2: " prefix. Positions and speeds allow 0.01 unless the line gives its own
  // tolerance: 1.005 passes for a ball at 1, 1.5 does not, but 1.5 within 0.6 does.
  const std::pair<std::string, std::string> cases[] = {
      {"expect scene Boot", ""},
      {"expect scene Level", "expect scene: expected \"Level\", found \"Boot\""},
      {"expect pref Coins 5", ""},
      {"expect pref Coins 6", "expect pref: Coins: expected 6, found 5"},
      {"expect pref Name \"Ann\"", ""},
      {"expect pref Name 0", "expect pref: Name: expected 0, found \"Ann\""},
      {"expect pref Gone absent", ""},
      {"expect pref Coins absent", "expect pref: Coins: expected absent, found 5"},
      {"expect pref Gone \"\"", "expect pref: Gone: expected \"\", found absent"},
      {"expect active /Canvas/Play true", ""},
      {"expect active /Canvas/Hidden true", "expect active: /Canvas/Hidden: expected active, found inactive"},
      {"expect active /Canvas/Gone false", "expect active: no object at /Canvas/Gone"},
      {"expect exists /Canvas/Hidden", ""},
      {"expect exists /Canvas/Gone", "expect exists: expected an object at /Canvas/Gone, found none"},
      {"expect missing /Canvas/Gone", ""},
      {"expect missing /Ball", "expect missing: expected no object at /Ball, found one"},
      {"expect text /Canvas/Play/Label \"Play\"", ""},
      {"expect text /Canvas/Play/Label \"Stop\"",
       "expect text: /Canvas/Play/Label: expected \"Stop\", found \"Play\""},
      {"expect position /Ball 1.005 2", ""},
      {"expect position /Ball 1.5 2 0.6", ""},
      {"expect position /Ball 1.5 2", "expect position: /Ball: expected (1.5, 2) within 0.01, found (1, 2)"},
      {"expect speed /Ball 0", ""},
      {"expect speed /Ball 4 0.5", "expect speed: /Ball: expected speed 4 within 0.5, found 0"},
      {"expect count tag:Button 1", ""},
      {"expect count /Canvas/* 2", ""},
      {"expect count /Nope/* 0", ""},
      {"expect count tag:Star 3", "expect count: tag:Star: expected 3 objects, found 0"},
      {"expect log \"from the test\"", ""},
      {"expect log \"never written\"",
       "expect log: expected a log line containing \"never written\", found none"},
      {"expect sound splat", ""},
      {"expect sound music", "expect sound: expected the sound \"music\" to have played, found none"},
  };
  for (const auto& [line, error] : cases) {
    HeadlessDriver driver(Options());
    // The preferences the rows read. This run also starts the session, whose log and trace are
    // used next.
    RunOk(driver, "pref set Coins 5\npref set Name \"Ann\"");
    driver.GetEngine().GetLog().SetEcho(false);
    driver.GetEngine().GetLog().Message("a line from the test");
    // Sounds are reported straight to the trace, so no audio data is needed. Only "splat" counts
    // as played; a "stop" of "music" must not satisfy "expect sound".
    driver.GetEngine().GetTrace()->OnSound("splat", "oneshot", 1, 1);
    driver.GetEngine().GetTrace()->OnSound("music", "stop", 1, 1);
    const RunResult result = driver.Run("frames 1\n" + line + "\n", "t.script");
    if (error.empty()) {
      EXPECT_TRUE(result.ok) << line << ": " << result.message;
    } else {
      EXPECT_EQ(result.exitCode, 1) << line;
      EXPECT_EQ(result.message, "t.script:2: " + error);
    }
  }
}

TEST_F(HeadlessDriverTest, ExpectSpeedReadsTheBody) {
  HeadlessDriver driver(Options());
  RunOk(driver, "");
  // Speed is the length of the velocity: (3, 4) gives 5. The dump shows the two parts unchanged
  // after a frame.
  driver.GetEngine().FindPath("/Ball")->Get<Rigidbody2D>()->SetVelocity({3, 4});
  RunOk(driver, "frames 1\nexpect speed /Ball 5\ndump /Ball");
  EXPECT_EQ(RecordsOf(driver, "dump")[0]["objects"][0]["velocity"], TraceRecord({3.0, 4.0}));
}

TEST_F(HeadlessDriverTest, PrefCommandsWriteTheStoreAndTheTrace) {
  HeadlessDriver driver(Options());
  RunOk(driver,
        "pref set Coins 25\nexpect pref Coins 25\n"
        "pref set Coins \"many\"\nexpect pref Coins \"many\"\n"
        "pref clear\nexpect pref Coins absent\n");
  // The fallback of -1 comes back, so the key is gone from the store itself and not just from what
  // the script sees.
  EXPECT_EQ(driver.Session().Store().GetInt("Coins", -1), -1);
  const auto prefs = RecordsOf(driver, "pref");
  // Two sets and one clear; the expectations in between write no preference records.
  ASSERT_EQ(prefs.size(), 3u);
  EXPECT_EQ(prefs[0]["key"], "Coins");
  EXPECT_EQ(prefs[0]["value"], 25);
  EXPECT_EQ(prefs[1]["value"], "many");
  EXPECT_EQ(prefs[2]["clear"], true);
}

// The state outlasts the run that set it: the app is still paused between the two scripts, until
// "foreground".
TEST_F(HeadlessDriverTest, BackgroundAndForegroundPauseTheApp) {
  HeadlessDriver driver(Options());
  RunOk(driver, "background\nframes 1");
  EXPECT_TRUE(driver.GetEngine().IsApplicationPaused());
  RunOk(driver, "foreground");
  EXPECT_FALSE(driver.GetEngine().IsApplicationPaused());
}

// The script mixes waits, fractional pointer positions, a click, a preference and dumps, so that
// anything varying between runs, such as a clock time or an unstable order, would show up in the
// text.
TEST_F(HeadlessDriverTest, TheSameScriptGivesAByteIdenticalTrace) {
  const std::string script =
      "wait 0.25\npress 1 2\nmove 0.3333 -1.7\nframes 3\nrelease\nclick /Canvas/Play\n"
      "pref set K 1\ndump /* /Canvas/*\nwait 0.1\ndump tag:Ball\n";
  std::string traces[2];
  for (std::string& trace : traces) {
    // The stream is declared outside the inner block so that it outlives the driver writing to it.
    // The text is read only after the driver is gone and can write no more.
    std::ostringstream out;
    {
      HeadlessDriver driver(Options(), &out);
      RunOk(driver, script);
    }
    trace = out.str();
  }
  EXPECT_EQ(traces[0], traces[1]);
  // Guards against two traces that are equal only because nothing was written.
  EXPECT_NE(traces[0].find("\"event\":\"dump\""), std::string::npos);
}

TEST_F(HeadlessDriverTest, ScriptErrorsRunNothing) {
  HeadlessDriver driver(Options());
  const RunResult result = driver.Run("frames 10\nfly 3\n", "bad.script");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.message, "bad.script:2: unknown command \"fly\"");
  EXPECT_FALSE(driver.HasSession());
}

// Scene "0" of the tiny game names a type that does not exist. As the first scene it fails before
// any command, so the message carries no script line; loaded later, it is reported at the line
// whose frame performed the load.
TEST_F(HeadlessDriverTest, BrokenSceneDataStopsTheRunWithAClearMessage) {
  {
    SessionOptions options = Options();
    options.firstScene = "0";
    HeadlessDriver driver(options);
    const RunResult result = driver.Run("frames 1", "t.script");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.message.starts_with("the game data could not be loaded: ")) << result.message;
    EXPECT_NE(result.message.find("NoSuchType"), std::string::npos) << result.message;
  }
  {
    // A load asked for during the game fails at the end of the frame.
    HeadlessDriver driver(Options());
    RunOk(driver, "");
    driver.GetEngine().LoadScene("0");
    const RunResult result = driver.Run("frames 1\nframes 1", "t.script");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.message.starts_with("t.script:1: frames: a scene could not be loaded: "))
        << result.message;
    EXPECT_NE(result.message.find("NoSuchType"), std::string::npos) << result.message;
  }
}

// Options that cannot be used are found by Start alone, without a script. They give exit code 2,
// unlike broken data, which gives 1.
TEST_F(HeadlessDriverTest, UnusableOptionsAreUsageErrors) {
  const std::pair<SessionOptions, std::string> cases[] = {
      {{.dataDir = data_.Path(), .firstScene = "Nowhere"}, "there is no scene \"Nowhere\" in "},
      {{.dataDir = data_.Path(), .fps = 0}, "frames per second must be 1 or more, got 0"},
  };
  for (const auto& [options, message] : cases) {
    HeadlessDriver driver(options);
    const RunResult result = driver.Start();
    EXPECT_EQ(result.exitCode, 2);
    // Only the beginning is compared, because the message about the missing scene goes on after
    // "in" with text that the row leaves open.
    EXPECT_TRUE(result.message.starts_with(message)) << result.message;
  }
}

}  // namespace
}  // namespace ink
