// A splat's picture: the sprite list of the real splat templates, and indices outside it.
#include "play/splat_generator.hpp"

#include <gtest/gtest.h>

#include "app/game_session.hpp"
#include "platform/data/data_library.hpp"
#include "platform/data/instantiate.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "scenario/scenario.hpp"

namespace ink {
namespace {

// Runs the game for one frame so that its session and library can supply the real templates. A
// failed start is fatal in SetUp, so the test body is then skipped.
class SplatGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(game.Run("frames 1")); }
  // The template points into the session's library, so it must not outlive the game.
  Template Prefab(std::string_view name) { return Template(&game.Driver().Session().Library().Prefab(name)); }

  scenario::Scenario game;
};

TEST_F(SplatGeneratorTest, CountsTheSpritesOfATemplatesRoot) {
  EXPECT_EQ(SplatGenerator::SpriteCountOf(Prefab("FloorSplat")), 6);
  EXPECT_EQ(SplatGenerator::SpriteCountOf(Prefab("WallSplat")), 6);
  EXPECT_EQ(SplatGenerator::SpriteCountOf(Prefab("InvisSpriteMask")), 0) << "no SplatGenerator";
  // An empty template counts as zero sprites, just like one without a generator.
  EXPECT_EQ(SplatGenerator::SpriteCountOf(Template()), 0);
}

TEST_F(SplatGeneratorTest, ShowsTheChosenSpriteAndKeepsThePictureForAnIndexOutsideTheList) {
  SceneObject& splat = Instantiate(game.GetEngine(), Prefab("FloorSplat"), {0, 0, 0}, 0, nullptr);
  auto& generator = *splat.Get<SplatGenerator>();
  const SpriteRenderer& sprite = *splat.Get<SpriteRenderer>();
  generator.SetUpSprite(3);
  EXPECT_EQ(sprite.Sprite(), "Splat3");
  // With six sprites the valid indices are 0 to 5, so these are the nearest misses at either end.
  for (const int index : {6, -1}) {
    generator.SetUpSprite(index);
    EXPECT_EQ(sprite.Sprite(), "Splat3") << index;
  }
  EXPECT_TRUE(game.HasLog("SplatGenerator has no sprite 6 (it has 6)"));
}

}  // namespace
}  // namespace ink
