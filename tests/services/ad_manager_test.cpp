// The advert manager's life across scenes, and the local advert service it uses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/local_ad_service.hpp"
#include "scenario/scenario.hpp"
#include "services/ad_manager.hpp"

namespace ink {
namespace {

using scenario::Scenario;

// The first two tests steer the manager in running scenes by script lines that complete or fail an
// advert's load. The other two drive the local service alone through Step, which is where loads
// finish, breaks run and callbacks arrive, so time passes only as the test hands it out.
TEST(AdManagerLife, TheFirstManagerKeepsItsAdvertsAndALaterCopyRemovesItselfUntouched) {
  Scenario game(SessionOptions{.firstScene = "2"});
  ASSERT_TRUE(game.Run("frames 2"));
  AdManager* first = AdManager::Instance(game.GetEngine());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(game.Driver().Session().Ads().AppId(), "inkbounce-desktop") << "initialised from the data";
  // Six records are two for each of the three adverts; the number is kept to show that the second
  // scene adds none.
  const std::size_t creates = game.Events("ad").size();
  EXPECT_EQ(creates, 6u) << "three adverts made and loading";
  ASSERT_TRUE(game.Run("ad ready angle"));
  game.GetEngine().LoadScene("3");
  ASSERT_TRUE(game.Run("frames 3\nexpect count name:AdManager 1"));
  EXPECT_EQ(AdManager::Instance(game.GetEngine()), first);
  EXPECT_EQ(game.Events("ad").size(), creates) << "the copy loaded nothing";
  EXPECT_TRUE(first->ShowAngleAd()) << "the first manager's loaded advert is still there";
}

TEST(AdManagerLife, AnAdvertNotLoadedIsLoggedAndRefused) {
  Scenario game(SessionOptions{.firstScene = "2"});
  ASSERT_TRUE(game.Run("frames 2"));
  AdManager& ads = *AdManager::Instance(game.GetEngine());
  EXPECT_FALSE(ads.ShowPositionAd());
  ASSERT_TRUE(game.Run("expect log \"The add is not loaded\"\nad fail spawnarea"));
  EXPECT_FALSE(ads.ShowSpawnAreaAd()) << "a failed load stays unavailable";
  // The script line itself has to fail: the failed load is over and no new one is waiting to be
  // completed.
  EXPECT_FALSE(game.Run("ad ready spawnarea")) << "nothing is retried";
}

TEST(LocalAds, LoadTakesItsTimeAndABreakPaysOnlyWhenWatchedToItsEnd) {
  LocalAdService service({.loadSeconds = 1.0, .breakSeconds = 5});
  std::vector<std::string> events;
  const auto advert = service.CreateRewardedAd("unit");
  advert->OnReward([&] { events.push_back("reward"); });
  advert->OnClosed([&] { events.push_back("closed"); });
  advert->Load({});
  service.Step(0.5);
  EXPECT_FALSE(advert->IsLoaded());
  service.Step(0.5);
  ASSERT_TRUE(advert->IsLoaded());
  advert->Show();
  EXPECT_TRUE(events.empty()) << "never from inside Show";
  // 4.9 of the 5 seconds leave 0.1, so the break is still on; the next Step uses up the rest and
  // delivers the reward before the close.
  service.Step(4.9);
  EXPECT_TRUE(service.IsShowing());
  EXPECT_NEAR(service.RemainingSeconds(), 0.1, 1e-9);
  service.Step(0.1);
  EXPECT_FALSE(service.IsShowing());
  EXPECT_EQ(events, (std::vector<std::string>{"reward", "closed"}));
  advert->Show();
  EXPECT_FALSE(service.IsShowing()) << "an advert plays once";

  const auto second = service.CreateRewardedAd("unit");
  second->OnReward([&] { events.push_back("reward 2"); });
  second->OnClosed([&] { events.push_back("closed 2"); });
  second->Load({});
  service.Step(1);
  second->Show();
  service.Step(2);
  service.CloseBreak();
  // A Step of zero length is enough to deliver the close. The break ended after 2 of 5 seconds, so
  // only this event joins the two from the first advert.
  service.Step(0);
  EXPECT_EQ(events.back(), "closed 2");
  EXPECT_EQ(events.size(), 3u) << "closed early: no reward";
}

TEST(LocalAds, AdvertsTurnedOffNeverLoadAndADestroyedAdvertHearsNothing) {
  LocalAdService off({.isFailingLoads = true});
  const auto advert = off.CreateRewardedAd("unit");
  advert->Load({});
  off.Step(10);
  EXPECT_FALSE(advert->IsLoaded());

  LocalAdService service({.loadSeconds = 0.0});
  bool heard = false;
  auto gone = service.CreateRewardedAd("unit");
  gone->OnClosed([&] { heard = true; });
  gone->Load({});
  service.Step(0);
  gone->Show();
  service.CloseBreak();
  // The advert goes between the closing of its break and the Step that would report it, so the
  // pending notice must not reach the callback.
  gone.reset();
  service.Step(0);
  EXPECT_FALSE(heard);
}

}  // namespace
}  // namespace ink
