/*
 * Checks animation curves and the animator that plays named states. The curve tests mostly go
 * through the JSON codec, first its check and then its read, so they cover the data format along
 * with the evaluation. The animator tests put an Animator on a child object in a small engine and
 * read back what it reports to a trace recorder: states played, triggers set and problems logged.
 * The recorder has to be set on the engine before the calls whose events a test expects.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/anim/animation_curve.hpp"
#include "platform/anim/animator.hpp"
#include "support/game_data.hpp"
#include "support/test_engine.hpp"
#include "support/trace_recorder.hpp"
#include "ui_test_support.hpp"

namespace ink {
namespace {

using support::PlatformRegistry;
using support::TraceRecorder;
using ui_test::NoLinks;
using ui_test::SetField;

// Takes the path scene data takes: Check validates the keys and Read then fills the curve. A
// failed check is recorded as a test failure but does not stop the function, so Read still runs.
// The keys hold no references to other objects, which is why a NoLinks resolver is enough.
AnimationCurve CurveFromJson(const Json& keys) {
  std::vector<RefNeed> needs;
  CheckContext check{PlatformRegistry(), needs, {}};
  EXPECT_TRUE(FieldCodec<AnimationCurve>::Check(keys, check)) << check.error;
  AnimationCurve curve;
  NoLinks links;
  FieldCodec<AnimationCurve>::Read(keys, curve, links);
  return curve;
}

// ---- AnimationCurve -------------------------------------------------------------------------------

struct CurveCase {
  // Becomes the last part of the test's name, so it has to be unique in the suite and made of
  // letters, digits or underscores.
  const char* name;
  const char* keys;  // the curve as scene data writes it
  float t;
  float expected;
};

class CurveEvaluation : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveEvaluation, GivesTheValueAtT) {
  const CurveCase& c = GetParam();
  const AnimationCurve curve = CurveFromJson(Json::parse(c.keys));
  EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << c.keys << " at " << c.t;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CurveEvaluation,
    ::testing::Values(
        // [t, v] keys: the polyline through them.
        CurveCase{"LinearQuarter", "[[0, 0], [1, 1]]", 0.25f, 0.25f},
        CurveCase{"LinearOnKey", "[[0, 0], [0.5, 1], [1, 0]]", 0.5f, 1},
        CurveCase{"LinearRisingSegment", "[[0, 0], [0.5, 1], [1, 0]]", 0.25f, 0.5f},
        CurveCase{"LinearFallingSegment", "[[0, 0], [0.5, 1], [1, 0]]", 0.875f, 0.25f},
        CurveCase{"LinearLongSegment", "[[0, 1], [4, 0]]", 1, 0.75f},
        // [t, v, in, out] keys: cubic Hermite.
        CurveCase{"FlatTangentsMiddle", "[[0, 0, 0, 0], [1, 1, 0, 0]]", 0.5f, 0.5f},
        CurveCase{"FlatTangentsEaseIn", "[[0, 0, 0, 0], [1, 1, 0, 0]]", 0.25f, 0.15625f},
        CurveCase{"SteepTangents", "[[0, 0, 2, 2], [1, 1, 2, 2]]", 0.25f, 0.34375f},
        // Tangents are slopes per unit of time: slope 1 over a 2-second segment is the line y = t.
        CurveCase{"TangentsScaleWithSegmentLength", "[[0, 0, 1, 1], [2, 2, 1, 1]]", 0.5f, 0.5f},
        CurveCase{"OutTangentOfFirstInTangentOfSecond", "[[0, 0, 9, 0], [1, 1, 0, 9]]", 0.25f, 0.15625f},
        // A [t, v] key beside a key with tangents: linear slope out of the first, flat into the second.
        CurveCase{"MixedKeys", "[[0, 0], [1, 1, 0, 0]]", 0.5f, 0.625f},
        // Outside the keys: the end values.
        CurveCase{"ClampedBefore", "[[0.2, 0.3], [0.8, 0.9]]", -1, 0.3f},
        CurveCase{"ClampedAtStart", "[[0.2, 0.3], [0.8, 0.9]]", 0.2f, 0.3f},
        CurveCase{"ClampedAfter", "[[0.2, 0.3], [0.8, 0.9]]", 5, 0.9f},
        CurveCase{"ClampedAfterWithTangents", "[[0, 0, 3, 3], [1, 1, 3, 3]]", 1.5f, 1},
        CurveCase{"SingleKeyBefore", "[[0.5, 0.7]]", 0, 0.7f},
        CurveCase{"SingleKeyOn", "[[0.5, 0.7]]", 0.5f, 0.7f},
        CurveCase{"SingleKeyAfter", "[[0.5, 0.7]]", 10, 0.7f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnimationCurve, FadeCurveRunsBothWays) {
  // The fader's use: clear at progress 0, full cover at 1, monotonic in between.
  const AnimationCurve curve = CurveFromJson(Json::parse("[[0, 0, 0, 0], [1, 1, 0, 0]]"));
  // Starts below the curve's range, so the first comparison passes for the value 0.
  float last = -1;
  for (int i = 0; i <= 20; ++i) {
    const float a = curve.Evaluate(static_cast<float>(i) / 20);
    EXPECT_GE(a, last);
    last = a;
  }
  // The ends are compared exactly, without a tolerance: at an end key the curve must give the
  // key's own value, not a rounded neighbour.
  EXPECT_EQ(curve.Evaluate(0), 0);
  EXPECT_EQ(curve.Evaluate(1), 1);
  EXPECT_EQ(curve.Evaluate(-0.02f), 0);  // a fade-in overshooting below 0
}

// A default-built curve may be empty and evaluates to 0, whereas building one from an empty list
// of keys throws.
TEST(AnimationCurve, WithoutKeysIsZero) {
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0);
}

// The reasons are matched as parts of the error text. Keys are counted from 0, and two keys at the
// same time are refused just as a step back in time is.
TEST(AnimationCurve, BadDataIsRejectedWithAReason) {
  const struct {
    const char* keys;
    const char* reason;
  } cases[] = {
      {"[]", "list of keys"},
      {"{\"t\": 0}", "list of keys"},
      {"[[0]]", "key 0"},
      {"[[0, 1], [1, 2, 3]]", "key 1"},
      {"[[0, 1], [1, \"a\"]]", "key 1"},
      {"[[0, 1], 2]", "key 1"},
      {"[[0, 1], [1, 0], [1, 1]]", "key 2: times must increase"},
      {"[[1, 1], [0, 0]]", "key 1: times must increase"},
  };
  for (const auto& c : cases) {
    std::vector<RefNeed> needs;
    // The context is new for each case, so an error left by an earlier case cannot satisfy the
    // search below.
    CheckContext check{PlatformRegistry(), needs, {}};
    EXPECT_FALSE(FieldCodec<AnimationCurve>::Check(Json::parse(c.keys), check)) << c.keys;
    EXPECT_NE(check.error.find(c.reason), std::string::npos) << c.keys << ": " << check.error;
  }
}

TEST(AnimationCurve, CodeBuiltCurveChecksItsKeys) {
  EXPECT_THROW(AnimationCurve(std::vector<Keyframe>{}), std::invalid_argument);
  EXPECT_THROW(AnimationCurve({{.time = 1, .value = 0}, {.time = 1, .value = 1}}), std::invalid_argument);
  // Only the second key is given a tangent, and the first leaves its own unset. At the last key's
  // time the result is that key's value, whatever the slopes are.
  const AnimationCurve curve({{.time = 0, .value = 2}, {.time = 1, .value = 4, .inTangent = 0}});
  EXPECT_EQ(curve.Evaluate(1), 4);
}

// ---- Animator ------------------------------------------------------------------------------------

class AnimatorTest : public ::testing::Test {
 protected:
  // The animator gets its states while its object is still detached, so they are in place when
  // Attach brings it into the engine. The parent is attached first because the child needs it as
  // its root, which gives the path /Player/Hand that the tests look for.
  AnimatorTest() {
    engine.GetLog().SetEcho(false);
    engine.SetTrace(&sink);
    auto parent = engine.NewObject("Player");
    auto child = engine.NewObject("Hand");
    animator = &child->Add<Animator>();
    SetField(*animator, "states", Json::array({"Idle", "BallSpawnAnim"}));
    SceneObject& root = engine.Attach(std::move(parent));
    engine.Attach(std::move(child), &root);
  }

  TestEngine engine{EngineDef{}};
  TraceRecorder sink;
  // Not owned: it points into the Hand object, which was handed over to the engine.
  Animator* animator = nullptr;
};

// Entering the first state is not an event: nothing reaches the trace until Play or SetTrigger is
// called.
TEST_F(AnimatorTest, StartsInTheFirstState) {
  EXPECT_EQ(animator->CurrentState(), "Idle");
  EXPECT_TRUE(sink.anims.empty());
}

// The trace shows what was asked for, not what took effect. The trigger is recorded between the
// two plays although no transition uses it, and it leaves the current state alone.
TEST_F(AnimatorTest, PlayAndTriggerReachTheTraceInOrder) {
  animator->Play("BallSpawnAnim");
  animator->SetTrigger("ResetTimer");
  animator->Play("BallSpawnAnim");  // playing again is reported again
  const std::vector<TraceRecorder::Anim> expected = {{"/Player/Hand", "BallSpawnAnim", false},
                                                     {"/Player/Hand", "ResetTimer", true},
                                                     {"/Player/Hand", "BallSpawnAnim", false}};
  EXPECT_EQ(sink.anims, expected);
  EXPECT_EQ(animator->CurrentState(), "BallSpawnAnim");
  // States given inline have no transitions, so no trigger means anything to them.
  ASSERT_EQ(sink.problems.size(), 1u);
  EXPECT_NE(sink.problems[0].find("no trigger \"ResetTimer\""), std::string::npos) << sink.problems[0];
}

// A name missing from the list costs one warning that names the object and the state. The state
// still becomes current and is still traced.
TEST_F(AnimatorTest, UnknownStateWarnsAndIsStillPlayed) {
  animator->Play("Dance");
  ASSERT_EQ(sink.problems.size(), 1u);
  EXPECT_NE(sink.problems[0].find("/Player/Hand"), std::string::npos) << sink.problems[0];
  EXPECT_NE(sink.problems[0].find("\"Dance\""), std::string::npos) << sink.problems[0];
  EXPECT_EQ(animator->CurrentState(), "Dance");
  ASSERT_EQ(sink.anims.size(), 1u);
  EXPECT_EQ(sink.anims[0].name, "Dance");
}

// Neither a trace nor a list of states is set here. The calls must work all the same, and Play
// still decides the current state.
TEST(Animator, WorksWithoutATrace) {
  TestEngine engine{EngineDef{}};
  engine.GetLog().SetEcho(false);
  auto& animator = engine.CreateObject("Goal").Add<Animator>();
  animator.Play("Open");
  animator.SetTrigger("Close");
  EXPECT_EQ(animator.CurrentState(), "Open");
}

}  // namespace
}  // namespace ink
