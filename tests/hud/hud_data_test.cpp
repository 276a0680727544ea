// A level whose interface data is broken does not load: the error names the file, the object path
// and the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/game_session.hpp"
#include "platform/data/data_error.hpp"
#include "support/scratch_levels.hpp"

namespace ink {
namespace {

using support::LevelEdit;
using support::ScratchLevels;

// Gives the first object made from `prefab`, or null if there is none; objects without a prefab
// field read as "" and are passed over. The pointer leads into `level`, so edits through it change
// the document, and adding or removing objects can leave it dangling.
nlohmann::json* Instance(nlohmann::json& level, const std::string& prefab) {
  for (nlohmann::json& object : level["objects"]) {
    if (object.value("prefab", "") == prefab) {
      return &object;
    }
  }
  return nullptr;
}

// Takes the level's instance of `prefab` out.
void RemoveInstance(nlohmann::json& level, const std::string& prefab) {
  auto& objects = level["objects"];
  const auto instance = std::find_if(objects.begin(), objects.end(), [&](const nlohmann::json& object) {
    return object.value("prefab", "") == prefab;
  });
  // A failed assertion returns from the function here, so erase is never called with the end
  // iterator.
  ASSERT_NE(instance, objects.end()) << "the level has no " << prefab;
  objects.erase(instance);
}

void SetHintAngle(nlohmann::json& level, const nlohmann::json& value) {
  // at throws if the Hud instance has no overrides, whereas the indexing after it would quietly
  // add missing keys.
  Instance(level, "Hud")->at("overrides")["HintScreen"]["components"][0]["hintAngle"] = value;
}

TEST(HudData, BrokenInterfaceDataIsALoadErrorNamingWhereItLies) {
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> edit;
    std::vector<std::string> message;  // parts the error names
  };
  const Case cases[] = {
      {"an angle that is not a number",
       [](nlohmann::json& level) { SetHintAngle(level, "eighty"); },
       {"levels/1.json", "/Canvas/HintScreen", "HintScreen.hintAngle", "expected a number in degrees",
        "\"eighty\""}},
      {"an angle given as a bare number",
       [](nlohmann::json& level) { SetHintAngle(level, 76.5); },
       {"levels/1.json", "/Canvas/HintScreen", "HintScreen.hintAngle", "got 76.5"}},
      {"a level without its level texts",
       [](nlohmann::json& level) { RemoveInstance(level, "LevelTexts"); },
       {"levels/1.json", "/LevelTexts/LevelText", "missing"}},
      {"a level without its hint marker",
       [](nlohmann::json& level) { RemoveInstance(level, "HintPos"); },
       {"levels/1.json", "hintPos", "no object at \"/HintPos\""}},
      {"a button bound to an unknown handler",
       [](nlohmann::json& level) {
         // Binds the button to a handler name that the menu does not know, while target and
         // component stay valid, so the handler is the one thing wrong.
         Instance(level, "Hud")->at("overrides")["SideMenu/Buttons/Sound"] = {
             {"components",
              {{{"type", "Button"},
                {"onClick",
                 {{{"target", "SideMenu"}, {"component", "SideMenu"}, {"handler", "PressesLoud"}}}}}}}};
       },
       {"levels/1.json", "/Canvas/SideMenu/Buttons/Sound", "Button.onClick", "PressesLoud"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case keeps one case's damage out of the next.
    ScratchLevels levels;
    levels.Write(1, LevelEdit{.more = c.edit});
    // Stays empty if the session loads without an error. The searches below then find none of
    // their parts, so a missing error fails the test just as a wrong text does.
    std::string message;
    try {
      // The first level loads while the session is being constructed, so the constructor is what
      // has to throw.
      GameSession session(
          SessionOptions{.dataDir = levels.Path(), .firstScene = "1", .hasSoundOutput = false});
    } catch (const DataError& e) {
      message = e.what();
    }
    for (const std::string& part : c.message) {
      EXPECT_NE(message.find(part), std::string::npos) << part << " in: " << message;
    }
  }
}

}  // namespace
}  // namespace ink
