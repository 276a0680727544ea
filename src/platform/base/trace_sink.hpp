#pragma once

#include <string_view>

#include "platform/base/log.hpp"

namespace ink {

// Receives the engine's observable events: the headless driver writes them as trace records.
// Every hook has an empty default so a listener overrides only what it records.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void OnScene(std::string_view /*name*/) {}
  virtual void OnLog(LogLevel /*level*/, std::string_view /*message*/) {}
  virtual void OnPrefInt(std::string_view /*key*/, long long /*value*/) {}
  virtual void OnPrefText(std::string_view /*key*/, std::string_view /*value*/) {}
  virtual void OnPrefClear() {}
  // `isTrigger` false: a state was played; true: a trigger was set.
  virtual void OnAnim(std::string_view /*objectPath*/, std::string_view /*name*/, bool /*isTrigger*/) {}
  virtual void OnSound(std::string_view /*name*/, std::string_view /*op*/, float /*pitch*/, float /*volume*/) {}
  virtual void OnVibrate(int /*milliseconds*/) {}
};

}  // namespace ink
