/*
 * Moves the side panel between its two ends and keeps its buttons, arrows and level number in step
 * with it. OnUpdate first settles a released panel, then refreshes the hint button and the arrows
 * from the new height, and last handles the attention animation, Escape and dragging. Taps and
 * CloseSideMenu do not slide the panel themselves: they put it past a threshold and leave the rest
 * to GoToLocation in later frames. isTop, which changes only on arrival at an end, decides which
 * threshold applies.
 */
#include "hud/side_menu.hpp"

#include <algorithm>
#include <cmath>

#include "core/game_values.hpp"
#include "core/pref_keys.hpp"
#include "core/saved_progress.hpp"
#include "core/scene_names.hpp"
#include "core/tags.hpp"
#include "hud/hint_screen.hpp"
#include "platform/anim/animator.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "services/audio_manager.hpp"

namespace ink {
namespace {
// How far from the end it last rested at a released panel must be to go to the other end.
constexpr float kSwitchDistance = 0.3f;
// A tap toggles only a panel within this of its resting end, and moves it this far.
constexpr float kTapReach = 0.2f;
// Must exceed kSwitchDistance, or GoToLocation would carry the panel back: from -5.38 a tap puts
// it at -5.03, past the threshold at -5.08.
constexpr float kTapJump = 0.35f;
constexpr const char* kButtonNames[] = {"Hint", "Sound", "Menu"};
constexpr std::size_t kButtonsChild = 1;

// Without a main camera the pixel position comes back unconverted.
Vec2 PointerWorld(const Engine& engine) {
  const Camera* camera = engine.MainCamera();
  const Vec2 pixels = engine.Get<Input>().PointerPosition();
  return camera != nullptr ? camera->ScreenToWorld(pixels) : pixels;
}
}  // namespace

// Lets a height be compared with == against an end despite small float errors. This works only for
// ends given to at most two decimals, such as -5.38; a finer value would never match.
float SideMenu::RoundNumber(float value) {
  return std::nearbyint(value * 100.0f) / 100.0f;  // the default rounding mode: halves to even
}

float SideMenu::PanelY() const {
  return Object().Position().y;
}

void SideMenu::SetPanelY(float y) {
  const Vec3 p = Object().Position();
  Object().SetPosition({p.x, y, p.z});
}

// Null when the button holder, the named object or its Button is missing, so callers check the
// result.
Button* SideMenu::ButtonNamed(const char* name) const {
  SceneObject* buttons = Object().Child(kButtonsChild);
  SceneObject* object = buttons != nullptr ? buttons->FindChild(name) : nullptr;
  return object != nullptr ? object->Get<Button>() : nullptr;
}

Image* SideMenu::SoundImage() const {
  Button* sound = ButtonNamed("Sound");
  return sound != nullptr ? sound->Object().Get<Image>() : nullptr;
}

void SideMenu::OnCreate() {
  SetUpSoundIcon();
}

void SideMenu::SetUpSoundIcon() {
  if (Image* image = SoundImage()) {
    // A key that was never stored counts as sound on.
    image->SetSprite(GetEngine().Get<PrefStore>().GetInt(pref::kSound, 1) == 1 ? soundOn : soundOff);
  }
}

void SideMenu::OnStart() {
  Engine& engine = GetEngine();
  upArrows = Object().FindChild("UpArrows");
  if (SceneObject* level = Object().FindChild("CurrentLevel")) {
    if (Text* text = level->Get<Text>()) {
      const std::optional<int> number = CurrentLevel(engine);
      text->SetText(number ? std::to_string(*number) : engine.ActiveSceneName());
    }
    // The number's world x is the panel's anchored y in its parent (the data places it through that).
    if (const RectTransform* rect = Object().Get<RectTransform>()) {
      const Vec3 p = level->Position();
      level->SetPosition({rect->AnchoredPosition().y, p.y, p.z});
    }
  }
  time = 0;
  hasHitGoal = false;
  isTop = false;
  sideMenuDiffValue = maxPos - minPos;
  if (const RectTransform* rect = Object().Get<RectTransform>()) {
    // The collider takes the rectangle's size so that the point query in OnUpdate finds presses
    // anywhere on the panel.
    if (auto* box = Object().Get<BoxCollider2D>()) {
      box->SetSize(rect->Size());
    }
  }
  animator = Object().Get<Animator>();
  SetPanelY(minPos);
}

void SideMenu::OnUpdate() {
  Engine& engine = GetEngine();
  const Input& input = engine.Get<Input>();
  // A pointer held anywhere on the screen stops the settling, so the slide never works against a
  // drag.
  if (!input.PointerHeld()) {
    GoToLocation();
  }
  if (Button* button = hintButton.Get()) {
    // Also off after the goal and while the menu has the buttons off: the position alone must not
    // give the hint button back to a level that has been won or to a field the menu covers.
    button->SetInteractable(RoundNumber(PanelY()) != minPos && !hasHitGoal && areButtonsActive);
  }
  SetArrowsRotation();
  // Settling, the hint button and the arrows go on under the main menu; the animation clock,
  // Escape and new drags do not.
  if (GameValues::Of(engine).menuIsUp) {
    return;
  }
  if (!isTop) {
    time += engine.DeltaTime();
    if (time >= GameValues::Of(engine).timeBetweenHintAnim) {
      if (animator != nullptr) {
        // A press on the panel turns the Animator off, so it has to be enabled again before
        // playing.
        animator->SetEnabled(true);
        animator->Play("ShowHintButtonAnim");
      }
      time = 0;
    }
  }
  if (input.KeyPressed(Key::Escape)) {
    SceneObject* window = hintScreen.Get();
    HintScreen* hint = window != nullptr ? window->Get<HintScreen>() : nullptr;
    if (hint != nullptr && window->IsActiveSelf()) {
      hint->CloseWindow(true);
    } else {
      OpenMenu();
    }
  }
  if (input.PointerWentDown()) {
    const Vec2 pointer = PointerWorld(engine);
    const Collider2D* collider = engine.Get<PhysicsWorld>().QueryPoint(pointer);
    if (collider != nullptr && collider->Object().CompareTag(tag::kMenu)) {
      if (animator != nullptr) {
        animator->SetEnabled(false);
      }
      time = 0;
      pressedMenu = true;
      const Vec3 p = Object().Position();
      // Keeping the offset stops the panel from jumping to the pointer. Grabbed at -5.0 with the
      // panel at -5.38, the offset is -0.38, and a pointer at -4.0 then puts the panel at -4.38.
      temp = Vec2{p.x, p.y} - pointer;
    }
  }
  if (input.PointerHeld() && pressedMenu) {
    mousePos = PointerWorld(engine);
    // std::clamp requires minPos to be no greater than maxPos, so the scene data must keep that
    // order.
    SetPanelY(std::clamp(mousePos.y + temp.y, minPos, maxPos));
  }
  if (input.PointerWentUp() || input.PointerWasCancelled()) {
    pressedMenu = false;
  }
}

// Runs once per frame while the pointer is up. A height that rounds to an end counts as arrived
// and is left as it is; otherwise the panel takes one step toward the end chosen below.
void SideMenu::GoToLocation() {
  const float y = PanelY();
  const float rounded = RoundNumber(y);
  if (rounded == maxPos) {
    isTop = true;
    return;
  }
  if (rounded == minPos) {
    isTop = false;
    return;
  }
  float target = 0;
  // The threshold is measured from the end last rested at: with the default ends, a lowered panel
  // goes up from -5.08 on, and a raised one goes down from -3.7 on. As isTop keeps its value
  // during the slide, the target does not flip midway.
  if (!isTop) {
    target = y >= minPos + kSwitchDistance ? maxPos : minPos;
  } else {
    target = y <= maxPos - kSwitchDistance ? minPos : maxPos;
  }
  // Along y only, landing on the target within reach; the move is in the plane, so depth becomes 0.
  const float step = slideSpeed * GetEngine().DeltaTime();
  // At speed 3 and 60 frames per second a step is 0.05; a last gap no larger than that is closed
  // exactly, so the panel cannot swing past its end.
  const float next = std::abs(target - y) <= step ? target : y + (target > y ? step : -step);
  Object().SetPosition({Object().Position().x, next, 0});
}

void SideMenu::SetArrowsRotation() {
  if (upArrows != nullptr && sideMenuDiffValue != 0) {
    // Half a turn over the full travel: at -4.39, midway between the default ends, 0.99 * 180 /
    // 1.98 gives 90 degrees. Equal ends are excluded above because they would divide by zero.
    upArrows->SetLocalRotation((PanelY() - minPos) * 180 / sideMenuDiffValue);
  }
}

// Acts only near the resting end, so a panel already dragged farther than kTapReach is left to
// GoToLocation.
void SideMenu::PressSideMenu() {
  if (GameValues::Of(GetEngine()).menuIsUp) {
    return;
  }
  const float y = PanelY();
  if (isTop) {
    if (y >= maxPos - kTapReach) {
      SetPanelY(maxPos - kTapJump);
    }
  } else if (y <= minPos + kTapReach) {
    SetPanelY(minPos + kTapJump);
  }
}

void SideMenu::PressedHint() {
  SceneObject* window = hintScreen.Get();
  if (window == nullptr) {
    return;
  }
  if (window->IsActiveSelf()) {
    if (HintScreen* hint = window->Get<HintScreen>()) {
      hint->CloseWindow(false);
    }
  } else {
    window->SetActive(true);
  }
}

void SideMenu::PressesSound() {
  PrefStore& store = GetEngine().Get<PrefStore>();
  // The key is flipped first: its new value picks the art, and the audio manager is told
  // afterwards without being passed the value.
  const int now = ToggleSound(store);
  if (Image* image = SoundImage()) {
    image->SetSprite(now == 1 ? soundOn : soundOff);
  }
  if (AudioManager* audio = AudioManager::Instance(GetEngine())) {
    audio->SetSoundOnOrOff();
  }
}

void SideMenu::OpenMenu() {
  // Escape gets here from OnUpdate without going through the "Menu" button, so disabling that
  // button would not be enough after the goal.
  if (hasHitGoal) {
    return;
  }
  for (std::size_t i = 0; i < openMenu.size(); ++i) {
    openMenu[i].Invoke();
  }
}

void SideMenu::ActivateButtons(bool active) {
  // Remembered because OnUpdate rewrites the hint button's flag every frame and would otherwise
  // turn it back on under the menu.
  areButtonsActive = active;
  for (const char* name : kButtonNames) {
    if (Button* button = ButtonNamed(name)) {
      button->SetInteractable(active);
    }
  }
}

void SideMenu::CloseSideMenu() {
  if (isTop) {
    // Exactly on the threshold, which the <= in GoToLocation counts as crossed, so the panel
    // slides down once the pointer is up.
    SetPanelY(maxPos - kSwitchDistance);
  }
  ActivateButtons(true);
}

void SideMenu::DisableButtonsWhenHitGoal() {
  hasHitGoal = true;
  SceneObject* window = hintScreen.Get();
  if (window != nullptr && window->IsActiveSelf()) {
    if (HintScreen* hint = window->Get<HintScreen>()) {
      hint->CloseWindow(true);
    }
  }
  // Done after the window is closed, because lowering the panel through CloseSideMenu turns all
  // three buttons on. "Sound" is left out and stays usable after the goal.
  for (const char* name : {"Hint", "Menu"}) {
    if (Button* button = ButtonNamed(name)) {
      button->SetInteractable(false);
    }
  }
}

// The handler names are what the scene data binds to, so renaming one here breaks those bindings.
// The lower limit on slideSpeed keeps it above zero, without which a released panel would never
// reach an end.
ComponentType SideMenu::Describe() {
  return ComponentType::Of<SideMenu>("SideMenu")
      .Field("hintScreen", &SideMenu::hintScreen)
      .Field("soundOn", &SideMenu::soundOn)
      .Field("soundOff", &SideMenu::soundOff)
      .Field("hintButton", &SideMenu::hintButton)
      .Field("maxPos", &SideMenu::maxPos, Range{-100, 100})
      .Field("minPos", &SideMenu::minPos, Range{-100, 100})
      .Field("slideSpeed", &SideMenu::slideSpeed, Range{0.01, 1000})
      .Field("openMenu", &SideMenu::openMenu)
      .Handler("PressSideMenu", &SideMenu::PressSideMenu)
      .Handler("PressedHint", &SideMenu::PressedHint)
      .Handler("PressesSound", &SideMenu::PressesSound)
      .Handler("OpenMenu", &SideMenu::OpenMenu)
      .Handler("ActivateButtons", &SideMenu::ActivateButtons)
      .Handler("CloseSideMenu", &SideMenu::CloseSideMenu);
}

}  // namespace ink
