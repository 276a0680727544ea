#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace ink {

// A request for an advert: the default one, no targeting and no extras.
struct AdRequest {};

// One rewarded video advert of a unit, as the advert service hands it out. It plays once: after it
// has been shown and closed, its owner makes a new one. Destroying it drops its pending events.
class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  // Called when the player has watched long enough to earn the reward (type and amount unused),
  // and when the advert is closed, in that order when both come. Always on the main thread, from
  // the service's own step between frames, never from inside Load or Show.
  virtual void OnReward(std::function<void()> handler) = 0;
  virtual void OnClosed(std::function<void()> handler) = 0;
  virtual void Load(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  // Covers the screen with the advert; nothing when it is not loaded.
  virtual void Show() = 0;
};

// The rewarded-video advert service: the game's application id, and adverts per unit id.
class AdService {
 public:
  virtual ~AdService() = default;
  virtual void Initialize(std::string_view appId) = 0;
  virtual std::unique_ptr<RewardedAd> CreateRewardedAd(std::string_view unitId) = 0;
};

}  // namespace ink
