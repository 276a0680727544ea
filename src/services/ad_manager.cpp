/*
 * Keeps a rewarded advert for each hint kind and schedules reminders while the app is in the
 * background. The first manager to start claims the single instance, initialises the advert
 * service and requests all three adverts. Show displays one that has loaded, its reward goes to
 * the open hint window, and its closing requests a new one for the same slot. Services are looked
 * up at each use, and a step whose service is absent does nothing.
 */
#include "services/ad_manager.hpp"

#include "core/pref_keys.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/single_instance.hpp"
#include "platform/services/clock.hpp"
#include "platform/services/notification_service.hpp"
#include "platform/store/pref_store.hpp"

namespace ink {
namespace {
constexpr int kNoRemindersFromLevel = 148;
constexpr std::int64_t kHour = 60 * 60;
constexpr const char* kChannelId = "channel_id";

// The enumerator's value picks the slot in adverts_, so a new hint kind also needs a larger array.
std::size_t Index(HintAd kind) {
  return static_cast<std::size_t>(kind);
}
}  // namespace

AdManager* AdManager::Instance(const Engine& engine) {
  return SingleInstance<AdManager>::Of(engine);
}

void AdManager::OnStart() {
  Engine& engine = GetEngine();
  // A copy that fails the claim leaves before KeepAcrossLoads and the service calls, so it neither
  // outlives its scene nor requests adverts.
  if (!SingleInstance<AdManager>::Claim(*this)) {
    engine.Destroy(Object());
    return;
  }
  engine.KeepAcrossLoads(Object());
  if (AdService* service = engine.Find<AdService>()) {
    // Initialisation comes before the requests below, which use the same service.
    service->Initialize(appID);
  }
  RequestAllRewardVideos();
}

void AdManager::OnDestroy() {
  SingleInstance<AdManager>::Release(*this);
}

const std::string& AdManager::UnitId(HintAd kind) const {
  switch (kind) {
    case HintAd::Position:
      return positionHintAdID;
    case HintAd::Angle:
      return angleHintAdID;
    // The spawn area shares the return after the switch, so every path out of the function yields
    // an id.
    case HintAd::SpawnArea:
      break;
  }
  return fullScreenSpawnAreaAdID;
}

void AdManager::Trace(HintAd kind, std::string_view op) const {
  if (TraceSink* trace = GetEngine().GetTrace()) {
    trace->OnAd(HintAdName(kind), op);
  }
}

void AdManager::RequestAllRewardVideos() {
  Request(HintAd::Position);
  Request(HintAd::Angle);
  Request(HintAd::SpawnArea);
}

void AdManager::Request(HintAd kind) {
  AdService* service = GetEngine().Find<AdService>();
  if (service == nullptr) {
    return;
  }
  std::unique_ptr<RewardedAd>& advert = adverts_[Index(kind)];
  advert = service->CreateRewardedAd(UnitId(kind));
  Trace(kind, "create");
  // The events come on the main thread between frames, while this manager (which owns the advert,
  // and so outlives its handlers) lives.
  advert->OnReward([this, kind] { HandleReward(kind); });
  advert->OnClosed([this, kind] { HandleClosed(kind); });
  // Loading starts only after both handlers are attached, so no event from this advert can arrive
  // without them.
  advert->Load(AdRequest{});
  Trace(kind, "load");
}

// Loading may still be under way or may have failed, so readiness is checked at the moment of
// showing. False tells the caller that no advert appeared.
bool AdManager::Show(HintAd kind) {
  RewardedAd* advert = adverts_[Index(kind)].get();
  if (advert == nullptr || !advert->IsLoaded()) {
    GetEngine().GetLog().Message("The add is not loaded");
    return false;
  }
  advert->Show();
  Trace(kind, "show");
  return true;
}

bool AdManager::ShowPositionAd() {
  return Show(HintAd::Position);
}

bool AdManager::ShowAngleAd() {
  return Show(HintAd::Angle);
}

bool AdManager::ShowSpawnAreaAd() {
  return Show(HintAd::SpawnArea);
}

// Passes the reward to the hint window through its interface, so this code needs no knowledge of
// the window's class. The window is looked up when the reward arrives, not when the advert is
// shown, as it may have closed in between.
void AdManager::HandleReward(HintAd kind) {
  Trace(kind, "reward");
  SceneObject* window = GetEngine().Find("HintScreen");
  HintRewardListener* listener = nullptr;
  if (window != nullptr) {
    for (const auto& component : window->Components()) {
      // The cast gives null for components that do not implement the interface; the first one that
      // does, in component order, gets the reward.
      if ((listener = dynamic_cast<HintRewardListener*>(component.get())) != nullptr) {
        break;
      }
    }
  }
  if (listener == nullptr) {
    GetEngine().GetLog().Warning("An advert paid its reward with no hint window open to show it");
    return;
  }
  switch (kind) {
    case HintAd::Position:
      listener->ShowPosition();
      break;
    case HintAd::Angle:
      listener->ShowAngle();
      break;
    case HintAd::SpawnArea:
      listener->ShowFullScreenSpawnArea();
      break;
  }
}

void AdManager::HandleClosed(HintAd kind) {
  Trace(kind, "closed");
  Request(kind);
}

void AdManager::OnApplicationPause(bool paused) {
  if (!paused) {
    // A missing level counts as 0, so a new player gets reminders; level 147 still does and 148
    // does not. The cancelling branch above ignores the level, so reminders set before the player
    // reached 148 are cleared too.
    RemoveSchedualedNotifications();
  } else if (GetEngine().Get<PrefStore>().GetInt(pref::kLevelReached, 0) < kNoRemindersFromLevel) {
    SchedualNotifications();
  }
}

// Needs both the notification service and the clock, and does nothing if either is absent. The
// level is read now, so the texts name the level stored when the app was paused.
void AdManager::SchedualNotifications() {
  Engine& engine = GetEngine();
  NotificationService* service = engine.Find<NotificationService>();
  const Clock* clock = engine.Find<Clock>();
  if (service == nullptr || clock == nullptr) {
    return;
  }
  TraceSink* trace = engine.GetTrace();
  const NotificationChannel channel{.id = kChannelId,
                                    .name = "Notifications Channel",
                                    .description = "Reminder notifications",
                                    .importance = 3};
  // The channel is registered before the first Send, which refers to it by id.
  service->RegisterChannel(channel);
  if (trace != nullptr) {
    trace->OnNotifyChannel(channel.id, channel.name);
  }
  const PrefStore& store = engine.Get<PrefStore>();
  // Both fire times build on this one reading, in seconds: 48 hours adds 172800 and 96 hours adds
  // 345600.
  const std::int64_t now = clock->NowSeconds();
  const Notification reminders[] = {
      {.title = "Did you forget about level " + std::to_string(store.GetInt(pref::kLevelReached, 1)) + "?",
       .text = "Come back and play some more, use a hint if you are stuck.",
       .fireTime = now + 48 * kHour},
      {.title = "Come back!",
       .text = "Don't let level " + std::to_string(store.GetInt(pref::kLevelReached, 0)) + " beat you!",
       .fireTime = now + 96 * kHour},
  };
  for (const Notification& reminder : reminders) {
    service->Send(reminder, kChannelId);
    if (trace != nullptr) {
      trace->OnNotifySchedule(reminder.title, reminder.text, reminder.fireTime);
    }
  }
}

void AdManager::RemoveSchedualedNotifications() {
  Engine& engine = GetEngine();
  NotificationService* service = engine.Find<NotificationService>();
  if (service == nullptr) {
    return;
  }
  // Both calls are needed: a player returning after 60 hours may have the first reminder on
  // display while the second is still pending.
  service->CancelAllDisplayed();
  service->CancelAllScheduled();
  if (TraceSink* trace = engine.GetTrace()) {
    trace->OnNotifyCancel();
  }
}

ComponentType AdManager::Describe() {
  return ComponentType::Of<AdManager>("AdManager")
      .Field("appID", &AdManager::appID)
      .Field("positionHintAdID", &AdManager::positionHintAdID)
      .Field("angleHintAdID", &AdManager::angleHintAdID)
      .Field("fullScreenSpawnAreaAdID", &AdManager::fullScreenSpawnAreaAdID);
}

}  // namespace ink
