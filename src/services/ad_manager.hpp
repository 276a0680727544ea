#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"
#include "platform/services/ad_service.hpp"
#include "services/hint_ad.hpp"

namespace ink {

// What an advert pays for: the hint window (a layer above) implements it, and the manager finds it
// on the active object named "HintScreen" when a reward comes in.
class HintRewardListener {
 public:
  virtual void ShowPosition() = 0;
  virtual void ShowAngle() = 0;
  virtual void ShowFullScreenSpawnArea() = 0;

 protected:
  ~HintRewardListener() = default;
};

// The game's link to the advert and notification services (AdService, NotificationService and Clock,
// lent to the engine by the host). The first manager of a session keeps its object across scene
// loads and holds one rewarded advert per hint kind, made anew after each one closes; a copy carried
// by a later scene removes its own object without touching the services. When the app goes to the
// background it schedules two reminders (below level 148), and when it returns it cancels them all.
// Every advert step (create, load, show, reward, closed) and every notification call is reported to
// the trace.
class AdManager : public Component {
 public:
  // ---- Settings (scene data): the game's account at the advert service ----
  std::string appID;
  std::string positionHintAdID;
  std::string angleHintAdID;
  std::string fullScreenSpawnAreaAdID;

  // The session's live manager, or null.
  static AdManager* Instance(const Engine& engine);

  // Shows that hint's advert when it is loaded (true); otherwise logs "The add is not loaded" and
  // returns false.
  bool ShowPositionAd();
  bool ShowAngleAd();
  bool ShowSpawnAreaAd();

  // The unit id of a kind's advert.
  const std::string& UnitId(HintAd kind) const;

  void RequestAllRewardVideos();
  void RequestPositionRewardVideo() { Request(HintAd::Position); }
  void RequestAngleRewardVideo() { Request(HintAd::Angle); }
  void RequestSpawnAreaRewardVideo() { Request(HintAd::SpawnArea); }
  void SchedualNotifications();
  void RemoveSchedualedNotifications();

  static ComponentType Describe();

 protected:
  void OnStart() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

 private:
  void Request(HintAd kind);
  bool Show(HintAd kind);
  void HandleReward(HintAd kind);
  void HandleClosed(HintAd kind);
  void Trace(HintAd kind, std::string_view op) const;

  std::unique_ptr<RewardedAd> adverts_[3];  // positionRewardAdVideo, angle..., spawnArea...
};

}  // namespace ink
