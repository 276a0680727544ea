#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/ad_service.hpp"

namespace ink {

struct LocalAdServiceDef {
  // Seconds an advert takes to load; none: it stays loading until MakeReady (headless scripts say
  // when an advert is ready).
  std::optional<double> loadSeconds = 1.0;
  // Every load fails: the player has turned adverts off (a setting, off by default).
  bool isFailingLoads = false;
  double breakSeconds = 5;  // the countdown of a break watched to its end
};

// The desktop's own rewarded adverts: a local break drawn over the game (the host draws it while
// IsShowing) with a countdown; watched to its end it pays the reward, then closes; closed early it
// only closes. Loading takes a set time and can be made to fail. Everything runs on the main thread:
// the host calls Step once a frame, which advances the loads and the countdown by the frame's
// seconds and then delivers the events that came due, in order.
class LocalAdService final : public AdService {
 public:
  explicit LocalAdService(const LocalAdServiceDef& def = {});
  ~LocalAdService() override;

  void Initialize(std::string_view appId) override;
  std::unique_ptr<RewardedAd> CreateRewardedAd(std::string_view unitId) override;

  // Advances loads (always) and the countdown of the break showing by `seconds`, then delivers the
  // events due.
  void Step(double seconds);
  bool IsShowing() const;
  // Seconds left of the showing break's countdown; 0 when none shows.
  double RemainingSeconds() const;
  double BreakSeconds() const { return def_.breakSeconds; }
  // Ends the showing break as watched to its end (reward, then closed) / early (closed only); the
  // events come with the next Step. Nothing when no break shows.
  void FinishBreak();
  void CloseBreak();
  // The newest advert made for `unitId` finishes / fails loading now, if it is loading; false when
  // there is no such advert loading.
  bool MakeReady(std::string_view unitId);
  bool MakeFail(std::string_view unitId);
  void SetFailingLoads(bool isFailing) { def_.isFailingLoads = isFailing; }
  const std::string& AppId() const { return appId_; }

  struct Advert;  // one advert's state, shared with its RewardedAd handle

 private:
  friend struct LocalAdAccess;
  Advert* Newest(std::string_view unitId) const;

  LocalAdServiceDef def_;
  std::string appId_;
  std::vector<std::shared_ptr<Advert>> adverts_;  // alive or not; pruned as they go
  std::shared_ptr<Advert> showing_;
  double remaining_ = 0;
  struct Event {
    std::weak_ptr<Advert> advert;
    bool isReward = false;
  };
  std::vector<Event> events_;
};

}  // namespace ink
