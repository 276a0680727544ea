/*
 * Simulates rewarded adverts with timers and one break at a time. Each Advert is shared between
 * the service's list and the handle given to the caller, so the handle's calls and the service's
 * Step act on the same state. Ending a break only queues events; Step alone runs the handlers,
 * after it has advanced loads and the countdown.
 */
#include "platform/services/local_ad_service.hpp"

#include <algorithm>

namespace ink {

struct LocalAdService::Advert {
  // New leads to Loading or straight to Failed; Loading leads to Loaded or Failed, and Loaded to
  // Shown. Failed and Shown are final, so another try needs a new advert.
  enum class State { New, Loading, Loaded, Failed, Shown };
  std::string unitId;
  State state = State::New;
  double loadLeft = 0;
  std::function<void()> onReward;
  std::function<void()> onClosed;
  bool isAlive = true;  // its handle exists
};

namespace {
class LocalRewardedAd final : public RewardedAd {
 public:
  LocalRewardedAd(std::shared_ptr<LocalAdService::Advert> advert, LocalAdService& service)
      : advert_(std::move(advert)), service_(service) {}
  // Only marks the advert, which stays in the service's list until the next CreateRewardedAd
  // prunes it. Step skips its queued events from here on.
  ~LocalRewardedAd() override { advert_->isAlive = false; }

  void OnReward(std::function<void()> handler) override { advert_->onReward = std::move(handler); }
  void OnClosed(std::function<void()> handler) override { advert_->onClosed = std::move(handler); }
  void Load(const AdRequest&) override;
  bool IsLoaded() const override { return advert_->state == LocalAdService::Advert::State::Loaded; }
  void Show() override;

  std::shared_ptr<LocalAdService::Advert> advert_;
  // Load and Show need the service to be alive; the destructor and IsLoaded touch only the shared
  // advert.
  LocalAdService& service_;
};
}  // namespace

// The handle's operations that need the service's state go through these friends of the file.
struct LocalAdAccess {
  static void Load(LocalAdService& service, LocalAdService::Advert& advert);
  static void Show(LocalAdService& service, const std::shared_ptr<LocalAdService::Advert>& advert);
};

void LocalRewardedAd::Load(const AdRequest&) {
  LocalAdAccess::Load(service_, *advert_);
}

void LocalRewardedAd::Show() {
  LocalAdAccess::Show(service_, advert_);
}

LocalAdService::LocalAdService(const LocalAdServiceDef& def) : def_(def) {}
LocalAdService::~LocalAdService() = default;

void LocalAdService::Initialize(std::string_view appId) {
  appId_ = appId;
}

std::unique_ptr<RewardedAd> LocalAdService::CreateRewardedAd(std::string_view unitId) {
  std::erase_if(adverts_, [](const std::shared_ptr<Advert>& a) { return !a->isAlive; });
  auto advert = std::make_shared<Advert>();
  advert->unitId = unitId;
  adverts_.push_back(advert);
  return std::make_unique<LocalRewardedAd>(advert, *this);
}

void LocalAdAccess::Load(LocalAdService& service, LocalAdService::Advert& advert) {
  using State = LocalAdService::Advert::State;
  if (advert.state != State::New) {
    return;  // an advert loads once
  }
  // The setting is read once, at load time, so changing it later does not affect adverts already
  // loading.
  if (service.def_.isFailingLoads) {
    advert.state = State::Failed;
    return;
  }
  advert.state = State::Loading;
  // Even a load time of 0 finishes in the next Step, not here. With no load time set, Step ignores
  // loadLeft and MakeReady must finish the load.
  advert.loadLeft = service.def_.loadSeconds.value_or(0);
}

void LocalAdAccess::Show(LocalAdService& service, const std::shared_ptr<LocalAdService::Advert>& advert) {
  using State = LocalAdService::Advert::State;
  // An advert refused because another is showing stays Loaded and can be shown later.
  if (advert->state != State::Loaded || service.showing_ != nullptr) {
    return;
  }
  advert->state = State::Shown;
  service.showing_ = advert;
  service.remaining_ = service.def_.breakSeconds;
}

void LocalAdService::Step(double seconds) {
  if (def_.loadSeconds) {
    for (const auto& advert : adverts_) {
      // The tolerance absorbs rounding: taking 0.1 from 1.0 ten times leaves about 1e-16 instead
      // of 0, which would otherwise cost an extra frame.
      if (advert->state == Advert::State::Loading && (advert->loadLeft -= seconds) <= 1e-9) {
        advert->state = Advert::State::Loaded;
      }
    }
  }
  // Runs before the swap below, so a break that ends in this step has its events delivered in this
  // step.
  if (showing_ != nullptr && (remaining_ -= seconds) <= 1e-9) {
    FinishBreak();
  }
  // Handlers may create and show adverts: deliver the events queued so far, by index.
  std::vector<Event> due;
  // Events that handlers queue go into the emptied events_ and wait for the next Step, leaving
  // this loop's list unchanged.
  due.swap(events_);
  for (const Event& event : due) {
    // The lock keeps the advert alive while its handler runs. isAlive is checked again for each
    // event, so a reward handler that destroys the handle also drops the closed event.
    const std::shared_ptr<Advert> advert = event.advert.lock();
    if (advert == nullptr || !advert->isAlive) {
      continue;
    }
    const std::function<void()>& handler = event.isReward ? advert->onReward : advert->onClosed;
    if (handler) {
      handler();
    }
  }
}

bool LocalAdService::IsShowing() const {
  return showing_ != nullptr;
}

double LocalAdService::RemainingSeconds() const {
  // remaining_ keeps its last value after an early close, so showing_ decides: closed with 3
  // seconds left, this returns 0.
  return showing_ != nullptr ? std::max(remaining_, 0.0) : 0.0;
}

void LocalAdService::FinishBreak() {
  if (showing_ == nullptr) {
    return;
  }
  const std::shared_ptr<Advert> advert = std::move(showing_);
  showing_ = nullptr;
  // The reward goes in first because Step delivers in queue order.
  events_.push_back({advert, true});
  events_.push_back({advert, false});
}

void LocalAdService::CloseBreak() {
  if (showing_ == nullptr) {
    return;
  }
  const std::shared_ptr<Advert> advert = std::move(showing_);
  showing_ = nullptr;
  events_.push_back({advert, false});
}

LocalAdService::Advert* LocalAdService::Newest(std::string_view unitId) const {
  // New adverts are appended, so the search runs from the back. The list owns the result, which a
  // later CreateRewardedAd may prune.
  for (auto it = adverts_.rbegin(); it != adverts_.rend(); ++it) {
    if ((*it)->isAlive && (*it)->unitId == unitId) {
      return it->get();
    }
  }
  return nullptr;
}

bool LocalAdService::MakeReady(std::string_view unitId) {
  Advert* advert = Newest(unitId);
  // Only the newest living advert counts: if it is already loaded, an older one still loading is
  // left alone.
  if (advert == nullptr || advert->state != Advert::State::Loading) {
    return false;
  }
  advert->state = Advert::State::Loaded;
  return true;
}

bool LocalAdService::MakeFail(std::string_view unitId) {
  Advert* advert = Newest(unitId);
  if (advert == nullptr || advert->state != Advert::State::Loading) {
    return false;
  }
  advert->state = Advert::State::Failed;
  return true;
}

}  // namespace ink
