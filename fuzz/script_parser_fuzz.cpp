// Feeds arbitrary text to the headless driver's script parser. A script either parses or is rejected
// with a ScriptError; any other outcome (a crash, another exception, a sanitizer report) is a bug.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const ink::Script script = ink::ParseScript(text, "fuzz.script");
    for (const ink::ScriptCommand& command : script.commands) {
      if (command.line < 1 || command.label.empty()) {
        __builtin_trap();
      }
    }
  } catch (const ink::ScriptError&) {
  }
  return 0;
}
