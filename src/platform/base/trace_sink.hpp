#pragma once

#include <cstdint>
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
  virtual void OnSound(std::string_view /*name*/, std::string_view /*op*/, float /*pitch*/,
                       float /*volume*/) {}
  virtual void OnVibrate(int /*milliseconds*/) {}
  // A step of a rewarded advert of a hint kind: op is create, load, show, reward or closed.
  virtual void OnAd(std::string_view /*kind*/, std::string_view /*op*/) {}
  // The notification service: a channel registered, a reminder scheduled (fire time in seconds since
  // the Unix epoch), every displayed and scheduled one cancelled.
  virtual void OnNotifyChannel(std::string_view /*id*/, std::string_view /*name*/) {}
  virtual void OnNotifySchedule(std::string_view /*title*/, std::string_view /*text*/,
                                std::int64_t /*fireTime*/) {}
  virtual void OnNotifyCancel() {}
};

}  // namespace ink
