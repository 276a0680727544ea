/*
 * Builds a session from its options and steps it frame by frame. The constructor opens the store,
 * makes the engine, lends it the services and loads a scene last, so that the scene's objects find
 * everything in place. Each frame latches the game's input and steps the adverts, then runs one of
 * two engines: the game's, or the break's while an advert shows. Both engines share the adverts,
 * the animations and the draw hook, but each has its own input and scene.
 */
#include "app/game_session.hpp"

#include <stdexcept>

#include "app/component_types.hpp"
#include "app/engine_systems.hpp"
#include "core/game_values.hpp"
#include "platform/anim/animation_library.hpp"
#include "platform/audio/audio_system.hpp"
#include "platform/data/data_file.hpp"
#include "platform/data/data_library.hpp"
#include "platform/data/instantiate.hpp"
#include "platform/input/input.hpp"
#include "platform/services/desktop_notifications.hpp"
#include "platform/store/pref_store.hpp"

namespace ink {
namespace {
// The notification service's schedule, in the progress database's reminders table.
class StoreReminders final : public ReminderStorage {
 public:
  explicit StoreReminders(PrefStore& store) : store_(store) {}
  std::vector<Entry> Scheduled() const override {
    std::vector<Entry> entries;
    for (const StoredReminder& r : store_.Reminders()) {
      entries.push_back({r.id, r.channel, {.title = r.title, .text = r.text, .fireTime = r.fireTime}});
    }
    return entries;
  }
  // No id is passed on here; the ids that Remove takes are the ones Scheduled reads back from the
  // store.
  void Add(const std::string& channelId, const Notification& n) override {
    store_.AddReminder({.channel = channelId, .title = n.title, .text = n.text, .fireTime = n.fireTime});
  }
  void Remove(std::int64_t id) override { store_.RemoveReminder(id); }
  void Clear() override { store_.ClearReminders(); }

