/*
 * Checks the trace, a log of game events written as one JSON object per line. The On... calls each
 * add a record stamped with time and frame, which the writer keeps in Records() and, if it was
 * given a stream, also writes there. Line() turns a kept record into text, so most tests need no
 * stream. Times come from the engine set with SetClock and are zero until then.
 */
#include "app/trace_writer.hpp"
#include "support/test_engine.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/scene/engine.hpp"

namespace ink {
namespace {

// Every kind's record as written, from a writer with no clock yet (t 0, frame 0).
TEST(TraceWriter, WritesEachKindAsOneJsonLine) {
  std::ostringstream out;
  TraceWriter trace(&out);
  trace.OnScene("Boot");
  trace.OnSound("splat", "oneshot", 1.25f, 0.5f);
  trace.OnVibrate(40);
  // The flag picks the key: false writes the name as "state", true as "trigger".
  trace.OnAnim("/Goal/Ring", "Open", false);
  trace.OnAnim("/Goal/Ring", "Explode", true);
  trace.OnLog(LogLevel::Warning, "careful");
  trace.OnPrefInt("Coins", 25);
  trace.OnPrefText("Name", "Ann");
  trace.OnPrefClear();
  trace.OnDump(TraceRecord::array({{{"path", "/A"}, {"found", false}}}));
  // Compares the whole text, so the order of the keys and the line break after each record are
  // fixed too.
  EXPECT_EQ(out.str(),
            "{\"t\":0.0,\"frame\":0,\"event\":\"scene\",\"name\":\"Boot\"}\n"
            "{\"t\":0.0,\"frame\":0,\"event\":\"sound\",\"name\":\"splat\",\"op\":\"oneshot\",\"pitch\":1.25,"
            "\"volume\":0.5}\n"
            "{\"t\":0.0,\"frame\":0,\"event\":\"vibrate\",\"ms\":40}\n"
            "{\"t\":0.0,\"frame\":0,\"event\":\"anim\",\"path\":\"/Goal/Ring\",\"state\":\"Open\"}\n"
            "{\"t\":0.0,\"frame\":0,\"event\":\"anim\",\"path\":\"/Goal/Ring\",\"trigger\":\"Explode\"}\n"
            "{\"t\":0.0,\"frame\":0,\"event\":\"log\",\"level\":\"warning\",\"message\":\"careful\"}\n"
            "{\"t\":0.0,\"frame\":0,\"event\":\"pref\",\"key\":\"Coins\",\"value\":25}\n"
            "{\"t\":0.0,\"frame\":0,\"event\":\"pref\",\"key\":\"Name\",\"value\":\"Ann\"}\n"
            "{\"t\":0.0,\"frame\":0,\"event\":\"pref\",\"clear\":true}\n"
            "{\"t\":0.0,\"frame\":0,\"event\":\"dump\",\"objects\":[{\"path\":\"/A\",\"found\":false}]}\n");
  ASSERT_EQ(trace.Records().size(), 10u);
  EXPECT_EQ(trace.Records()[1]["name"], "splat");
}

TEST(TraceWriter, RoundsFloatsToSixDigitsAndDropsNegativeZero) {
  TraceWriter trace;
  trace.OnSound("s", "play", -0.0f, 0.123456789f);
  // Six significant digits, not six decimals: 123456.7 becomes 123457.0, while -1e-7 is kept and
  // not rounded to zero.
  trace.OnDump(TraceRecord::array({{{"position", {-0.0f, 1.0000001f, 123456.7f}}, {"rotation", -1e-7}}}));
  EXPECT_EQ(TraceWriter::Line(trace.Records()[0]),
            "{\"t\":0.0,\"frame\":0,\"event\":\"sound\",\"name\":\"s\",\"op\":\"play\",\"pitch\":0.0,"
            "\"volume\":0.123457}");
  EXPECT_EQ(TraceWriter::Line(trace.Records()[1]),
            "{\"t\":0.0,\"frame\":0,\"event\":\"dump\",\"objects\":[{\"position\":[0.0,1.0,123457.0],"
            "\"rotation\":-1e-07}]}");
}

TEST(TraceWriter, StampsRecordsWithTheEnginesClock) {
  TestEngine engine(EngineDef{});
  TraceWriter trace;
  trace.SetClock(&engine);
  // 30 frames of 1/60 s make 0.5 s. Rounding hides the small error from adding floats, so the text
  // can be compared exactly.
  for (int i = 0; i < 30; ++i) {
    engine.RunFrame(1.0f / 60);
  }
  trace.OnVibrate(10);
  // Unsetting the clock keeps its last reading (records written while the engine is torn down).
  trace.SetClock(nullptr);
  trace.OnVibrate(20);
  for (const TraceRecord& record : trace.Records()) {
    EXPECT_EQ(record["frame"], 30);
    // The first nine characters are the brace, the key, the whole time and its comma, so 0.5
    // cannot match a longer number.
    EXPECT_EQ(TraceWriter::Line(record).substr(0, 9), "{\"t\":0.5,");
  }
}

TEST(TraceWriter, ReplacesInvalidUtf8InsteadOfThrowing) {
  TraceWriter trace;
  trace.OnLog(LogLevel::Error, "bad \xff byte");
  // The byte FF is never valid in UTF-8. It becomes U+FFFD, the replacement character, whose UTF-8
  // bytes are EF BF BD, and the text around it stays.
  EXPECT_EQ(
      TraceWriter::Line(trace.Records()[0]),
      "{\"t\":0.0,\"frame\":0,\"event\":\"log\",\"level\":\"error\",\"message\":\"bad \xEF\xBF\xBD byte\"}");
}

}  // namespace
}  // namespace ink
