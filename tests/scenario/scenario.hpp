#pragma once

// The fixture of the scenario tests: the real game, from the real data, driven by the headless
// driver in process.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/headless_driver.hpp"
#include "platform/scene/engine.hpp"
#include "support/ball_flight.hpp"

namespace ink::scenario {

class Scenario {
 public:
  explicit Scenario(SessionOptions options = {.firstScene = "0"}) : driver_(std::move(options)) {}

  // Runs a script that must succeed; a failure reports the script's message.
  ::testing::AssertionResult Run(std::string_view script) {
    const RunResult result = driver_.Run(script, "scenario.script");
    if (!result.ok) {
      return ::testing::AssertionFailure() << result.message;
    }
    return ::testing::AssertionSuccess();
  }

  // Sends `body` from `distance` below `point` straight up through it at the ball's speed, running
  // the game until it is as far above.
  ::testing::AssertionResult FlyUpThrough(SceneObject& body, Vec2 point, float distance = 0.8f) {
    support::Launch(body, {point.x, point.y - distance}, {0, support::kBallSpeed});
    return Run("wait " + std::to_string(2 * distance / support::kBallSpeed + 0.05f));
  }

  Engine& GetEngine() { return driver_.GetEngine(); }
  HeadlessDriver& Driver() { return driver_; }

  SceneObject& Object(std::string_view path) {
    SceneObject* object = GetEngine().FindPath(path);
    if (object == nullptr) {
      throw std::runtime_error("no object at " + std::string(path));
    }
    return *object;
  }
  template <class T>
  T& ComponentAt(std::string_view path) {
    T* component = Object(path).Get<T>();
    if (component == nullptr) {
      throw std::runtime_error("no such component at " + std::string(path));
    }
    return *component;
  }

  // Every trace record of one kind.
  std::vector<TraceRecord> Events(std::string_view kind) const {
    std::vector<TraceRecord> found;
    for (const TraceRecord& record : driver_.Records()) {
      if (record["event"] == kind) {
        found.push_back(record);
      }
    }
    return found;
  }
  // The animation states played on the object at `path` since the session began, in order.
  std::vector<std::string> StatesPlayed(const std::string& path) const {
    std::vector<std::string> states;
    for (const TraceRecord& record : Events("anim")) {
      if (record["path"] == path && record.contains("state")) {
        states.push_back(record["state"].get<std::string>());
      }
    }
    return states;
  }
  bool HasLog(std::string_view text) const {
    for (const TraceRecord& record : Events("log")) {
      if (record["message"].get<std::string>().find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

 private:
  HeadlessDriver driver_;
};

}  // namespace ink::scenario
