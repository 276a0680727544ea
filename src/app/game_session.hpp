#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/log.hpp"
#include "platform/data/registry.hpp"
#include "platform/scene/engine.hpp"
#include "platform/services/clock.hpp"
#include "platform/services/local_ad_service.hpp"

namespace ink {

class AnimationLibrary;
class AudioSystem;
class ClipLibrary;
class DataLibrary;
struct SceneDef;
class PrefStore;
class TraceSink;
class Vibrator;
class DesktopNotificationService;
class SessionBusNotifier;
class ReminderStorage;

// What sessions on one data folder can share, read once: the component registry (engine and game
// types), the scenes and prefabs (read on first use, then kept) and the animation controllers. Play
// never changes them. Used by one thread at a time (the scenes are read on first use).
class SessionData {
 public:
  // Throws DataError when an animation controller does not load or a level file is misnamed.
  explicit SessionData(const std::filesystem::path& dataDir);
  SessionData(const SessionData&) = delete;
  SessionData& operator=(const SessionData&) = delete;
  ~SessionData();

  const std::filesystem::path& DataDir() const { return dataDir_; }
  const Registry& Components() const { return registry_; }
  DataLibrary& Library() { return *library_; }
  const AnimationLibrary& Animations() const { return *animations_; }

 private:
  std::filesystem::path dataDir_;
  Registry registry_;
  std::unique_ptr<DataLibrary> library_;
  std::unique_ptr<const AnimationLibrary> animations_;
};

struct SessionOptions {
  // Holds scenes/ and prefabs/. The program finds its own (FindDataDir, app/data_dir.hpp); sessions
  // made in process, by the tests and tools, default to the source tree's.
  std::filesystem::path dataDir = INK_SOURCE_DATA_DIR;
  // The preference store's file; none keeps the store in memory (headless runs). The desktop run
  // passes PrefStore::DefaultPath().
  std::optional<std::filesystem::path> storePath{};
  ScreenSize screen{};  // the virtual phone screen, pixels
  int fps = 60;         // every frame runs 1/fps seconds
  std::string firstScene = "Boot";
  // A scene file to start with instead of firstScene (the engine samples in data/samples); its
  // prefabs come from dataDir. It is not one of the build's scenes, so nothing can load it again.
  std::optional<std::filesystem::path> sceneFile{};
  std::uint64_t seed = 1;      // the game's random numbers
  TraceSink* trace = nullptr;  // receives the game's events; must outlive the session
  // The device's vibrator (the desktop run passes an SdlVibrator); null for none. Vibrations reach
  // the trace either way. Must outlive the session.
  Vibrator* vibrator = nullptr;
  // False opens no sound output (sounds still reach the trace): for tools that run many short
  // sessions, where opening and closing a device costs more than the session's play.
  bool hasSoundOutput = true;
  // The game's sounds, already synthesised, to share between sessions; none: the session makes its
  // own from dataDir/sounds.
  std::shared_ptr<const ClipLibrary> clips{};
  // The local rewarded adverts: how long a load takes (none: until a script says `ad ready`) and
  // whether every load fails (adverts turned off).
  LocalAdServiceDef ads{};
  // The local date and time the reminders' fire times count from; null: the system's clock. Must
  // outlive the session.
  const Clock* clock = nullptr;
  // The registry, scenes and controllers already read from dataDir, to share between sessions that
  // run one after the other; none: the session reads its own.
  std::shared_ptr<SessionData> data{};
};

// One running game: the component registry (engine and game types), the scene data, the preference
// store and the engine, wired together, with the first scene loaded. The host feeds input between
// frames through GetEngine().Get<Input>() and calls Frame().
class GameSession {
 public:
  // Throws DataError when the first scene's data (or scene file), an animation controller or a sound
  // description does not load, std::invalid_argument when the options are unusable (fps not
  // positive, a first scene that is not in the build, a scene file that cannot be read).
  explicit GameSession(const SessionOptions& options);
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;
  ~GameSession();

  // Latches the input fed since the last frame and runs one frame of FrameSeconds() (or of `seconds`
  // of frame time, for a host that measures its frames). A scene load during the frame throws
  // DataError when the scene's data is bad. While the app is in the background
  // (Engine::IsApplicationPaused) it does nothing and returns false: no game time passes, no
  // component steps, nothing is drawn, and input fed meanwhile waits for the first frame after the
  // return, which resumes the game exactly where it stood.
  bool Frame() { return Frame(FrameSeconds()); }
  bool Frame(double seconds);
  double FrameSeconds() const { return 1.0 / options_.fps; }

  Engine& GetEngine() { return *engine_; }
  // The engine whose scene is on the screen: the advert break's while one shows, else the game's.
  Engine& DrawnEngine();
  // Draws every frame of either engine (Engine::SetDrawHook); null for none.
  void SetDrawHook(std::function<void(Engine&)> hook);
  LocalAdService& Ads() { return ads_; }
  DesktopNotificationService& Notifications() { return *notifications_; }
  PrefStore& Store() { return *store_; }
  DataLibrary& Library() { return data_->Library(); }
  const AnimationLibrary& Animations() const { return data_->Animations(); }
  const Registry& Components() const { return data_->Components(); }
  const SessionOptions& Options() const { return options_; }

 private:
  // Declared in the order of their dependencies: each outlives everything declared after it.
  SessionOptions options_;
  std::shared_ptr<SessionData> data_;
  std::unique_ptr<const SceneDef> fileScene_;  // the sceneFile's scene, kept while its objects live
  Log storeLog_;                               // the store's warnings; forwarded to the trace
  std::unique_ptr<PrefStore> store_;
  std::unique_ptr<AudioSystem> audio_;  // made with the engine's log, but outlives the engine's players
  // The services the engine is lent.
  LocalAdService ads_;
  SystemClock systemClock_;
  std::unique_ptr<ReminderStorage> reminderStorage_;
  std::unique_ptr<SessionBusNotifier> notifier_;
  std::unique_ptr<DesktopNotificationService> notifications_;
  std::unique_ptr<Engine> engine_;
  // The advert break: a scene of its own in an engine of its own, run instead of the game's while an
  // advert shows, so that the level stands still behind it (made at the first break).
  void RunBreakFrame(double seconds);
  std::unique_ptr<const SceneDef> breakScene_;
  std::unique_ptr<Engine> breakEngine_;
  std::function<void(Engine&)> drawHook_;
};

}  // namespace ink
