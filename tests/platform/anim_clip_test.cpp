/*
 * Checks an animation system from JSON text to the values it leaves on scene objects. The text is
 * parsed into a ControllerDef; a test then either binds a track to an object and writes it at a
 * chosen time, or gives the definition to an Animator and runs engine frames. Results are read
 * back from the components, while a TraceRecorder collects triggers, state changes and problems in
 * the order they happen. Animators and the engine refer to definitions, a library and a recorder
 * that they do not own, so those have to be declared before the engine and outlive it. The last
 * tests feed the reader broken text and look for the place and the reason in the error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/anim/animation_library.hpp"
#include "platform/anim/animator.hpp"
#include "platform/anim/controller_reader.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "support/game_data.hpp"
#include "support/test_engine.hpp"
#include "support/trace_recorder.hpp"
#include "ui_test_support.hpp"

namespace ink {
namespace {

using support::TraceRecorder;

// The fixed name and path matter: the table of broken controllers expects every message to begin
// with them.
ControllerDef Controller(const std::string& json) {
  return ParseController(json, "Test", "data/anims/Test.json", support::PlatformRegistry());
}

// A controller of one clip "C" (played by the state "S") with a single track.
ControllerDef OneTrack(const std::string& track, float length, bool isLooping = false) {
  // The track text is pasted in unparsed between the array brackets, so a caller can pass several
  // tracks by separating the objects with commas. std::to_string writes a length of 2 as 2.000000,
  // which is still a valid JSON number.
  return Controller(R"({"states": [{"name": "S", "clip": "C"}], "clips": [{"name": "C", "length": )" +
                    std::to_string(length) + R"(, "isLooping": )" + (isLooping ? "true" : "false") +
                    R"(, "tracks": [)" + track + "]}]}");
}

// An animated object "/Hand" with a sprite, and descendants "Sprite", "Edge/Outline" (sprites) and
// "Label" (image and text), every property at a known starting value.
class AnimatedObject : public ::testing::Test {
 protected:
  // The recorder is attached before any object exists, so a problem raised while the scene is
  // being built would be captured too. The animator gets no controller here; each test supplies
  // its own.
  AnimatedObject() {
    engine.GetLog().SetEcho(false);
    engine.SetTrace(&sink);
    auto hand = engine.NewObject("Hand");
    // The start values differ from what the tracks write, so a channel that must stay untouched
    // can be told apart. A two-value position track, for example, has to leave z at 7, and a
    // two-value scale track has to leave z at 2.
    hand->SetLocalPosition({5, 6, 7});
    hand->SetLocalScale({2, 2, 2});
    hand->SetLocalRotation(10);
    hand->Add<SpriteRenderer>().SetColor(kStart);
    auto& sprite = engine.CreateObject("Sprite");
    sprite.Add<SpriteRenderer>().SetColor(kStart);
    auto& edge = engine.CreateObject("Edge");
    auto& outline = engine.CreateObject("Outline");
    outline.Add<SpriteRenderer>().SetColor(kStart);
    auto& label = engine.CreateObject("Label");
    label.Add<Image>().SetColor(kStart);
    label.Add<Text>().color = kStart;
    animator = &hand->Add<Animator>();
    // The move hands ownership to the engine and leaves "hand" unusable, so everything after this
    // goes through "root". The animator's address was taken beforehand and stays valid, because
    // the object itself does not move.
    root = &engine.Attach(std::move(hand));
    sprite.SetParent(root, false);
    edge.SetParent(root, false);
    outline.SetParent(&edge, false);
    label.SetParent(root, false);
  }

  // Four different channel values, so that swapped channels or an alpha overwritten by an rgb
  // track show up in a comparison.
  static constexpr Color kStart{0.1f, 0.2f, 0.3f, 0.4f};

  // An empty path means the root itself. Neither lookup is checked for null, so the path has to
  // name an existing descendant that carries a sprite renderer.
  SpriteRenderer& SpriteAt(const char* path) const {
    return *(path[0] == 0 ? root : root->FindChild(path))->Get<SpriteRenderer>();
  }
  // The expected values in the animator tests follow from the default step of 0.1 s. A rotation of
  // 360 degrees per second, for instance, moves 36 degrees in one frame.
  void Frames(int count, double seconds = 0.1) {
    for (int i = 0; i < count; ++i) {
      engine.RunFrame(seconds);
    }
  }

  // Declared before the engine: the animators hold these until the engine is gone.
  ControllerDef def;
  // A second definition for the test that swaps controllers. It sits beside "def" because the
  // animator ends up pointing at it and needs it for just as long.
  ControllerDef other;
  // The engine keeps this address from SetTrace. Members are destroyed in reverse order, so
  // standing above the engine keeps the recorder alive until the engine is gone.
  TraceRecorder sink;
  TestEngine engine{EngineDef{}};
  // Non-owning, like the animator pointer below: both point into the object that the engine owns
  // once it is attached.
  SceneObject* root = nullptr;
  Animator* animator = nullptr;
};

// ---- Sampling a clip ------------------------------------------------------------------------------

struct SampleCase {
  // Becomes the suffix of the generated test's name, so it has to be unique within the suite and
  // made of characters googletest accepts in a name.
  const char* name;
  // One track as a JSON object, pasted into a controller by OneTrack.
  const char* track;
  float t;                      // seconds into the clip
  // One of the words that Read compares against. It names the value to inspect, which need not be
  // the track's own property: an "alpha" track is checked through "color" or "outline".
  const char* property;         // what to read back
  std::vector<float> expected;  // the whole property, so channels a track leaves alone are checked too
};

class ClipSampling : public AnimatedObject, public ::testing::WithParamInterface<SampleCase> {
 protected:
  // Turns a property into a list of channels so that one comparison loop serves vectors, colours,
  // a single angle and a flag alike.
  std::vector<float> Read(const std::string& property) const {
    const auto rgba = [](Color c) { return std::vector<float>{c.r, c.g, c.b, c.a}; };
    if (property == "position") {
      const Vec3 p = root->LocalPosition();
      return {p.x, p.y, p.z};
    }
    if (property == "scale") {
      const Vec3 s = root->LocalScale();
      return {s.x, s.y, s.z};
    }
    if (property == "rotation") {
      return {root->LocalRotation()};
    }
    if (property == "color") {
      return rgba(SpriteAt("").GetColor());
    }
    if (property == "outline") {
      return rgba(SpriteAt("Edge/Outline").GetColor());
    }
    if (property == "image") {
      return rgba(root->FindChild("Label")->Get<Image>()->GetColor());
    }
    if (property == "text") {
      return rgba(root->FindChild("Label")->Get<Text>()->color);
    }
    if (property == "active") {
      // The flag becomes 1 or 0 to fit the float comparison. The object is fixed, so a case that
      // reads "active" has to animate "Sprite".
      return {root->FindChild("Sprite")->IsActiveSelf() ? 1.0f : 0.0f};
    }
    // A misspelt property fails here, and the empty result then also fails the size check in the
    // test, since the cases list at least one expected channel.
    ADD_FAILURE() << "no property " << property;
    return {};
  }
};

// Works without an Animator or any frames: the track is bound to the root and written once, so a
// failure points at sampling or binding and not at state handling.
TEST_P(ClipSampling, WritesTheValueAtT) {
  const SampleCase& c = GetParam();
  // The clip length of 2 is long enough for the latest key in the table, which is at 2 s. The
  // reader rejects a key that lies past the clip's length.
  def = OneTrack(c.track, 2);
  const TrackDef& track = def.clips[0].tracks[0];
  TrackTarget target;
  // Binding resolves the track's path and property starting from the root. A failure ends the test
  // here, before Write would use a target that was never found.
  ASSERT_TRUE(target.Bind(track, *root));
  target.Write(track, c.t);
  const std::vector<float> got = Read(c.property);
  // Has to stop the test on a mismatch, because the loop below indexes the expected values by the
  // size of what was read.
  ASSERT_EQ(got.size(), c.expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i], c.expected[i], 1e-5f) << c.track << " at " << c.t << ", channel " << i;
  }
}

// The smooth results follow from a cubic with flat ends, 3u² - 2u³. At u = 0.25 that is 0.1875 -
// 0.03125 = 0.15625. After the peak, 0.55 s is u = 0.1 of the way from 1.1 to 1: the curve gives
// 0.028, so 1.1 - 0.1 * 0.028 = 1.0972. Through the rising key at 1 s the slope is 1 instead of 0,
// which lowers the midpoint from 0.5 to 0.5 - 0.125 = 0.375. The last argument names the generated
// tests after their cases.
INSTANTIATE_TEST_SUITE_P(
    Tracks, ClipSampling,
    ::testing::Values(
        // Linear: on the keys, between them, and held outside them; z is kept when not given.
        SampleCase{"LinearAtFirstKey",
                   R"({"property": "position", "keys": [[0, 0, 0], [1, 2, -4]]})",
                   0,
                   "position",
                   {0, 0, 7}},
        SampleCase{"LinearBetweenKeys",
                   R"({"property": "position", "keys": [[0, 0, 0], [1, 2, -4]]})",
                   0.25f,
                   "position",
                   {0.5f, -1, 7}},
        SampleCase{"LinearOnInnerKey",
                   R"({"property": "rotation", "keys": [[0, 0], [0.5, 90], [1, 0]]})",
                   0.5f,
                   "rotation",
                   {90}},
        SampleCase{"LinearHeldAfterLastKey",
                   R"({"property": "rotation", "keys": [[0, 0], [0.5, 90]]})",
                   1.5f,
                   "rotation",
                   {90}},
        SampleCase{"HeldBeforeFirstKey",
                   R"({"property": "rotation", "keys": [[0.5, 30], [1, 90]]})",
                   0.2f,
                   "rotation",
                   {30}},
        SampleCase{"ThreeChannelScale",
                   R"({"property": "scale", "keys": [[0, 1, 1, 1], [1, 3, 5, 7]]})",
                   0.5f,
                   "scale",
                   {2, 3, 4}},
        SampleCase{"TwoChannelScaleKeepsZ",
                   R"({"property": "scale", "keys": [[0, 0, 0], [1, 1, 1]]})",
                   0.5f,
                   "scale",
                   {0.5f, 0.5f, 2}},
        // Smooth: eases out of and into end keys, passes rising keys, never overshoots a peak.
        SampleCase{"SmoothEasesAtTheEnds",
                   R"({"property": "rotation", "interpolation": "smooth",
                   "keys": [[0, 0], [1, 1]]})",
                   0.25f,
                   "rotation",
                   {0.15625f}},
        SampleCase{"SmoothMidpoint",
                   R"({"property": "rotation", "interpolation": "smooth",
                   "keys": [[0, 0], [1, 1]]})",
                   0.5f,
                   "rotation",
                   {0.5f}},
        SampleCase{"SmoothOnPeak",
                   R"({"property": "rotation", "interpolation": "smooth",
                   "keys": [[0, 0], [0.5, 1.1], [1, 1]]})",
                   0.5f,
                   "rotation",
                   {1.1f}},
        SampleCase{"SmoothAfterPeakStaysBelowIt",
                   R"({"property": "rotation", "interpolation": "smooth",
                   "keys": [[0, 0], [0.5, 1.1], [1, 1]]})",
                   0.55f,
                   "rotation",
                   {1.0972f}},
        SampleCase{"SmoothThroughRisingKey",
                   R"({"property": "rotation", "interpolation": "smooth",
                   "keys": [[0, 0], [1, 1], [2, 2]]})",
                   0.5f,
                   "rotation",
                   {0.375f}},
        // Colours: rgb keeps alpha, rgba sets all, alpha keeps rgb; on images and texts alike.
        SampleCase{"ColorKeepsAlpha",
                   R"({"property": "color", "keys": [[0, 1, 1, 1], [1, 0, 0, 0]]})",
                   0.5f,
                   "color",
                   {0.5f, 0.5f, 0.5f, 0.4f}},
        SampleCase{"ColorWithAlpha",
                   R"({"property": "color", "keys": [[0, 1, 0, 0, 1], [1, 0, 1, 0, 0]]})",
                   0.25f,
                   "color",
                   {0.75f, 0.25f, 0, 0.75f}},
        SampleCase{"AlphaKeepsColor",
                   R"({"property": "alpha", "keys": [[0, 1], [2, 0]]})",
                   1.5f,
                   "color",
                   {0.1f, 0.2f, 0.3f, 0.25f}},
        SampleCase{"ChildByPath",
                   R"({"path": "Edge/Outline", "property": "alpha", "keys": [[0, 0], [1, 1]]})",
                   0.5f,
                   "outline",
                   {0.1f, 0.2f, 0.3f, 0.5f}},
        SampleCase{"ImageAlpha",
                   R"({"path": "Label", "property": "imageAlpha", "keys": [[0, 1], [1, 0]]})",
                   0.75f,
                   "image",
                   {0.1f, 0.2f, 0.3f, 0.25f}},
        SampleCase{"ImageColor",
                   R"({"path": "Label", "property": "imageColor", "keys": [[0, 1, 0, 1]]})",
                   0.3f,
                   "image",
                   {1, 0, 1, 0.4f}},
        SampleCase{"TextColor",
                   R"({"path": "Label", "property": "textColor", "keys": [[0, 0, 0, 0, 1]]})",
                   0,
                   "text",
                   {0, 0, 0, 1}},
        SampleCase{"TextAlpha",
                   R"({"path": "Label", "property": "textAlpha", "keys": [[0, 0], [1, 1]]})",
                   1,
                   "text",
                   {0.1f, 0.2f, 0.3f, 1}},
        // "COMPONENT.FIELD" names an animatable field of the registry, as the short names do.
        SampleCase{"RegistryNameOfAnImageColour",
                   R"({"path": "Label", "property": "Image.color", "keys": [[0, 1, 0, 1]]})",
                   0.3f,
                   "image",
                   {1, 0, 1, 0.4f}},
        SampleCase{"RegistryNameOfASpriteColourWithAlpha",
                   R"({"path": "Edge/Outline", "property": "SpriteRenderer.color",
                   "keys": [[0, 0, 0, 0, 0], [1, 1, 1, 1, 1]]})",
                   0.5f,
                   "outline",
                   {0.5f, 0.5f, 0.5f, 0.5f}},
        // Active flags switch at their keys, not in between.
        SampleCase{"ActiveBeforeSwitch",
                   R"({"path": "Sprite", "property": "active",
                   "keys": [[0, true], [1, false]]})",
                   0.99f,
                   "active",
                   {1}},
        SampleCase{"ActiveOnSwitch",
                   R"({"path": "Sprite", "property": "active",
                   "keys": [[0, true], [1, false]]})",
                   1,
                   "active",
                   {0}}),
    [](const auto& info) { return std::string(info.param.name); });

// With a length of 1 the results are easy to read: a clip that plays once is clamped to 0..1, a
// looping one keeps the fraction. The two differ exactly at the end, where time 1 stays 1 for the
// first and becomes 0 for the second.
TEST(ClipTime, LoopsWrapAndOthersHoldTheirEnd) {
  const struct {
    bool isLooping;
    // Double, unlike the float result, because a state can run for a long time; the last case
    // wraps a million seconds and still has to land on 0.5.
    double stateSeconds;
    float expected;
  } cases[] = {
      {false, -1, 0},    {false, 0, 0}, {false, 0.3, 0.3f},  {false, 1, 1},           {false, 7.5, 1},
      {true, 0.3, 0.3f}, {true, 1, 0},  {true, 2.25, 0.25f}, {true, 1e6 + 0.5, 0.5f},
  };
  for (const auto& c : cases) {
    // The track list stays empty, as mapping the state's time to the clip's needs just the length
    // and the loop flag.
    const ClipDef clip{.name = "C", .length = 1, .isLooping = c.isLooping, .tracks = {}};
    EXPECT_NEAR(clip.ClipTime(c.stateSeconds), c.expected, 1e-4f)
        << (c.isLooping ? "looping" : "once") << " at " << c.stateSeconds;
  }
}

// A component of the test's own whose fields become animatable by one line each.
class Lamp : public Component {
 public:
  float brightness = 0;
  bool isOn = false;

  static ComponentType Describe() {
    // Each field is registered as a name with a pointer to its member. The type name and the field
    // name joined by a dot make the track property, as in "Lamp.brightness". The member's type
    // decides how it animates: the float is interpolated, the bool becomes a switch.
    return ComponentType::Of<Lamp>("Lamp")
        .AnimatedField("brightness", &Lamp::brightness)
        .AnimatedField("isOn", &Lamp::isOn);
  }
};

TEST(AnimatedFields, ANewFieldIsAnimatableByItsRegistryName) {
  // Holds Lamp and none of the platform's types, which the second half of the test depends on.
  Registry registry;
  registry.Add(Lamp::Describe());
  const ControllerDef def = ParseController(R"({"states": [{"name": "S", "clip": "C"}], "clips": [
      {"name": "C", "length": 2, "tracks": [
        {"path": "Bulb", "property": "Lamp.brightness", "keys": [[0, 0], [2, 1]]},
        {"path": "Bulb", "property": "Lamp.isOn", "keys": [[0, false], [1, true]]}]}]})",
                                            "Test", "data/anims/Test.json", registry);
  Engine engine{EngineDef{}};
  auto root = engine.NewObject("Root");
  auto& bulb = engine.CreateObject("Bulb");
  // The root is never attached to the engine; the local pointer keeps owning it. Binding and
  // writing work on such a detached tree because no animator is involved.
  bulb.SetParent(root.get(), false);
  Lamp& lamp = bulb.Add<Lamp>();
  const std::vector<TrackDef>& tracks = def.clips[0].tracks;
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_FALSE(tracks[0].IsSwitch());
  EXPECT_TRUE(tracks[1].IsSwitch()) << "a flag steps from key to key";
  // One time on each side of the flag's key at 1 s. At 0.5 the brightness is 0.25 and the lamp is
  // off; at 1.5 it is 0.75 and the lamp is on.
  for (const float t : {0.5f, 1.5f}) {
    SCOPED_TRACE(t);
    for (const TrackDef& track : tracks) {
      TrackTarget target;
      ASSERT_TRUE(target.Bind(track, *root));
      target.Write(track, t);
    }
    EXPECT_FLOAT_EQ(lamp.brightness, t / 2);
    EXPECT_EQ(lamp.isOn, t > 1);
  }
  // The platform's short names need the platform's types in the registry the reader is given.
  try {
    // "alpha" is shorthand for the colour of a sprite renderer, and this registry has no such
    // type. The error therefore names the full registry field and not the short word the data
    // used.
    ParseController(R"({"states": [{"name": "S", "clip": "C"}], "clips": [{"name": "C", "length": 1,
                      "tracks": [{"property": "alpha", "keys": [[0, 1]]}]}]})",
                    "Test", "data/anims/Test.json", registry);
    // Reached when the reader accepts the data instead of throwing.
    ADD_FAILURE() << "read";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("property: SpriteRenderer.color is no animatable field"),
              std::string::npos)
        << e.what();
  }
}

// Both ways of missing a target are covered: no object at the path, and an object without the
// needed component.
TEST_F(AnimatedObject, ATrackWithoutItsTargetWarnsOnceAndWritesNothing) {
  // Nothing at "Nowhere"; "Label" has no sprite renderer.
  def = OneTrack(R"({"path": "Nowhere", "property": "alpha", "keys": [[0, 0]]},
                    {"path": "Label", "property": "alpha", "keys": [[0, 0]]})",
                 1);
  animator->SetController(def);
  // Three frames but two problems expected: the warning comes once per track, not once per frame.
  // At 0.3 s the clip of 1 s is still playing, so later frames had the chance to repeat it.
  Frames(3);
  ASSERT_EQ(sink.problems.size(), 2u);
  EXPECT_NE(sink.problems[0].find("/Hand"), std::string::npos) << sink.problems[0];
  EXPECT_NE(sink.problems[0].find("track 0 (Nowhere alpha)"), std::string::npos) << sink.problems[0];
  EXPECT_NE(sink.problems[1].find("track 1 (Label alpha)"), std::string::npos) << sink.problems[1];
  // "Label" does have an image with an alpha of its own. The sprite property "alpha" must not fall
  // through to it, which would have set it to 0.
  EXPECT_EQ(root->FindChild("Label")->Get<Image>()->GetColor(), kStart);
}

// ---- Controllers ----------------------------------------------------------------------------------

// "Idle" loops a rotation 0..360 over 1 s; the trigger "Go" leads from any state to "Pop", which
// scales 0 -> 1 over 0.25 s and then returns to "Idle"; "Still" has no clip.
constexpr const char* kPopController = R"({
  "defaultState": "Idle",
  "states": [{"name": "Still"}, {"name": "Idle", "clip": "Spin"}, {"name": "Pop", "clip": "Grow"}],
  "clips": [
    {"name": "Spin", "length": 1, "isLooping": true,
     "tracks": [{"property": "rotation", "keys": [[0, 0], [1, 360]]}]},
    {"name": "Grow", "tracks": [{"property": "scale", "keys": [[0, 0, 0], [0.25, 1, 1]]}]}
  ],
  "transitions": [
    {"from": "any", "to": "Pop", "trigger": "Go"},
    {"from": "Pop", "to": "Idle", "atEnd": true}
  ]
})";

// SetController enters the default state immediately, so its time-0 values are visible before any
// frame has run.
TEST_F(AnimatedObject, StartsInTheDefaultStateAndLoops) {
  def = Controller(kPopController);
  animator->SetController(def);
  EXPECT_EQ(animator->CurrentState(), "Idle");
  EXPECT_FLOAT_EQ(root->LocalRotation(), 0) << "the state's first values are written at once";
  Frames(1);
  // One frame is 0.1 s of a 360 degree turn that lasts 1 s.
  EXPECT_NEAR(root->LocalRotation(), 36, 1e-3f);
  Frames(14);  // 1.5 s: half way through the second cycle
  EXPECT_NEAR(root->LocalRotation(), 180, 1e-2f);
  EXPECT_EQ(animator->CurrentState(), "Idle");
  EXPECT_TRUE(sink.anims.empty()) << "a loop is no state change";
}

// Follows "Go" from "Idle" to "Pop" and back by the clip's end, checking at each stage which state
// gets the frame's time.
TEST_F(AnimatedObject, ATriggerFiresItsTransitionOnceAndTheClipsEndLeadsBack) {
  def = Controller(kPopController);
  animator->SetController(def);
  Frames(2);
  animator->SetTrigger("Go");
  Frames(1);
  EXPECT_EQ(animator->CurrentState(), "Pop");
  EXPECT_FLOAT_EQ(root->LocalScale().x, 0) << "entered in this frame's step: its time-0 values";
  Frames(1);
  // 0.1 s into a growth that lasts 0.25 s is 0.1 / 0.25 = 0.4. The frame that entered "Pop" added
  // nothing to its time.
  EXPECT_NEAR(root->LocalScale().x, 0.4f, 1e-4f);
  Frames(2);  // 0.3 s in "Pop": past its end by 0.05 s
  EXPECT_EQ(animator->CurrentState(), "Idle");
  EXPECT_FLOAT_EQ(root->LocalScale().x, 1) << "the end the frame stepped over is written";
  EXPECT_NEAR(animator->StateTime(), 0.05, 1e-5) << "the rest of the frame goes to the next state";
  // The 0.05 s left over is already played in "Idle": 0.05 * 360 = 18 degrees. Had the remainder
  // been dropped, the rotation would be 0 here.
  EXPECT_NEAR(root->LocalRotation(), 18, 1e-2f);
  Frames(10);
  EXPECT_EQ(animator->CurrentState(), "Idle") << "the trigger was consumed";
  // An entry holds the object's path, a name, and true for a trigger being set or false for a
  // state being entered. Entering the default state through SetController leaves no entry.
  const std::vector<TraceRecorder::Anim> expected = {
      {"/Hand", "Go", true}, {"/Hand", "Pop", false}, {"/Hand", "Idle", false}};
  EXPECT_EQ(sink.anims, expected);
}

TEST_F(AnimatedObject, ATriggerStaysSetUntilATransitionTakesItAndResetTriggerClearsIt) {
  // The way from A to B asks for both the trigger and the end of the clip, so "Go" alone must not
  // fire it early.
  def = Controller(R"({"states": [{"name": "A", "clip": "C"}, {"name": "B"}], "clips": [
      {"name": "C", "length": 0.5, "tracks": [{"property": "rotation", "keys": [[0, 0], [0.5, 1]]}]}],
      "transitions": [{"from": "A", "to": "B", "trigger": "Go", "atEnd": true},
                      {"from": "B", "to": "A", "trigger": "Back"}]})");
  animator->SetController(def);
  animator->SetTrigger("Back");  // no transition from A takes it
  animator->SetTrigger("Go");    // waits for A's end
  // 0.4 s is still short of the clip's end at 0.5 s.
  Frames(4);
  EXPECT_EQ(animator->CurrentState(), "A");
  // The two entries are the triggers being set; no state has changed yet.
  EXPECT_EQ(sink.anims.size(), 2u);
  // The fifth frame brings the state time to 0.5, and reaching the end exactly is enough to count
  // as the end.
  Frames(1);
  // At A's end "Go" leads to B, where "Back", set long before, leads on to A in the same step.
  const std::vector<TraceRecorder::Anim> expected = {
      {"/Hand", "Back", true}, {"/Hand", "Go", true}, {"/Hand", "B", false}, {"/Hand", "A", false}};
  EXPECT_EQ(sink.anims, expected);
  EXPECT_EQ(animator->CurrentState(), "A");
  animator->SetTrigger("Go");
  animator->ResetTrigger("Go");
  // 0.8 s carries A past its end again. It stays, because the cleared trigger no longer meets the
  // transition's other condition.
  Frames(8);
  EXPECT_EQ(animator->CurrentState(), "A");
  // The four entries from before plus the second "Go". Resetting a trigger is not recorded.
  EXPECT_EQ(sink.anims.size(), 5u);
}

// Play takes effect inside the call: the state's first values are on the object before the next
// frame.
TEST_F(AnimatedObject, PlayRestartsAStateNow) {
  def = Controller(kPopController);
  animator->SetController(def);
  animator->Play("Pop");
  EXPECT_FLOAT_EQ(root->LocalScale().x, 0);
  Frames(2);
  // 0.2 s of the 0.25 s growth, 0.2 / 0.25 = 0.8. The scale is well away from 0 so that the
  // restart below is visible.
  EXPECT_NEAR(root->LocalScale().x, 0.8f, 1e-4f);
  animator->Play("Pop");
  EXPECT_EQ(animator->StateTime(), 0);
  EXPECT_FLOAT_EQ(root->LocalScale().x, 0) << "the same state starts over";
  Frames(1);
  EXPECT_NEAR(root->LocalScale().x, 0.4f, 1e-4f);
  animator->Play("Still");
  Frames(3);
  EXPECT_NEAR(root->LocalScale().x, 0.4f, 1e-4f) << "a state without a clip holds";
}

TEST_F(AnimatedObject, AClipThatEndedLeavesItsPropertiesToTheCode) {
  // No length is given, so the clip lasts until its last key at 0.2 s. No transition leaves the
  // state either, so the animator stays in "Fade" with a finished clip.
  def = Controller(R"({"states": [{"name": "Fade", "clip": "C"}], "clips": [{"name": "C",
      "tracks": [{"property": "alpha", "keys": [[0, 1], [0.2, 0]]}]}]})");
  animator->SetController(def);
  Frames(2);
  EXPECT_FLOAT_EQ(SpriteAt("").GetColor().a, 0);
  // Starting from the current colour changes nothing but the alpha when it is set again.
  Color seen = SpriteAt("").GetColor();
  seen.a = 0.6f;
  SpriteAt("").SetColor(seen);
  // If the finished clip kept writing its end value, these frames would pull the alpha back to 0.
  Frames(2);
  EXPECT_FLOAT_EQ(SpriteAt("").GetColor().a, 0.6f);
}

// Separates what a disabled animator still accepts, a new state and a trigger, from what it holds
// back, which is time and writes to the object.
TEST_F(AnimatedObject, ADisabledAnimatorNeitherAdvancesNorWrites) {
  def = Controller(kPopController);
  animator->SetController(def);
  Frames(2);
  animator->SetEnabled(false);
  // Neither 5 degrees here nor a scale of 3 below is a value the clips would be showing at this
  // point, so any write by the animator would be noticed.
  root->SetLocalRotation(5);
  root->SetLocalScale({3, 3, 3});
  animator->Play("Pop");
  animator->SetTrigger("Go");
  Frames(5);
  EXPECT_FLOAT_EQ(root->LocalRotation(), 5);
  EXPECT_FLOAT_EQ(root->LocalScale().x, 3);
  // The state changes at once even while disabled; its values wait until the animator is enabled.
  EXPECT_EQ(animator->CurrentState(), "Pop");
  EXPECT_EQ(animator->StateTime(), 0);
  animator->SetEnabled(true);
  EXPECT_FLOAT_EQ(root->LocalScale().x, 0) << "the state played while off shows from its start";
  // The waiting "Go" fires from any state, "Pop" itself included, so the state is entered anew and
  // the scale is 0. Without the trigger this frame would have brought it to 0.4.
  Frames(1);
  EXPECT_EQ(animator->CurrentState(), "Pop") << "the trigger set while off restarted it";
  EXPECT_FLOAT_EQ(root->LocalScale().x, 0);
}

// Here the whole object is switched off and on, and "Pop" was played before that, not during it.
// That earlier state is forgotten, in contrast to a state played while the animator is disabled.
TEST_F(AnimatedObject, AnAnimatorEnabledAgainStartsOverInTheDefaultState) {
  def = Controller(kPopController);
  animator->SetController(def);
  animator->Play("Pop");
  Frames(1);
  root->SetActive(false);
  Frames(2);
  root->SetActive(true);
  EXPECT_EQ(animator->CurrentState(), "Idle");
  EXPECT_FLOAT_EQ(root->LocalRotation(), 0);
  Frames(1);
  // 36 degrees is one frame's worth, so the two frames spent inactive did not count.
  EXPECT_NEAR(root->LocalRotation(), 36, 1e-3f);
}

TEST_F(AnimatedObject, ReplacingTheControllerStartsItsDefaultStateWithNoTriggers) {
  def = Controller(kPopController);
  // "Dim" also has a transition on "Go". A trigger carried over from the first controller would
  // therefore move the animator to "Lit" and be caught.
  other = Controller(R"({"defaultState": "Dim", "states": [{"name": "Lit"}, {"name": "Dim", "clip": "C"}],
      "clips": [{"name": "C", "length": 1,
                 "tracks": [{"path": "Edge/Outline", "property": "alpha", "keys": [[0, 1], [1, 0]]}]}],
      "transitions": [{"from": "Dim", "to": "Lit", "trigger": "Go"}]})");
  animator->SetController(def);
  animator->SetTrigger("Go");
  // No frame runs between setting the trigger and the swap, so "Go" is still waiting when the
  // controller is replaced.
  animator->SetController(other);
  // Compares addresses: the animator refers to the caller's definition and makes no copy, which is
  // why definitions have to outlive it.
  EXPECT_EQ(animator->Controller(), &other);
  EXPECT_EQ(animator->CurrentState(), "Dim");
  Frames(5);
  EXPECT_EQ(animator->CurrentState(), "Dim") << "the old controller's trigger is gone";
  EXPECT_NEAR(SpriteAt("Edge/Outline").GetColor().a, 0.5f, 1e-4f);
  // The outline's alpha goes on changing in these two frames, but the rotation belonged to the old
  // clip, which would have turned it by 72 degrees.
  const float rotation = root->LocalRotation();
  Frames(2);
  EXPECT_FLOAT_EQ(root->LocalRotation(), rotation) << "the old controller's tracks no longer play";
}

// A wrong name is reported and not fatal. The unknown state even becomes the current one, with no
// clip to play, and stays so until something leads out of it.
TEST_F(AnimatedObject, UnknownStatesAndTriggersWarn) {
  def = Controller(kPopController);
  animator->SetController(def);
  animator->Play("Dance");
  animator->SetTrigger("Jump");
  EXPECT_EQ(animator->CurrentState(), "Dance");
  ASSERT_EQ(sink.problems.size(), 2u);
  EXPECT_NE(sink.problems[0].find("no state \"Dance\""), std::string::npos) << sink.problems[0];
  EXPECT_NE(sink.problems[1].find("no trigger \"Jump\""), std::string::npos) << sink.problems[1];
  Frames(2);
  EXPECT_EQ(animator->CurrentState(), "Dance");
  animator->SetTrigger("Go");  // "any" transitions leave an unknown state too
  Frames(1);
  EXPECT_EQ(animator->CurrentState(), "Pop");
}

// The keys at 0.05 s and 0.15 s lie between the frames at 0.1 s and 0.2 s. Each frame then falls
// clearly on one side of a switch, and rounding of the summed time cannot change the result.
TEST_F(AnimatedObject, AClipCanSwitchObjectsOffAndOn) {
  def = Controller(R"({"states": [{"name": "Blink", "clip": "C"}], "clips": [{"name": "C", "length": 0.3,
      "tracks": [{"path": "Sprite", "property": "active", "keys": [[0, true], [0.05, false], [0.15, true]]}]}]})");
  animator->SetController(def);
  // Taken once up front, so the later checks do not depend on looking up a child that is switched
  // off.
  SceneObject& sprite = *root->FindChild("Sprite");
  EXPECT_TRUE(sprite.IsActiveSelf());
  Frames(1);
  EXPECT_FALSE(sprite.IsActiveSelf());
  Frames(1);
  EXPECT_TRUE(sprite.IsActiveSelf());
}

// Covers the way an animator gets its controller from data: a text field with a name, looked up in
// the library lent to the engine.
TEST(AnimatorController, TheControllerFieldNamesOneOfTheEnginesLibrary) {
  // The engine borrows the library and the animators point into it, so it is declared first and
  // destroyed last.
  AnimationLibrary library;
  library.Add(ParseController(kPopController, "Pop", "data/anims/Pop.json", support::PlatformRegistry()));
  TraceRecorder sink;
  TestEngine engine{EngineDef{}};
  engine.GetLog().SetEcho(false);
  engine.SetTrace(&sink);
  engine.Lend(library);
  // Both fields are set before the object is attached, and the tests read the controller right
  // after without running a frame. The returned reference stays valid because the engine takes
  // over the object along with its component.
  const auto make = [&](const char* name, const char* controller, bool isEnabled) -> Animator& {
    auto object = engine.NewObject(name);
    auto& animator = object->Add<Animator>();
    ui_test::SetField(animator, "controller", controller);
    ui_test::SetField(animator, "isEnabled", isEnabled);
    engine.Attach(std::move(object));
    return animator;
  };
  Animator& known = make("Known", "Pop", true);
  // The same address as the library's entry, so animators that name one controller share a single
  // definition.
  EXPECT_EQ(known.Controller(), library.Find("Pop"));
  EXPECT_EQ(known.CurrentState(), "Idle");
  EXPECT_TRUE(sink.problems.empty());

  Animator& off = make("Off", "Pop", false);
  EXPECT_FALSE(off.IsEnabled());
  engine.RunFrame(0.1);
  // The same frame advances "Known" and leaves this one at 0, so the stop comes from its own field
  // and not from the engine.
  EXPECT_EQ(off.StateTime(), 0);
  EXPECT_GT(known.StateTime(), 0);

  Animator& unknown = make("Unknown", "Nope", true);
  EXPECT_EQ(unknown.Controller(), nullptr);
  // A count of one also shows that "Known" and "Off" raised no problem.
  ASSERT_EQ(sink.problems.size(), 1u);
  EXPECT_NE(sink.problems[0].find("/Unknown"), std::string::npos) << sink.problems[0];
  EXPECT_NE(sink.problems[0].find("\"Nope\""), std::string::npos) << sink.problems[0];
}

// ---- Malformed controllers -------------------------------------------------------------------------

TEST(ControllerReader, BrokenDataIsRejectedNamingWhereAndWhy) {
  // Left open on purpose: the helpers append tracks and the closing brackets. The length of 0.5
  // matters to the cases, as a key at 0.6 has to be refused for lying past it.
  const std::string clip = R"("clips": [{"name": "Pop", "length": 0.5, "tracks": [)";
  // "S" plays a clip and "T" plays none, which lets the transition cases ask for a clip's end from
  // a state that has one and from a state that does not.
  const std::string state = R"("states": [{"name": "S", "clip": "Pop"}, {"name": "T"}])";
  const auto withTrack = [&](const std::string& track) { return "{" + state + ", " + clip + track + "]}]}"; };
  // Supplies a valid track, so the transition under test is the one thing left to reject.
  const auto withTransition = [&](const std::string& transition) {
    return "{" + state + ", " + clip + R"({"property": "alpha", "keys": [[0, 1]]}]}], "transitions": [)" +
           transition + "]}";
  };
  const struct {
    std::string text;
    // The part of the message that says where the fault lies. It is matched anywhere in the text,
    // so a case may give just the innermost part, such as "keys[2]".
    const char* where;
    const char* reason;
  } cases[] = {
      {"[]", "controller \"Test\"", "expected an object"},
      {"{\"clips\": []}", "controller \"Test\"", "states: missing"},
      {"{\"states\": []}", "states", "at least one"},
      {"{\"states\": [{\"name\": \"S\"}], \"speed\": 2}", "speed", "unknown field"},
      {"{\"states\": [{\"name\": \"S\"}, {\"name\": \"S\"}]}", "state \"S\"", "a second state"},
      {"{\"states\": [{\"name\": \"any\"}]}", "state \"any\"", "cannot name one"},
      {"{\"states\": [{\"clip\": \"C\"}]}", "states[0]: name", "missing"},
      {"{\"states\": [{\"name\": \"S\", \"clip\": \"C\"}]}", "state \"S\": clip", "no clip named \"C\""},
      {"{\"defaultState\": \"Z\", \"states\": [{\"name\": \"S\"}]}", "defaultState", "no state named \"Z\""},
      {R"({"states": [{"name": "S"}], "clips": [{"name": "C", "tracks": [{"property": "alpha", "keys": [[1, 1]]}]},
          {"name": "C", "tracks": [{"property": "alpha", "keys": [[1, 1]]}]}]})",
       "clip \"C\"", "a second clip"},
      {R"({"states": [{"name": "S"}], "clips": [{"name": "C"}]})", "clip \"C\"", "tracks: missing"},
      {R"({"states": [{"name": "S"}], "clips": [{"name": "C", "tracks": [{"property": "alpha", "keys": [[0, 1]]}]}]})",
       "clip \"C\"", "would last no time"},
      {R"({"states": [{"name": "S"}], "clips": [{"name": "C", "length": 0, "tracks": [{"property": "alpha", "keys": [[0, 1]]}]}]})",
       "clip \"C\": length", "above 0"},
      {withTrack(R"({"property": "alpha", "keys": [[0, 1], [0.6, 0]]})"), "clip \"Pop\": length",
       "past the clip's length"},
      {withTrack(R"({"property": "wobble", "keys": [[0, 1]]})"), "clip \"Pop\", track 0: property",
       "expected one of: position, scale"},
      {withTrack(R"({"keys": [[0, 1]]})"), "clip \"Pop\", track 0", "property: missing"},
      {withTrack(R"({"path": 3, "property": "alpha", "keys": [[0, 1]]})"), "track 0: path",
       "expected a text"},
      {withTrack(
           R"({"property": "alpha", "keys": [[0, 1]]}, {"path": "A/B", "property": "scale", "keys": [[0, 1]]})"),
       "clip \"Pop\", track 1 (A/B scale): keys[0]", "expected [time, 2 or 3 values]"},
      {withTrack(R"({"property": "color", "keys": [[0, 1, 1, 1], [0.1, 1, 1, 1, 1]]})"),
       "track 0 ((self) color): keys[1]", "same number of values (3 in key 0)"},
      {withTrack(R"({"property": "alpha", "keys": [[0, 1], [0.2, 0], [0.2, 1]]})"), "keys[2]",
       "times must increase"},
      {withTrack(R"({"property": "alpha", "keys": [[-0.1, 1]]})"), "keys[0]", "from 0"},
      {withTrack(R"({"property": "alpha", "keys": [[0, "1"]]})"), "keys[0]", "expected [time, 1 value]"},
      {withTrack(R"({"property": "alpha", "keys": []})"), "track 0 ((self) alpha): keys", "at least one"},
      {withTrack(R"({"property": "alpha", "interpolation": "cubic", "keys": [[0, 1]]})"), "interpolation",
       "expected one of: linear, smooth"},
      {withTrack(R"({"property": "active", "interpolation": "smooth", "keys": [[0, true]]})"),
       "interpolation", "takes no interpolation"},
      {withTrack(R"({"property": "active", "keys": [[0, 1]]})"), "keys[0]", "[time, true or false]"},
      {withTrack(R"({"property": "alpha", "keys": [[0, 1]], "curve": 1})"), "track 0: curve",
       "unknown field"},
      {withTrack(R"({"property": "Image.sprite", "keys": [[0, 1]]})"), "track 0: property",
       "Image.sprite is no animatable field"},
      {withTrack(R"({"property": "Nope.color", "keys": [[0, 1]]})"), "track 0: property",
       "Nope.color is no animatable field"},
      {withTrack(R"({"property": 3, "keys": [[0, 1]]})"), "track 0: property", "got 3"},
      {withTransition(R"({"from": "S", "to": "U", "atEnd": true})"), "transitions[0]: to",
       "no state named \"U\""},
      {withTransition(R"({"to": "S", "atEnd": true})"), "transitions[0]: from", "missing"},
      {withTransition(R"({"from": "S", "to": "T"})"), "transitions[0]", "needs a \"trigger\", \"atEnd\""},
      {withTransition(R"({"from": "any", "to": "T", "atEnd": true})"), "atEnd", "fires on a trigger"},
      {withTransition(R"({"from": "T", "to": "S", "atEnd": true})"), "atEnd", "plays no clip"},
      {withTransition(R"({"from": "S", "to": "T", "trigger": ""})"), "trigger", "needs a name"},
      {withTransition(R"({"from": "S", "to": "T", "atEnd": 1})"), "transitions[0]: atEnd", "true or false"},
  };
  // The checks in this loop do not end the test, so one run reports all the cases that fail.
  for (const auto& c : cases) {
    try {
      Controller(c.text);
      // Runs when nothing was thrown, which means the reader took the broken text as valid.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const DataError& e) {
      const std::string message = e.what();
      // Searching backwards from position 0 can match nowhere but at the start, so this is a test
      // for a prefix.
      EXPECT_EQ(message.rfind("data/anims/Test.json: controller \"Test\"", 0), 0u) << message;
      EXPECT_NE(message.find(c.where), std::string::npos) << c.where << " in: " << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << c.reason << " in: " << message;
    }
  }
}

// The array opened on the second line is closed by a brace on the third, and the third is the line
// the message has to name.
TEST(ControllerReader, ASyntaxErrorNamesTheFileAndLine) {
  try {
    ParseController("{\n  \"states\": [\n  }", "Bad", "data/anims/Bad.json", support::PlatformRegistry());
    FAIL() << "accepted";
  } catch (const DataError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("data/anims/Bad.json"), std::string::npos) << message;
    EXPECT_NE(message.find("line 3"), std::string::npos) << message;
  }
}

TEST(ControllerReader, ReadsStatesClipsTransitionsAndTriggers) {
  const ControllerDef def =
      ParseController(kPopController, "Pop", "data/anims/Pop.json", support::PlatformRegistry());
  EXPECT_EQ(def.name, "Pop");
  ASSERT_EQ(def.states.size(), 3u);
  // The index of "Idle" in the order the states are listed. It is not 0, so falling back to the
  // first state would fail here.
  EXPECT_EQ(def.defaultState, 1);
  // A state without a clip yields null, so callers have to check before using the result.
  EXPECT_EQ(def.ClipOf(def.FindState("Still")), nullptr);
  ASSERT_NE(def.ClipOf(def.FindState("Pop")), nullptr);
  EXPECT_FLOAT_EQ(def.ClipOf(def.FindState("Pop"))->length, 0.25f) << "the last key's time";
  EXPECT_TRUE(def.ClipOf(def.FindState("Idle"))->isLooping);
  // The JSON has no list of triggers; the names are gathered from the transitions.
  EXPECT_EQ(def.triggers, std::vector<std::string>{"Go"});
  ASSERT_EQ(def.transitions.size(), 2u);
  // "any" is stored as a marker value and not as the index of a state, which fits with the reader
  // refusing a state of that name.
  EXPECT_EQ(def.transitions[0].from, TransitionDef::kAnyState);
  EXPECT_EQ(def.transitions[1].isAtEnd, true);
  // The largest count in a single clip, not the total: the two clips have one track each.
  EXPECT_EQ(def.MaxTrackCount(), 1u);
}

}  // namespace
}  // namespace ink
