// A game session holds all of a game's state: sessions side by side, even on threads of their own,
// never see each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/headless_driver.hpp"
#include "support/shot_script.hpp"

namespace ink {
namespace {

// The level's hint shot (the press at its "HintPos" marker, the drag along the hint window's angle)
// and the whole flight, the win and the fade to the next level; the ball's state every half second.
// `data`: the registry, scenes and controllers to share, none for the session's own.
std::vector<TraceRecord> PlayHint(const std::string& level, std::shared_ptr<SessionData> data = nullptr) {
  HeadlessDriver driver(
      SessionOptions{.firstScene = level, .hasSoundOutput = false, .data = std::move(data)});
  EXPECT_TRUE(driver.Start().ok);
  driver.GetEngine().GetLog().SetEcho(false);
  std::string script = "frames 1\n";
  if (const SceneObject* marker = driver.GetEngine().FindPath("/HintPos")) {
    const Vec3 at = marker->Position();
    const float radians = support::LevelHintAngle(driver.GetEngine()) * kDegToRad;
    const Vec2 to{at.x + std::cos(radians), at.y + std::sin(radians)};
    script += "wait 1.1\npress " + std::to_string(at.x) + " " + std::to_string(at.y) + "\nframes 1\nmove " +
              std::to_string(to.x) + " " + std::to_string(to.y) + "\nframes 1\nrelease\n";
  }
  for (int i = 0; i < 30; ++i) {
    script += "wait 0.5\ndump /Player\n";
  }
  const RunResult result = driver.Run(script, "hint.script");
  EXPECT_TRUE(result.ok) << result.message;
  return driver.Records();
}

TEST(GameSessionTest, SessionsOnTwoThreadsPlayExactlyAsEachDoesAlone) {
  const std::vector<std::string> levels = {"8", "21"};  // a moving and a spinning obstacle
  std::vector<std::vector<TraceRecord>> alone;
  for (const std::string& level : levels) {
    alone.push_back(PlayHint(level));
    const auto& records = alone.back();
    const std::string next = std::to_string(std::stoi(level) + 1);
    ASSERT_TRUE(std::any_of(
        records.begin(), records.end(),
        [&](const TraceRecord& record) { return record["event"] == "scene" && record["name"] == next; }))
        << "level " << level << " is won by its hint";
  }
  std::vector<std::vector<TraceRecord>> together(levels.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    threads.emplace_back([&, i] { together[i] = PlayHint(levels[i]); });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (std::size_t i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(together[i], alone[i]) << "level " << levels[i];
  }
}

TEST(GameSessionTest, SessionsSharingTheirDataOneAfterAnotherPlayExactlyAsFreshOnes) {
  const std::vector<std::string> levels = {"8", "21", "8"};  // a level played again from the shared data
  const auto data = std::make_shared<SessionData>(INK_SOURCE_DATA_DIR);
  for (const std::string& level : levels) {
    EXPECT_EQ(PlayHint(level, data), PlayHint(level)) << "level " << level;
  }
}

TEST(GameSessionTest, SharedDataOfAnotherFolderIsRefused) {
  const auto data = std::make_shared<SessionData>(INK_SOURCE_DATA_DIR);
  EXPECT_THROW(GameSession(SessionOptions{.dataDir = "/elsewhere", .data = data}), std::invalid_argument);
}

}  // namespace
}  // namespace ink
