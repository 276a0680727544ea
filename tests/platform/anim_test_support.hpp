#pragma once

// A trace listener shared by the animation tests: it keeps the animation events and the warnings
// and errors of the log.

#include <string>
#include <string_view>
#include <vector>

#include "platform/base/trace_sink.hpp"

namespace ink::anim_test {

class RecordingSink : public TraceSink {
 public:
  struct Anim {
    std::string path, name;
    bool isTrigger;
    friend bool operator==(const Anim&, const Anim&) = default;
  };
  void OnAnim(std::string_view path, std::string_view name, bool isTrigger) override {
    anims.push_back({std::string(path), std::string(name), isTrigger});
  }
  void OnLog(LogLevel level, std::string_view message) override {
    if (level != LogLevel::Message) {
      warnings.emplace_back(message);
    }
  }
  std::vector<Anim> anims;
  std::vector<std::string> warnings;  // warnings and errors
};

}  // namespace ink::anim_test
