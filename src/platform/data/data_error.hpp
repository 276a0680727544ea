#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace ink {

// Where in the game data a problem lies. Empty parts are left out of messages.
struct DataSite {
  std::string file;        // as shown to the developer, e.g. "data/scenes/levels/3.json"
  std::string objectPath;  // e.g. "/Player/AimOfBoxes"
  std::string field;       // e.g. "PlayerHandler.playerSpeed"
};

// A scene or prefab file that cannot be loaded: "FILE: OBJECT PATH: FIELD: what is wrong".
class DataError : public std::runtime_error {
 public:
  DataError(const DataSite& site, std::string_view reason) : std::runtime_error(Format(site, reason)) {}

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
};

}  // namespace ink
