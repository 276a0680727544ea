// The README's example script, read from the README itself, does what its comments say: run from the
// boot scene as the README's command line runs it, it places the ball, aims at 45 degrees and shoots.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scenario/scenario.hpp"

namespace ink::scenario {
namespace {

// The first fenced block after the "## Headless scripts" heading of the repository's README (which
// sits beside the data folder); empty when there is none.
std::string ReadmeExampleScript() {
  std::ifstream file(std::filesystem::path(INK_SOURCE_DATA_DIR).parent_path() / "README.md");
  std::stringstream text;
  text << file.rdbuf();
  const std::string readme = text.str();
  const std::size_t section = readme.find("\n## Headless scripts\n");
  const std::size_t open = section == std::string::npos ? section : readme.find("\n```", section);
  const std::size_t body = open == std::string::npos ? open : readme.find('\n', open + 1);
  const std::size_t close = body == std::string::npos ? body : readme.find("\n```", body);
  return close == std::string::npos ? std::string() : readme.substr(body + 1, close - body);
}

TEST(ReadmeScript, TheExampleAimsAtFortyFiveDegreesAndShoots) {
  const std::string script = ReadmeExampleScript();
  ASSERT_FALSE(script.empty()) << "README.md has no script block under \"## Headless scripts\"";
  Scenario game(SessionOptions{});
  const RunResult result = game.Driver().Run(script, "README.md");
  ASSERT_TRUE(result.ok) << result.message;

  bool shot = false;
  for (const TraceRecord& sound : game.Events("sound")) {
    shot = shot || sound["name"] == "Shoot";
  }
  EXPECT_TRUE(shot) << "no Shoot sound";

  const std::vector<TraceRecord> dumps = game.Events("dump");
  ASSERT_EQ(dumps.size(), 1u);
  const TraceRecord& ball = dumps[0]["objects"][0];
  ASSERT_EQ(ball["path"], "/Player");
  const float vx = ball["velocity"][0], vy = ball["velocity"][1];
  EXPECT_GT(std::hypot(vx, vy), 1.0f) << "the ball is not flying";
  EXPECT_NEAR(std::atan2(vy, vx) * kRadToDeg, 45.0f, 0.01f) << vx << ", " << vy;
}

}  // namespace
}  // namespace ink::scenario
