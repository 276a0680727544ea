// Bad menu data: bindings to the menu's handlers and the toggles' change handlers are checked when
// a scene is read, with the file, the object and the field named.
#include <gtest/gtest.h>

#include <string>

#include "platform/data/data_error.hpp"
#include "platform/data/data_library.hpp"
#include "support/game_data.hpp"

namespace ink {
namespace {

// Feeds broken scene texts to the loader and compares the whole text of the error it throws. Rows
// of the table share nothing: each becomes a test of its own, with a new library over the source
// data and the game's registry, so one row's failure leaves the others running. A row passes only
// when a DataError arrives with exactly the expected message.
struct BadCase {
  const char* name;
  const char* scene;
  const char* error;
};

// Items count from 0, so a fault in the first binding reads "item 0". The start of each message
// comes from the name given to ParseScene, then the path of the object, then component and field.
const BadCase kBadCases[] = {
    {"button bound to a handler the menu does not have",
     R"({"objects": [{"prefab": "Menu"}, {"name": "B", "components": [{"type": "Button", "onClick": [
         {"target": "/Menu/MenuCanvas/MenuHandler", "component": "MenuHandler", "handler": "TakeDownMenu"}]}]}]})",
     R"(test.json: /B: Button.onClick: item 0: MenuHandler has no handler "TakeDownMenu")"},
    {"argument given to a handler that takes none",
     R"({"objects": [{"prefab": "Menu"}, {"name": "B", "components": [{"type": "Button", "onClick": [
         {"target": "/Menu/MenuCanvas/MenuHandler", "component": "MenuHandler", "handler": "PlayGame", "arg": 1}]}]}]})",
     R"(test.json: /B: Button.onClick: item 0: MenuHandler.PlayGame takes no "arg")"},
    {"toggle handler argument of the wrong type",
     R"({"objects": [{"name": "T", "components": [{"type": "Text"}, {"type": "Toggle", "onSwitchedOn": [
         {"target": "/T", "component": "Text", "handler": "SetNumber", "arg": "three"}]}]}]})",
     R"(test.json: /T: Toggle.onSwitchedOn: item 0: binding "arg": expected a whole number, got "three")"},
    {"toggle handler that needs an argument given none",
     R"({"objects": [{"name": "T", "components": [{"type": "Text"}, {"type": "Toggle", "onValueChanged": [
         {"target": "/T", "component": "Text", "handler": "SetNumber"}]}]}]})",
     R"(test.json: /T: Toggle.onValueChanged: item 0: Text.SetNumber needs an "arg")"},
    {"toggle group that is not a group",
     R"({"objects": [{"name": "T", "components": [{"type": "Toggle", "group": "/T"}]}]})",
     R"(test.json: /T: Toggle.group: "/T" has no ToggleGroup component)"},
    {"scroll bar value out of its range",
     R"({"objects": [{"name": "S", "components": [{"type": "Scrollbar", "value": 2}]}]})",
     R"(test.json: /S: Scrollbar.value: expected a number from 0 to 1, got 2)"},
    {"grid of no columns",
     R"({"objects": [{"name": "G", "components": [{"type": "GridLayout", "columnCount": 0}]}]})",
     R"(test.json: /G: GridLayout.columnCount: expected a number from 1 to 1000, got 0)"},
};

class MenuData : public ::testing::TestWithParam<BadCase> {};

TEST_P(MenuData, IsALoadErrorNamingWhereAndWhat) {
  DataLibrary library(INK_SOURCE_DATA_DIR, support::GameRegistry());
  try {
    library.ParseScene(GetParam().scene, "test.json");
    // Without this line a scene that loads without an error would pass the test.
    ADD_FAILURE() << "loaded";
  } catch (const DataError& e) {
    // Compares characters; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(e.what(), GetParam().error);
  }
}

INSTANTIATE_TEST_SUITE_P(Bad, MenuData, ::testing::ValuesIn(kBadCases), [](const auto& info) {
  std::string name;
  for (const char c : std::string(info.param.name)) {
    // Test names may hold only letters, digits and underscores, so "grid of no columns" becomes
    // "grid_of_no_columns". Two names that end up equal would clash. The cast matters because
    // isalnum is undefined for negative char values.
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return name;
});

}  // namespace
}  // namespace ink
