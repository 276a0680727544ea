#pragma once

// The fixture of the scenario tests: the real game, from the real data, driven by the headless
// driver in process.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless_driver.hpp"
#include "platform/scene/engine.hpp"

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

// A `move` line to the point `length` world units from `from` at `degrees`.
inline std::string MoveAt(Vec2 from, float degrees, float length = 1.0f) {
  const float r = degrees * 3.14159265f / 180.0f;
  return "move " + std::to_string(from.x + length * std::cos(r)) + " " +
         std::to_string(from.y + length * std::sin(r)) + "\nframes 1\n";
}

}  // namespace ink::scenario
