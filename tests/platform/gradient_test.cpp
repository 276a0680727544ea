/*
 * Pins down how separate colour and alpha key lists become one colour at a time t, and how the
 * same lists are checked and read from JSON. A parameterised table covers evaluation, comparing
 * within a small tolerance, while further tests cover key sorting, replacement and errors. The
 * data tests that accept their input go through GradientFromJson, which runs the field codec's
 * Check before its Read. Rejected input stops at Check, and the text of its error is searched for
 * a reason.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/gradient.hpp"
#include "platform/data/gradient_field.hpp"
#include "support/game_data.hpp"
#include "ui_test_support.hpp"

namespace ink {
namespace {

using support::PlatformRegistry;
using ui_test::NoLinks;

// Compares channel by channel, so a failure shows which channel is off and the label says in which
// case. The tolerance is there because float blends such as 0.9 and 0.1 are not exact.
void ExpectColor(Color actual, Color expected, const std::string& label) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5f) << label;
  EXPECT_NEAR(actual.g, expected.g, 1e-5f) << label;
  EXPECT_NEAR(actual.b, expected.b, 1e-5f) << label;
  EXPECT_NEAR(actual.a, expected.a, 1e-5f) << label;
}

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// The name also becomes the suffix of the generated test's name, so it must be unique in the table
// and hold only letters, digits and underscores.
struct GradientCase {
  const char* name;
  std::vector<GradientColorKey> colorKeys;
  std::vector<GradientAlphaKey> alphaKeys;
  float t;
  Color expected;
};

class GradientEvaluation : public ::testing::TestWithParam<GradientCase> {};

TEST_P(GradientEvaluation, GivesTheColourAtT) {
  const GradientCase& c = GetParam();
  ExpectColor(Gradient(c.colorKeys, c.alphaKeys).Evaluate(c.t), c.expected, c.name);
}

// Colour and alpha are worked out apart and then joined. At t = 0.1, AlphaKeysSeparate is a tenth
// of the way from red to blue, (0.9, 0, 0.1), while its alpha is halfway from 0 at time 0 to 1 at
// time 0.2, so 0.5. At 0.6, alpha is halfway down from 0.2 to 1, again 0.5.
INSTANTIATE_TEST_SUITE_P(
    Keys, GradientEvaluation,
    ::testing::Values(
        // One key of each: a constant, whatever t.
        GradientCase{"OneKeyBefore", {{kRed, 0.5f}}, {{0.25f, 0.5f}}, 0, {1, 0, 0, 0.25f}},
        GradientCase{"OneKeyAfter", {{kRed, 0.5f}}, {{0.25f, 0.5f}}, 1, {1, 0, 0, 0.25f}},
        // Two keys: a straight blend.
        GradientCase{
            "TwoKeysQuarter", {{kRed, 0}, {kBlue, 1}}, {{1, 0}, {0, 1}}, 0.25f, {0.75f, 0, 0.25f, 0.75f}},
        GradientCase{"TwoKeysOnFirst", {{kRed, 0}, {kBlue, 1}}, {{1, 0}, {0, 1}}, 0, {1, 0, 0, 1}},
        GradientCase{"TwoKeysOnLast", {{kRed, 0}, {kBlue, 1}}, {{1, 0}, {0, 1}}, 1, {0, 0, 1, 0}},
        // Alpha keys have their own times: colour halfway, alpha on its first rising segment.
        GradientCase{"AlphaKeysSeparate",
                     {{kRed, 0}, {kBlue, 1}},
                     {{0, 0}, {1, 0.2f}, {0, 1}},
                     0.1f,
                     {0.9f, 0, 0.1f, 0.5f}},
        GradientCase{"AlphaFallingSegment",
                     {{kRed, 0}, {kBlue, 1}},
                     {{0, 0}, {1, 0.2f}, {0, 1}},
                     0.6f,
                     {0.4f, 0, 0.6f, 0.5f}},
        // A colour key's own alpha does not count.
        GradientCase{"ColourKeyAlphaIgnored", {{{1, 1, 1, 0}, 0}}, {{0.7f, 0}}, 0.5f, {1, 1, 1, 0.7f}},
        // Outside the keys: held at the end keys.
        GradientCase{"ClampedBefore",
                     {{kRed, 0.3f}, {kBlue, 0.7f}},
                     {{0.2f, 0.4f}, {0.8f, 0.6f}},
                     0.1f,
                     {1, 0, 0, 0.2f}},
        GradientCase{"ClampedAfter",
                     {{kRed, 0.3f}, {kBlue, 0.7f}},
                     {{0.2f, 0.4f}, {0.8f, 0.6f}},
                     0.9f,
                     {0, 0, 1, 0.8f}},

        // Two keys at one time: a hard step, the earlier key up to and at the step.
        GradientCase{
            "StepAt", {{kRed, 0}, {kRed, 0.5f}, {kBlue, 0.5f}, {kBlue, 1}}, {{1, 0}}, 0.5f, {1, 0, 0, 1}},
        GradientCase{
            "StepAfter", {{kRed, 0}, {kRed, 0.5f}, {kBlue, 0.5f}, {kBlue, 1}}, {{1, 0}}, 0.51f, {0, 0, 1, 1}},
        // Keys given out of order are sorted.
        GradientCase{
            "UnsortedKeys", {{kBlue, 1}, {kRed, 0}}, {{0, 1}, {1, 0}}, 0.25f, {0.75f, 0, 0.25f, 0.75f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Gradient, DefaultIsWhiteAndOpaque) {
  for (float t : {0.0f, 0.5f, 1.0f}) {
    EXPECT_EQ(Gradient().Evaluate(t), (Color{1, 1, 1, 1}));
  }
}

// The old lists hold three and two keys and the new ones two and three, so a key left over from
// before would show in one of the comparisons. Both new lists arrive out of order.
TEST(Gradient, SetKeysSortsAndReplacesEveryKey) {
  Gradient gradient({{kRed, 0}, {kRed, 0.5f}, {kBlue, 1}}, {{1, 0}, {1, 1}});
  gradient.SetKeys({{kBlue, 1}, {kRed, 0}}, {{0, 1}, {0.5f, 0.6f}, {1, 0}});
  const std::vector<GradientColorKey> colorKeys = {{kRed, 0}, {kBlue, 1}};
  const std::vector<GradientAlphaKey> alphaKeys = {{1, 0}, {0.5f, 0.6f}, {0, 1}};
  EXPECT_EQ(gradient.ColorKeys(), colorKeys);
  EXPECT_EQ(gradient.AlphaKeys(), alphaKeys);
}

TEST(Gradient, NeedsAKeyOfEachKindAndKeepsItsKeysOnError) {
  EXPECT_THROW(Gradient({}, {{1, 0}}), std::invalid_argument);
  EXPECT_THROW(Gradient({{kRed, 0}}, {}), std::invalid_argument);
  Gradient gradient({{kRed, 0}}, {{0.5f, 0}});
  // The blue colour list is valid by itself and only the alpha list is empty. The gradient must
  // still give red at alpha 0.5 afterwards, so neither list may be stored before both have passed.
  EXPECT_THROW(gradient.SetKeys({{kBlue, 0}}, {}), std::invalid_argument);
  EXPECT_EQ(gradient.Evaluate(0.5f), (Color{1, 0, 0, 0.5f}));
}

// ---- Data -----------------------------------------------------------------------------------------

Gradient GradientFromJson(const Json& value) {
  std::vector<RefNeed> needs;
  CheckContext check{PlatformRegistry(), needs, {}};
  // A failed expectation does not end the function, so Read still runs after a refusal, with the
  // check's error already in the test output.
  EXPECT_TRUE(FieldCodec<Gradient>::Check(value, check)) << check.error;
  // Starting from transparent blue shows up a Read that leaves the target alone: an empty JSON
  // object must turn it into the white default, not keep these keys.
  Gradient gradient({{kBlue, 0}}, {{0, 0}});  // anything but the result
  NoLinks links;
  FieldCodec<Gradient>::Read(value, gradient, links);
  return gradient;
}

TEST(GradientData, ReadsBothKeyLists) {
  // The fourth number of a colour entry is its time, not an alpha, so the expected colour keys
  // below carry alpha 1.
  const Gradient read = GradientFromJson(Json::parse(R"({"colorKeys": [[1, 0.9, 0.2, 0], [1, 0.2, 0.1, 1]],
                                                          "alphaKeys": [[0, 0], [1, 0.2], [0, 1]]})"));
  const Gradient expected({{{1, 0.9f, 0.2f, 1}, 0}, {{1, 0.2f, 0.1f, 1}, 1}}, {{0, 0}, {1, 0.2f}, {0, 1}});
  EXPECT_EQ(read, expected);
}

// Each list falls back by itself. Alpha keys alone fade the default white, giving 0.5 halfway from
// 1 to 0, and a lone green colour key keeps the default alpha of 1.
TEST(GradientData, MissingListIsTheDefaults) {
  EXPECT_EQ(GradientFromJson(Json::object()), Gradient());
  const Gradient fade = GradientFromJson(Json::parse(R"({"alphaKeys": [[1, 0], [0, 1]]})"));
  EXPECT_EQ(fade.Evaluate(0.5f), (Color{1, 1, 1, 0.5f}));
  const Gradient tint = GradientFromJson(Json::parse(R"({"colorKeys": [[0, 1, 0, 0]]})"));
  EXPECT_EQ(tint.Evaluate(0.5f), (Color{0, 1, 0, 1}));
}

// Key indices in the messages count from 0. The value 1e300 is valid JSON but too large for a
// float, and is reported as a badly formed key. In the last case the times run 0, 0.8, 0.5, so key
// 2 is the one that goes back.
TEST(GradientData, BadDataIsRejectedWithAReason) {
  const struct {
    const char* json;
    const char* reason;
  } cases[] = {
      {"[[1, 1, 1, 0]]", "expected {\"colorKeys\""},
      {R"({"colourKeys": []})", "unknown gradient key \"colourKeys\""},
      {R"({"colorKeys": []})", "colorKeys: expected a list of at least one key"},
      {R"({"alphaKeys": 1})", "alphaKeys: expected a list"},
      {R"({"colorKeys": [[1, 1, 1]]})", "colorKeys: key 0: expected [r, g, b, time]"},
      {R"({"colorKeys": [[1, 1, 1, 0], [1, "a", 1, 1]]})", "colorKeys: key 1: expected [r, g, b, time]"},
      {R"({"alphaKeys": [[1, 0], [0.5, 0.5, 1]]})", "alphaKeys: key 1: expected [alpha, time]"},
      {R"({"alphaKeys": [[1, 1e300]]})", "alphaKeys: key 0: expected [alpha, time]"},
      {R"({"alphaKeys": [[1, 1.5]]})", "alphaKeys: key 0: time must be from 0 to 1"},
      {R"({"colorKeys": [[1, 1, 1, -0.1]]})", "colorKeys: key 0: time must be from 0 to 1"},
      {R"({"alphaKeys": [[1, 0], [0, 0.8], [1, 0.5]]})", "alphaKeys: key 2: times must not decrease"},
  };
  for (const auto& c : cases) {
    std::vector<RefNeed> needs;
    CheckContext check{PlatformRegistry(), needs, {}};
    EXPECT_FALSE(FieldCodec<Gradient>::Check(Json::parse(c.json), check)) << c.json;
    // Only a part of the message has to match, so the text around the reason may change without
    // breaking the table.
    EXPECT_NE(check.error.find(c.reason), std::string::npos) << c.json << ": " << check.error;
  }
}

// At 0.25 the blend lies between two keys of alpha 1, and 0.75 is past the last key, where alpha 0
// is held. Neither point touches the step at 0.5, so exact comparison is fine.
TEST(GradientData, EqualTimesAreAStepNotAnError) {
  const Gradient step = GradientFromJson(Json::parse(R"({"alphaKeys": [[1, 0], [1, 0.5], [0, 0.5]]})"));
  EXPECT_EQ(step.Evaluate(0.25f).a, 1);
  EXPECT_EQ(step.Evaluate(0.75f).a, 0);
}

}  // namespace
}  // namespace ink
