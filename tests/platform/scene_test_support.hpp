#pragma once

// Shared by the scene, sequence and transform tests: an engine with its log captured, a component
// that writes every hook it hears into one shared log (so order tests read as a list), and a scene
// source whose scenes are built in code.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene_object.hpp"
#include "support/test_engine.hpp"
#include "support/trace_recorder.hpp"

namespace ink::test {

// Every hook heard, as "label.Hook" lines in the order they ran.
using HookLog = std::vector<std::string>;

// Records its hooks into `log`; each hook may also run an action set by the test.
class Recorder : public Component {
 public:
  Recorder(HookLog& log, std::string label) : log_(log), label_(std::move(label)) {}

  std::function<void()> onCreate, onStart, onUpdate, onEnable, onDisable, onDestroy;
  std::function<void(bool)> onPause;

 protected:
  void OnCreate() override { Hear("Create", onCreate); }
  void OnStart() override { Hear("Start", onStart); }
  void OnUpdate() override { Hear("Update", onUpdate); }
  void OnEnable() override { Hear("Enable", onEnable); }
  void OnDisable() override { Hear("Disable", onDisable); }
  void OnDestroy() override { Hear("Destroy", onDestroy); }
  void OnApplicationPause(bool paused) override {
    log_.push_back(label_ + (paused ? ".Pause" : ".Resume"));
    if (onPause) {
      onPause(paused);
    }
  }

 private:
  void Hear(const char* hook, const std::function<void()>& action) {
    log_.push_back(label_ + "." + hook);
    if (action) {
      action();
    }
  }

  HookLog& log_;
  std::string label_;
};

// Scenes built by functions, in the order they are added.
class CodeSceneSource : public SceneSource {
 public:
  void Add(std::string name, std::function<void(Engine&)> build) {
    names_.push_back(name);
    builders_[std::move(name)] = std::move(build);
  }
  const std::vector<std::string>& SceneNames() const override { return names_; }
  void Instantiate(std::string_view name, Engine& engine) override {
    builders_.at(std::string(name))(engine);
    instantiated.emplace_back(name);  // read after building: the name must still be intact
  }

  std::vector<std::string> instantiated;

 private:
  std::vector<std::string> names_;
  std::map<std::string, std::function<void(Engine&)>, std::less<>> builders_;
};

constexpr double kFrame60 = 1.0 / 60;

// An engine whose log is captured instead of printed (the engine's log reaches the trace).
struct EngineFixture {
  EngineFixture() {
    engine.GetLog().SetEcho(false);
    engine.SetTrace(&capture);
  }
  void Frames(int count, double seconds = kFrame60) {
    for (int i = 0; i < count; ++i) {
      engine.RunFrame(seconds);
    }
  }
  // An object with one Recorder labelled like the object, attached under `parent` (null: a root).
  Recorder& MakeRecorded(const std::string& name, SceneObject* parent = nullptr, bool isActive = true) {
    auto object = engine.NewObject(name);
    object->SetActive(isActive);
    Recorder& recorder = object->Add<Recorder>(log, name);
    engine.Attach(std::move(object), parent);
    return recorder;
  }

  // Declared before the engine: recorders write to the log while the engine tears its scene down.
  HookLog log;
  support::TraceRecorder capture;
  TestEngine engine{EngineDef{}};
};

}  // namespace ink::test
