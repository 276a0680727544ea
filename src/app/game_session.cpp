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
#include "platform/store/pref_store.hpp"

namespace ink {

SessionData::SessionData(const std::filesystem::path& dataDir) : dataDir_(dataDir) {
  RegisterPlatformComponents(registry_);
  RegisterGameComponents(registry_);
  library_ = std::make_unique<DataLibrary>(dataDir_, registry_);
  animations_ = std::make_unique<const AnimationLibrary>(dataDir_, registry_);
}

SessionData::~SessionData() = default;

GameSession::GameSession(const SessionOptions& options) : options_(options) {
  if (options_.fps < 1) {
    throw std::invalid_argument("frames per second must be 1 or more, got " + std::to_string(options_.fps));
  }
  if (options_.data != nullptr && options_.data->DataDir() != options_.dataDir) {
    throw std::invalid_argument("the shared session data was read from " + options_.data->DataDir().string() +
                                ", not from " + options_.dataDir.string());
  }
  data_ = options_.data != nullptr ? options_.data : std::make_shared<SessionData>(options_.dataDir);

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
  engine_->Add(std::make_unique<GameValues>());  // the game's state starts afresh with the session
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
  engine_->Get<Input>().BeginFrame();
  engine_->RunFrame(seconds);
  return true;
}

}  // namespace ink