 private:
  PrefStore& store_;
};

constexpr std::string_view kBreakScene = R"({"objects": [{"prefab": "AdBreak"}]})";
}  // namespace

SessionData::SessionData(const std::filesystem::path& dataDir) : dataDir_(dataDir) {
  // Both libraries below are handed the registry, so the component types go in first.
  RegisterPlatformComponents(registry_);
  RegisterGameComponents(registry_);
  library_ = std::make_unique<DataLibrary>(dataDir_, registry_);
  // What the in-level interface finds by name in every level.
  library_->RequireInLevels({"/Canvas/SideMenu", "/Canvas/HintScreen", "/LevelTexts/LevelText", "/HintPos"});
  animations_ = std::make_unique<const AnimationLibrary>(dataDir_, registry_);
}

SessionData::~SessionData() = default;

GameSession::GameSession(const SessionOptions& options) : options_(options), ads_(options.ads) {
  // FrameSeconds divides by fps, so zero must be refused; checking here also means that bad
  // options fail before the store is opened.
  if (options_.fps < 1) {
    throw std::invalid_argument("frames per second must be 1 or more, got " + std::to_string(options_.fps));
  }
  // Paths compare by their spelling, not by the folder they reach: "data" and "./data" count as
  // different and throw.
  if (options_.data != nullptr && options_.data->DataDir() != options_.dataDir) {
    throw std::invalid_argument("the shared session data was read from " + options_.data->DataDir().string() +
                                ", not from " + options_.dataDir.string());
  }
  data_ = options_.data != nullptr ? options_.data : std::make_shared<SessionData>(options_.dataDir);

  // Set before the store is opened, so that warnings from the opening itself reach the trace.
  // Without a trace they are dropped here.
  storeLog_.SetListener([trace = options_.trace](LogLevel level, std::string_view text) {
    if (trace != nullptr) {
      trace->OnLog(level, text);
    }
  });
  store_ =
      options_.storePath ? PrefStore::Open(*options_.storePath, storeLog_) : PrefStore::InMemory(storeLog_);
  store_->SetTrace(options_.trace);

  engine_ = std::make_unique<Engine>(EngineDef{.screen = options_.screen, .randomSeed = options_.seed});
  engine_->SetSceneSource(&data_->Library());
  engine_->SetTrace(options_.trace);
  InstallPlatformSystems(*engine_);
  engine_->Lend(data_->Animations());
  engine_->Lend(*store_);
  audio_ = std::make_unique<AudioSystem>(
      options_.clips ? options_.clips
                     : std::make_shared<const ClipLibrary>(ClipLibrary::Load(options_.dataDir / "sounds")),
      engine_->GetLog(), options_.hasSoundOutput);
  engine_->Lend(*audio_);
  if (options_.vibrator != nullptr) {
    engine_->Lend(*options_.vibrator);
  }
  const Clock& clock = options_.clock != nullptr ? *options_.clock : systemClock_;
  reminderStorage_ = std::make_unique<StoreReminders>(*store_);
  notifier_ = std::make_unique<SessionBusNotifier>(engine_->GetLog());
  notifications_ = std::make_unique<DesktopNotificationService>(*reminderStorage_, clock, *notifier_);
  // The explicit type argument lends the service as its interface; left to deduction, it would be
  // the concrete class.
  engine_->Lend<AdService>(ads_);
  engine_->Lend<NotificationService>(*notifications_);
  engine_->Lend<const Clock>(clock);
  engine_->Add(std::make_unique<GameValues>());  // the game's state starts afresh with the session
  // A scene file replaces the normal start entirely: the return below skips both the check of the
  // game's scenes and firstScene, which may then name anything.
  if (options_.sceneFile) {
    std::string text;
    try {
      text = ReadWholeFile(*options_.sceneFile, kMaxDataFileBytes);
    } catch (const FileReadError& e) {
      throw std::invalid_argument("cannot read the scene file " + options_.sceneFile->string() +
                                  (e.IsTooLarge() ? std::string(": it ") + e.what() : ""));
    }
    fileScene_ = std::make_unique<const SceneDef>(
        data_->Library().ParseScene(text, options_.sceneFile->filename().string()));
    InstantiateScene(*engine_, *fileScene_);
    return;
  }
  data_->Library().CheckGameScenes();
  if (!engine_->CanLoadScene(options_.firstScene)) {
    throw std::invalid_argument("there is no scene \"" + options_.firstScene + "\" in " +
                                options_.dataDir.string());
  }
  engine_->LoadSceneNow(options_.firstScene);
}

GameSession::~GameSession() = default;

bool GameSession::Frame(double seconds) {
  if (engine_->IsApplicationPaused()) {
    return false;
  }
  // Latched even while an advert shows, because RunBreakFrame reads the press, hold and release
  // from this input.
  Input& input = engine_->Get<Input>();
  input.BeginFrame();
  // Loads and the break's countdown advance; the adverts' events (rewards, closes) reach the game
  // here, on the main thread between frames.
  ads_.Step(seconds);
  // Asked after the step, so a break that the step ends gives this same frame back to the game.
  if (ads_.IsShowing()) {
    RunBreakFrame(seconds);
    return true;
  }
  engine_->RunFrame(seconds);
  return true;
}

void GameSession::RunBreakFrame(double seconds) {
  // Made once and kept: later breaks run on the same engine and scene objects.
  if (breakEngine_ == nullptr) {
    breakEngine_ =
        std::make_unique<Engine>(EngineDef{.screen = options_.screen, .randomSeed = options_.seed});
    InstallPlatformSystems(*breakEngine_);
    breakEngine_->Lend(data_->Animations());
    breakEngine_->Lend(ads_);
    breakScene_ = std::make_unique<const SceneDef>(data_->Library().ParseScene(kBreakScene, "AdBreak"));
    InstantiateScene(*breakEngine_, *breakScene_);
    // SetDrawHook reaches only the engines that exist when it is called, so a hook set before the
    // first break is passed on here.
    breakEngine_->SetDrawHook(drawHook_);
  }
  // The pointer as the game's input latched it goes to the break; the level never sees it.
  const Input& game = engine_->Get<Input>();
  Input& input = breakEngine_->Get<Input>();
  // The press is tested before the hold so that a new press is fed as a press, not as a move. The
  // release is tested separately: a tap that goes down and up within one frame feeds both, in that
  // order.
  if (game.PointerWentDown()) {
    input.FeedPointerDown(game.PointerPosition());
  } else if (game.PointerHeld()) {
    input.FeedPointerMove(game.PointerPosition());
  }
  if (game.PointerWentUp()) {
    input.FeedPointerUp();
  } else if (game.PointerWasCancelled()) {
    input.FeedPointerCancel();
  }
  // Comes after the feeding, so that the break sees the pointer in this frame rather than the
  // next.
  input.BeginFrame();
  breakEngine_->RunFrame(seconds);
}

Engine& GameSession::DrawnEngine() {
  // An advert can be showing before its first break frame has made the engine; until then the
  // game's is returned.
  return ads_.IsShowing() && breakEngine_ != nullptr ? *breakEngine_ : *engine_;
}

void GameSession::SetDrawHook(std::function<void(Engine&)> hook) {
  // Kept for a break engine that is made later.
  drawHook_ = hook;
  engine_->SetDrawHook(hook);
  if (breakEngine_ != nullptr) {
    breakEngine_->SetDrawHook(std::move(hook));
  }
}

}  // namespace ink
