#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace ink {

// Where in the game data a problem lies. Empty parts are left out of messages.
struct DataSite {
  std::string file;  // as shown to the developer, e.g. "data/scenes/levels/3.json"
  std::string
      objectPath;  // the scene object ("/Player/AimOfBoxes") or the named thing in the file
                   // ("Star", "controller \"Ball\": clip \"Spawn\""); a syntax error's line and column
  std::string
      field;  // e.g. "PlayerHandler.playerSpeed", or a JSON path below the object ("layers[0].radius")
};

// Game data that cannot be loaded. Every reader of the game's files reports with it, in one format:
//
//   FILE: OBJECT PATH: FIELD: expected WHAT, got FOUND     a value of the wrong shape or out of range
//   FILE: OBJECT PATH: FIELD: REASON                       anything else ("missing", "unknown field", ...)
//
// FOUND is the offending value as short JSON ("fast", 2.5, [1, 0]; see DescribeFound in json_reader.hpp).
class DataError : public std::runtime_error {
 public:
  DataError(const DataSite& site, std::string_view reason)
      : std::runtime_error(Format(site, reason)), site_(site), reason_(reason) {}
  DataError(const DataSite& site, std::string_view expected, std::string_view found)
      : DataError(site, ExpectedReason(expected, found)) {}

  const DataSite& Site() const { return site_; }
  // The message without its site.
  const std::string& Reason() const { return reason_; }

  // "expected WHAT, got FOUND": the one wording of a value that is not what the reader expected.
  static std::string ExpectedReason(std::string_view expected, std::string_view found) {
    std::string reason = "expected ";
    reason += expected;
    reason += ", got ";
    reason += found;
    return reason;
  }

 private:
  static std::string Format(const DataSite& site, std::string_view reason) {
    std::string message;
    for (const std::string* part : {&site.file, &site.objectPath, &site.field}) {
      if (!part->empty()) {
        message += *part;
        message += ": ";
      }
    }
    message += reason;
    return message;
  }

  DataSite site_;
  std::string reason_;
};

}  // namespace ink
