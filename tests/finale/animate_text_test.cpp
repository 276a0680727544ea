// The finale's typing on its own: one character per delay, the first at once, counted in 16-bit text
// units (a character outside the basic plane takes two delays), and never a character cut in half.
#include <gtest/gtest.h>

#include <string>

#include "finale/game_over_handler.hpp"
#include "platform/base/log.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/text.hpp"
#include "support/test_engine.hpp"

namespace ink {
namespace {

TEST(AnimateTextTest, TypesWholeCharactersOneDelayPerTextUnit) {
  TestEngine engine;
  Log log;
  log.SetEcho(false);
  auto store = PrefStore::InMemory(log);
  engine.Lend(*store);
  SceneObject& object = engine.CreateObject("Handler");
  auto& handler = object.Add<GameOverHandler>();
  auto& box = object.Add<Text>();
  engine.RunFrame(0.1);  // the handler's start: its script finds no boxes and types nothing
  box.SetText("left over");
  // "a", "e" with an acute accent (two bytes), a face outside the basic plane (four bytes, two
  // units), "b".
  const std::string line =
      "a\xC3\xA9\xF0\x9F\x98\x80"
      "b";
  handler.AnimateText(line, Ref<Text>(object.Ref(), &box), 0.1);
  const std::string expected[] = {"a", "a\xC3\xA9", "a\xC3\xA9\xF0\x9F\x98\x80", "a\xC3\xA9\xF0\x9F\x98\x80",
                                  line};
  for (const std::string& text : expected) {
    EXPECT_EQ(box.GetText(), text) << "at " << engine.Time();
    engine.RunFrame(0.1);
  }
  EXPECT_EQ(box.GetText(), line);
}

}  // namespace
}  // namespace ink
