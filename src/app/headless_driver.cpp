#include "app/headless_driver.hpp"

#include "services/ad_manager.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "app/object_dump.hpp"
#include "platform/data/data_library.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/gl_context.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

namespace ink {

namespace {

// A command that cannot do what it says, or an expectation that does not hold. The message says what
// was expected and what was found.
class CommandFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::string Number(float value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// What the store holds at a key, as an expectation names it. The store reads a key of the other type
// as the caller's default, so two different defaults tell "absent" from a value.
std::variant<std::monostate, int, std::string> StoredValue(const PrefStore& store, std::string_view key) {
  constexpr int kProbeA = 0, kProbeB = 1;
  if (const int value = store.GetInt(key, kProbeA); value == store.GetInt(key, kProbeB)) {
    return value;
  }
  if (std::string value = store.GetString(key, "a"); value == store.GetString(key, "b")) {
    return value;
  }
  return std::monostate{};
}

std::string Describe(const std::variant<std::monostate, int, std::string>& value) {
  if (const int* number = std::get_if<int>(&value)) {
    return std::to_string(*number);
  }
  if (const std::string* text = std::get_if<std::string>(&value)) {
    return Quoted(*text);
  }
  return "absent";
}

// Runs one command against the session; throws CommandFailure (and whatever a frame throws).
class CommandRunner {
 public:
  CommandRunner(GameSession& session, TraceWriter& trace, OffscreenView* view, const std::string& viewFailure,
                std::int64_t& pointerFrame, double maxGameSeconds)
      : session_(session),
        trace_(trace),
        view_(view),
        viewFailure_(viewFailure),
        pointerFrame_(pointerFrame),
        maxGameSeconds_(maxGameSeconds) {}

  void operator()(const command::Frames& c) { RunFrames(c.count); }
  // Frame time, not scaled game time: a paused game (time scale 0) must not stall the script.
  void operator()(const command::Wait& c) { RunFrames(std::ceil(c.seconds * session_.Options().fps - 1e-6)); }
  void operator()(const command::PointerDown& c) {
    StartPointerEvent();
    Input().FeedPointerDown(c.isPixels ? c.position : ToPixels(c.position));
  }
  void operator()(const command::PointerMove& c) {
    StartPointerEvent();
    Input().FeedPointerMove(c.isPixels ? c.position : ToPixels(c.position));
  }
  void operator()(const command::PointerUp&) {
    StartPointerEvent();
    Input().FeedPointerUp();
  }
  void operator()(const command::Click& c) {
    StartPointerEvent();
    const SceneObject& object = One(c.selector);
    const auto* rect = object.Get<RectTransform>();
    if (rect == nullptr) {
      throw CommandFailure(Named(c.selector, object) + " has no RectTransform to click");
    }
    Input().FeedPointerDown(ToPixels(rect->WorldCenter()));
    session_.Frame();
    Input().FeedPointerUp();
    session_.Frame();
  }
  void operator()(const command::KeyPress& c) { Input().FeedKey(c.key); }
  // As on the desktop: leaving cancels a held press (the first frame after the return sees it), and
  // frames in the background run nothing (GameSession::Frame).
  void operator()(const command::AppPause& c) {
    if (c.isPaused) {
      Input().FeedPointerCancel();
    }
    Engine().SetApplicationPaused(c.isPaused);
  }
  void operator()(const command::Ad& c) {
    LocalAdService& ads = session_.Ads();
    if (c.op == command::Ad::Op::Watch || c.op == command::Ad::Op::Close) {
      if (!ads.IsShowing()) {
        throw CommandFailure("no advert is showing");
      }
      c.op == command::Ad::Op::Watch ? ads.FinishBreak() : ads.CloseBreak();
      return;
    }
    const AdManager* manager = AdManager::Instance(Engine());
    const std::string_view kind = HintAdName(c.kind);
    if (manager == nullptr) {
      throw CommandFailure("no advert manager in the game");
    }
    const std::string& unit = manager->UnitId(c.kind);
    if (!(c.op == command::Ad::Op::Ready ? ads.MakeReady(unit) : ads.MakeFail(unit))) {
      throw CommandFailure("no " + std::string(kind) + " advert is loading");
    }
  }
  void operator()(const command::PrefSet& c) {
    if (const int* number = std::get_if<int>(&c.value)) {
      session_.Store().SetInt(c.key, *number);
    } else {
      session_.Store().SetString(c.key, std::get<std::string>(c.value));
    }
  }
  void operator()(const command::PrefClear&) { session_.Store().DeleteAll(); }
  void operator()(const command::Dump& c) { trace_.OnDump(DumpObjects(Engine(), c.selectors)); }
  void operator()(const command::Screenshot& c) {
    if (view_ == nullptr) {
      throw CommandFailure("no picture without a GL context: " + viewFailure_);
    }
    if (!view_->WriteScreenshot(session_.DrawnEngine(), c.file)) {
      throw CommandFailure("cannot write " + c.file);
    }
  }

  void operator()(const command::ExpectScene& c) {
    const std::string& scene = Engine().ActiveSceneName();
    if (scene != c.name) {
      throw CommandFailure("expected " + Quoted(c.name) + ", found " + Quoted(scene));
    }
  }
  void operator()(const command::ExpectPref& c) {
    const auto stored = StoredValue(session_.Store(), c.key);
    if (stored != c.value) {
      throw CommandFailure(c.key + ": expected " + Describe(c.value) + ", found " + Describe(stored));
    }
  }
  void operator()(const command::ExpectActive& c) {
    const SceneObject& object = One(c.selector);
    const bool isActive = object.IsActiveInHierarchy();
    if (isActive != c.isActive) {
      const auto name = [](bool active) { return active ? "active" : "inactive"; };
      throw CommandFailure(Named(c.selector, object) + ": expected " + name(c.isActive) + ", found " +
                           name(isActive));
    }
  }
  void operator()(const command::ExpectExists& c) {
    const std::vector<SceneObject*> objects = SelectObjects(Engine(), c.selector);
    const bool isPath = c.selector.kind == ObjectSelector::Kind::Path;
    if (c.exists && objects.empty()) {
      throw CommandFailure(isPath ? "expected an object at " + c.selector.value + ", found none"
                                  : "expected " + c.selector.Text() + " to select an object, found none");
    }
    if (c.exists && objects.size() > 1) {
      throw CommandFailure(NotOne(c.selector, objects));
    }
    if (!c.exists && !objects.empty()) {
      throw CommandFailure(isPath ? "expected no object at " + c.selector.value + ", found one"
                                  : "expected " + c.selector.Text() + " to select no object, found " +
                                        PathList(objects));
    }
  }
  void operator()(const command::ExpectText& c) {
    const SceneObject& object = One(c.selector);
    const auto* text = object.Get<Text>();
    if (text == nullptr) {
      throw CommandFailure(Named(c.selector, object) + " has no Text");
    }
    if (text->GetText() != c.text) {
      throw CommandFailure(Named(c.selector, object) + ": expected " + Quoted(c.text) + ", found " +
                           Quoted(text->GetText()));
    }
  }
  void operator()(const command::ExpectPosition& c) {
    const SceneObject& object = One(c.selector);
    const Vec2 position = object.Position().xy();
    if (!(std::abs(position.x - c.position.x) <= c.tolerance &&
          std::abs(position.y - c.position.y) <= c.tolerance)) {
      throw CommandFailure(Named(c.selector, object) + ": expected (" + Number(c.position.x) + ", " +
                           Number(c.position.y) + ") within " + Number(c.tolerance) + ", found (" +
                           Number(position.x) + ", " + Number(position.y) + ")");
    }
  }
  void operator()(const command::ExpectSpeed& c) {
    const SceneObject& object = One(c.selector);
    const auto* body = object.Get<Rigidbody2D>();
    if (body == nullptr) {
      throw CommandFailure(Named(c.selector, object) + " has no Rigidbody2D");
    }
    const float speed = body->Velocity().Length();
    if (!(std::abs(speed - c.speed) <= c.tolerance)) {
      throw CommandFailure(Named(c.selector, object) + ": expected speed " + Number(c.speed) + " within " +
                           Number(c.tolerance) + ", found " + Number(speed));
    }
  }
  void operator()(const command::ExpectCount& c) {
    const std::size_t count = SelectObjects(Engine(), c.selector).size();
    if (count != static_cast<std::size_t>(c.count)) {
      throw CommandFailure(c.selector.Text() + ": expected " + std::to_string(c.count) + " objects, found " +
                           std::to_string(count));
    }
  }
  void operator()(const command::ExpectLog& c) {
    const bool written = HasRecord("log", [&](const TraceRecord& record) {
      return record.value("message", "").find(c.text) != std::string::npos;
    });
    if (!written) {
      throw CommandFailure("expected a log line containing " + Quoted(c.text) + ", found none");
    }
  }
  void operator()(const command::ExpectSound& c) {
    const bool played = HasRecord("sound", [&](const TraceRecord& record) {
      return record.value("name", "") == c.name && record.value("op", "") != "stop";
    });
    if (!played) {
      throw CommandFailure("expected the sound " + Quoted(c.name) + " to have played, found none");
    }
  }

 private:
  ink::Engine& Engine() { return session_.GetEngine(); }
  ink::Input& Input() { return Engine().Get<ink::Input>(); }

  // Input latches the pointer once a frame, so two pointer events fed between the same two frames
  // would reach the game as one (a press, a drag and a release: the ball placed at the drag's end,
  // never aimed or shot). A pointer command that follows another with no frame between therefore
  // runs one frame first, as though "frames 1" stood between them.
  void StartPointerEvent() {
    if (pointerFrame_ == Engine().FrameCount()) {
      session_.Frame();
    }
    pointerFrame_ = Engine().FrameCount();
  }

  // The one object `selector` selects; none or several fail, naming what was found.
  const SceneObject& One(const ObjectSelector& selector) {
    const std::vector<SceneObject*> objects = SelectObjects(Engine(), selector);
    if (objects.size() != 1) {
      throw CommandFailure(NotOne(selector, objects));
    }
    return *objects.front();
  }
  static std::string NotOne(const ObjectSelector& selector, const std::vector<SceneObject*>& objects) {
    if (objects.empty()) {
      return selector.kind == ObjectSelector::Kind::Path ? "no object at " + selector.value
                                                         : selector.Text() + " selects no object";
    }
    return selector.Text() + " selects " + std::to_string(objects.size()) +
           " objects, not one: " + PathList(objects);
  }
  static std::string PathList(const std::vector<SceneObject*>& objects) {
    std::string list;
    for (const SceneObject* object : objects) {
      list += (list.empty() ? "" : ", ") + object->Path();
    }
    return list;
  }
  // How a message names the object a selector selected: by the path the script gave, or by the
  // selector and the object's path.
  static std::string Named(const ObjectSelector& selector, const SceneObject& object) {
    return selector.kind == ObjectSelector::Kind::Path ? selector.value
                                                       : selector.Text() + " (" + object.Path() + ")";
  }
  // Runs `count` frames, unless they would take the run past its game time.
  void RunFrames(double count) {
    const double fps = session_.Options().fps;
    if ((framesRun_ + count) / fps > maxGameSeconds_ + 1e-9) {
      throw CommandFailure("would take the script past " + Number(static_cast<float>(maxGameSeconds_)) +
                           " s of game time, the most a run may take (--max-game-time raises it)");
    }
    for (std::int64_t i = 0; i < count; ++i) {
      session_.Frame();
    }
    framesRun_ += count;
  }
  Vec2 ToPixels(Vec2 world) {
    const Camera* camera = Engine().MainCamera();
    if (camera == nullptr) {
      throw CommandFailure("the scene has no main camera to turn world units into pixels");
    }
    return camera->WorldToScreen(world);
  }
  // Whether a record of `event` satisfies `matches`.
  template <class Match>
  bool HasRecord(std::string_view event, Match matches) const {
    for (const TraceRecord& record : trace_.Records()) {
      if (record.value("event", "") == event && matches(record)) {
        return true;
      }
    }
    return false;
  }

  GameSession& session_;
  TraceWriter& trace_;
  OffscreenView* view_;
  const std::string& viewFailure_;
  std::int64_t& pointerFrame_;  // the frame count when the last pointer event was fed
  double maxGameSeconds_;
  double framesRun_ = 0;  // by this run's frames and wait commands
};

bool HasScreenshot(const Script& script) {
  return std::any_of(script.commands.begin(), script.commands.end(), [](const ScriptCommand& command) {
    return std::holds_alternative<command::Screenshot>(command.action);
  });
}

}  // namespace

HeadlessDriver::HeadlessDriver(SessionOptions options, std::ostream* traceOut)
    : options_(std::move(options)), trace_(traceOut) {
  options_.trace = &trace_;
  // A script says when an advert is ready (`ad ready`), and "now" is a fixed time unless the caller
  // gives a clock: the same script gives the same trace.
  options_.ads.loadSeconds = std::nullopt;
  if (options_.clock == nullptr) {
    options_.clock = &fixedClock_;
  }
}

HeadlessDriver::~HeadlessDriver() {
  // Records written while the game is torn down keep the final time.
  trace_.SetClock(nullptr);
  view_.reset();
  session_.reset();
  trace_.Flush();
}

GameSession& HeadlessDriver::Session() {
  if (session_ == nullptr) {
    throw std::logic_error("the headless driver's session has not started");
  }
  return *session_;
}

RunResult HeadlessDriver::Start() {
  if (session_ != nullptr) {
    return {};
  }
  try {
    session_ = std::make_unique<GameSession>(options_);
  } catch (const std::invalid_argument& e) {
    return {false, 2, e.what()};
  } catch (const DataError& e) {
    return {false, 1, std::string("the game data could not be loaded: ") + e.what()};
  }
  trace_.SetClock(&session_->GetEngine());
  trace_.Flush();
  if (isDrawingEveryFrame_) {
    MakeView();
    if (view_ == nullptr) {
      return {false, 1, "cannot draw frames without a GL context: " + viewFailure_};
    }
    session_->SetDrawHook([view = view_.get()](Engine& engine) { view->Draw(engine); });
  }
  return {};
}

void HeadlessDriver::MakeView() {
  if (view_ != nullptr || !viewFailure_.empty()) {
    return;
  }
  try {
    view_ = std::make_unique<OffscreenView>(session_->GetEngine(), options_.dataDir / "art");
  } catch (const GlError& e) {
    viewFailure_ = e.what();
  } catch (const DataError& e) {
    viewFailure_ = std::string("the art could not be loaded: ") + e.what();
  }
}

RunResult HeadlessDriver::Run(std::string_view scriptText, std::string scriptName) {
  Script script;
  try {
    script = ParseScript(scriptText, std::move(scriptName));
  } catch (const ScriptError& e) {
    return {false, 2, e.what()};
  }
  return Run(script);
}

RunResult HeadlessDriver::Run(const Script& script) {
  if (RunResult started = Start(); !started.ok) {
    return started;
  }
  if (HasScreenshot(script)) {
    MakeView();
  }
  CommandRunner runner(*session_, trace_, view_.get(), viewFailure_, pointerFrame_, maxGameSeconds_);
  for (const ScriptCommand& command : script.commands) {
    const std::string where = script.Where(command) + command.label + ": ";
    try {
      std::visit(runner, command.action);
    } catch (const CommandFailure& e) {
      trace_.Flush();
      return {false, 1, where + e.what()};
    } catch (const DataError& e) {
      trace_.Flush();
      return {false, 1, where + "a scene could not be loaded: " + e.what()};
    }
    trace_.Flush();
  }
  return {};
}

}  // namespace ink
