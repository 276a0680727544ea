/*
 * Slides the menu strip between its place below the screen and its three screens, and runs the
 * options, the reset, the ratio disclaimer and the back key. OnStart measures the parent and
 * derives the strip's layout, and the width and height it stores become the targets of the later
 * moves. Each move starts ChangeMenuScreen, which holds isCurrentlyMovingMenu true until the strip
 * arrives, and the moves test that flag first. isInMiddle is set when a move begins and tells the
 * back key whether there is a side screen to leave. The options change a stored value and then
 * redraw their button.
 */
#include "menu/menu_handler.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <locale>

#include "core/game_values.hpp"
#include "core/next_level_button.hpp"
#include "core/pref_keys.hpp"
#include "core/saved_progress.hpp"
#include "core/scene_fader.hpp"
#include "hud/side_menu.hpp"
#include "level/obstacle_manager.hpp"
#include "level/set_up_environment.hpp"
#include "menu/display_player.hpp"
#include "menu/unlock_screen_holder.hpp"
#include "platform/input/input.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "play/player_collision_handler.hpp"
#include "play/player_handler.hpp"

namespace ink {

namespace {

// The side screens' size, from the strip's width and height (the height with its 10).
constexpr float kSideScreenFactor = 593;
// Subtracted after the strip's width / height has been multiplied by the factor above, as OnStart
// does for both side screens.
constexpr float kSideScreenInset = 255;
constexpr float kSideScreenHeight = 100;
constexpr float kStripMargin = 10;

// The parent's anchor-relative size: its RectTransform's sizeDelta, or a bare canvas's own size.
Vec2 ParentSize(const SceneObject& parent) {
  // The RectTransform wins when the parent has both. A parent with neither gives a zero size.
  if (const auto* rect = parent.Get<RectTransform>()) {
    return rect->SizeDelta();
  }
  if (const auto* canvas = parent.Get<Canvas>()) {
    return canvas->LocalRect().Size();
  }
  return {};
}

// The decimal separator of the user's locale ('.' when it cannot be read).
char DeviceDecimalSeparator() {
  try {
    // The empty name asks for the locale of the user's environment, and the constructor throws
    // std::runtime_error when that names no usable one.
    return std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
  } catch (const std::runtime_error&) {
    return '.';
  }
}

template <class T>
T* ComponentOn(Engine& engine, std::string_view name) {
  // A missing object and a missing component both give null, so callers need a single test.
  SceneObject* object = engine.Find(name);
  return object != nullptr ? object->Get<T>() : nullptr;
}

}  // namespace

void MenuHandler::OnStart() {
  SceneObject* parent = Object().Parent();
  thisRect = Object().Get<RectTransform>();
  parentRect = parent != nullptr ? parent->Get<RectTransform>() : nullptr;
  // A parent without a RectTransform passes, since ParentSize can measure its Canvas instead;
  // parentRect is then null.
  if (thisRect == nullptr || parent == nullptr) {
    GetEngine().GetLog().Error(Object().Path() + ": MenuHandler needs a RectTransform and a parent");
    return;
  }
  const Vec2 parentSize = ParentSize(*parent);
  width = parentSize.x;
  // For a parent of 1080 x 1920, height becomes 1930, the strip measures 3250 x 1930 and it starts
  // at y = -1930, a full height below its open position.
  height = parentSize.y + kStripMargin;
  thisRect->SetSizeDelta({width * 3 + kStripMargin, parentSize.y + kStripMargin});
  thisRect->SetAnchoredPosition({0, -height});
  // With the same parent, 1080 / 1930 * 593 - 255 gives a width of about 76.8, and the height is
  // 100. The division uses the height that already includes the margin.
  const Vec2 sideSize{width / height * kSideScreenFactor - kSideScreenInset, kSideScreenHeight};
  for (std::size_t i = 0; i < 2; ++i) {
    SceneObject* screen = Object().Child(i);
    RectTransform* rect = screen != nullptr ? screen->Get<RectTransform>() : nullptr;
    if (rect == nullptr) {
      GetEngine().GetLog().Error(Object().Path() +
                                 ": MenuHandler needs two child screens with a RectTransform");
      // A broken screen is reported and skipped, and the other one is still laid out.
      continue;
    }
    // The screens lie one parent width to either side of the middle, which is why moves by exactly
    // width bring them into view.
    rect->SetAnchoredPosition({i == 0 ? width : -width, 0});
    rect->SetSizeDelta(sideSize);
  }
  // These backgrounds get the parent's size without the strip's margin, and each one may be
  // absent.
  for (const Ref<RectTransform>& background : {unlockColorScreenBG, unlockTrailScreenBG, resetScreenBG}) {
    if (RectTransform* rect = background.Get()) {
      rect->SetSizeDelta(parentSize);
    }
  }
  isCurrentlyMovingMenu = false;
  SetUpButtonSprites();
  SetUpBadRatioOnDeviceText();
}

// ---- The slide and the screen moves -----------------------------------------------------------

Routine MenuHandler::ChangeMenuScreen(Vec2 target) {
  // Raised before the first wait, so a move requested during the slide is turned away.
  isCurrentlyMovingMenu = true;
  // The speed is fixed, so longer ways take longer: 1930 units at 25 per step need 78 steps, at
  // least 0.78 s. Without a rectangle the loop is skipped and the flag drops at once.
  while (thisRect != nullptr && !Vec2::Approx(thisRect->AnchoredPosition(), target)) {
    thisRect->SetAnchoredPosition(MoveTowards(thisRect->AnchoredPosition(), target, kSlideStep));
    co_await Wait(kSlideWait);
  }
  isCurrentlyMovingMenu = false;
}

void MenuHandler::TakeUpMenu() {
  // Tested here although GoToMenu tests it too: otherwise a press during a slide would set
  // menuIsUp and disable the buttons while GoToMenu refused to move.
  if (isCurrentlyMovingMenu) {
    return;
  }
  Engine& engine = GetEngine();
  GameValues::Of(engine).menuIsUp = true;
  if (auto* side = engine.FindComponent<SideMenu>()) {
    side->ActivateButtons(false);
  }
  if (auto* next = engine.FindComponent<NextLevelButton>()) {
    if (Button* button = next->button.Get()) {
      // PlayGame makes this button interactable again.
      button->SetInteractable(false);
    }
  }
  if (Animator* gray = grayBackgroundAnimator.Get()) {
    gray->Play("PutUpGrayBackground");
  }
  // This must be what starts the slide. If one were started earlier in this method, GoToMenu would
  // see the flag and return.
  GoToMenu();
}

void MenuHandler::GoToMenu() {
  if (isCurrentlyMovingMenu) {
    return;
  }
  // The same target serves the way up from below and the way back from either side screen.
  ChangeMenuScreen({0, 0});
  if (DisplayPlayer* display = displayPlayer.Get()) {
    display->TakeThePlayerAway();
  }
  // Set as the slide starts, not when it arrives.
  isInMiddle = true;
}

void MenuHandler::GoToPlayer() {
  if (isCurrentlyMovingMenu || thisRect == nullptr) {
    return;
  }
  // The strip moves opposite to the screen it shows: child 1 lies at -width, so shifting the strip
  // by +width centres it. Keeping the current y makes the slide purely sideways.
  ChangeMenuScreen({width, thisRect->AnchoredPosition().y});
  if (DisplayPlayer* display = displayPlayer.Get()) {
    display->StartDisplayPlayer();
  }
  isInMiddle = false;
}

void MenuHandler::GoToLevels() {
  if (isCurrentlyMovingMenu || thisRect == nullptr) {
    return;
  }
  // The mirror of GoToPlayer: child 0 lies at +width, so the strip goes to -width.
  ChangeMenuScreen({-width, thisRect->AnchoredPosition().y});
  isInMiddle = false;
}

void MenuHandler::PlayGame() {
  if (isCurrentlyMovingMenu) {
    return;
  }
  Engine& engine = GetEngine();
  // isInMiddle is left alone here, because OnUpdate ignores the back key while the menu is down
  // and GoToMenu sets it again on the way up.
  ChangeMenuScreen({0, -height});
  if (Animator* gray = grayBackgroundAnimator.Get()) {
    gray->Play("PutDownGrayBackground");
  }
  if (auto* side = engine.FindComponent<SideMenu>()) {
    side->CloseSideMenu();
  }
  if (auto* next = engine.FindComponent<NextLevelButton>()) {
    if (Button* button = next->button.Get()) {
      button->SetInteractable(true);
    }
  }
  // Takes effect as the slide begins, without waiting for the strip to leave the screen.
  GameValues::Of(engine).menuIsUp = false;
}

// ---- Options ------------------------------------------------------------------------------------

void MenuHandler::SetUpButtonSprites() {
  const PrefStore& store = GetEngine().Get<PrefStore>();
  // A key that was never stored reads as 0, which shows the off sprite.
  ChangeButtonSprite(edgesButton.Get(), edgesSpriteOn, edgesSpriteOff, store.GetInt(pref::kEdges, 0));
  ChangeButtonSprite(reverseAimButton.Get(), reverseAimSpriteOn, reverseAimSpriteOff,
                     store.GetInt(pref::kReverseAim, 0));
  ChangeButtonSprite(vibrateButton.Get(), vibrateSpriteOn, vibrateSpriteOff, store.GetInt(pref::kVibrate, 0));
}

void MenuHandler::ChangeButtonSprite(SceneObject* button, const std::string& spriteOn,
                                     const std::string& spriteOff, int on) {
  Image* image = button != nullptr ? button->Get<Image>() : nullptr;
  if (image != nullptr) {
    // Exactly 1 counts as on; a stored 5 or -4 shows the off sprite.
    image->SetSprite(on == 1 ? spriteOn : spriteOff);
  }
}

void MenuHandler::SetEdges() {
  Engine& engine = GetEngine();
  PrefStore& store = engine.Get<PrefStore>();
  const int v = store.GetInt(pref::kEdges, 0);
  // 1 - v in 64 bits: the smallest stored integer must not overflow (ToggleOption's rule).
  const int next = static_cast<int>(std::clamp<long long>(1 - static_cast<long long>(v), INT_MIN, INT_MAX));
  // Obstacles already in the level follow the new value at once. A level without them still stores
  // the option below.
  if (auto* environment = ComponentOn<SetUpEnvironment>(engine, "Obstacles")) {
    for (const ObjectRef& entry : environment->GetObstacles()) {
      if (SceneObject* obstacle = entry.Get()) {
        if (auto* manager = obstacle->Get<ObstacleManager>()) {
          manager->ShiftEdge(next);
        }
      }
    }
  }
  store.SetInt(pref::kEdges, next);
  ChangeButtonSprite(edgesButton.Get(), edgesSpriteOn, edgesSpriteOff, next);
}

void MenuHandler::SetReverseAim() {
  Engine& engine = GetEngine();
  // Unlike SetEdges, nothing is written here: the player's component does the switching, and the
  // sprite is then drawn from what the store holds. Without a player the button just shows the
  // stored state again.
  if (auto* player = ComponentOn<PlayerHandler>(engine, "Player")) {
    player->SwitchReverseAim();
  }
  ChangeButtonSprite(reverseAimButton.Get(), reverseAimSpriteOn, reverseAimSpriteOff,
                     engine.Get<PrefStore>().GetInt(pref::kReverseAim, 0));
}

void MenuHandler::SetVibrate() {
  Engine& engine = GetEngine();
  // Works like SetReverseAim, with the collision handler doing the switching and the store read
  // back afterwards.
  if (auto* collisions = ComponentOn<PlayerCollisionHandler>(engine, "Player")) {
    collisions->ShiftVibrate();
  }
  ChangeButtonSprite(vibrateButton.Get(), vibrateSpriteOn, vibrateSpriteOff,
                     engine.Get<PrefStore>().GetInt(pref::kVibrate, 0));
}

// ---- Reset ----------------------------------------------------------------------------------------

void MenuHandler::ActivateResetScreen() {
  if (SceneObject* screen = resetScreen.Get()) {
    screen->SetActive(true);
  }
}

void MenuHandler::CloseResetScreen() {
  if (SceneObject* screen = resetScreen.Get()) {
    if (auto* anim = screen->Get<Animator>()) {
      anim->Play("OverlayScreenDisappearAnim");
    }
  }
  // Started even without an Animator, so the screen closes in any case.
  DisableOverlayScreen();
}

Routine MenuHandler::DisableOverlayScreen() {
  co_await Wait(kOverlayHide);
  if (SceneObject* screen = resetScreen.Get()) {
    screen->SetActive(false);
  }
}

void MenuHandler::ResetGame() {
  Engine& engine = GetEngine();
  // Progress is reset before the fade is requested, so the scene that follows starts from the
  // reset store. Without a fader the reset still happens, but no scene change follows.
  ResetProgress(engine.Get<PrefStore>());
  if (auto* fader = ComponentOn<SceneFader>(engine, "SceneFader")) {
    fader->FadeToScene("1");
  }
}

// ---- The disclaimer ------------------------------------------------------------------------------

float MenuHandler::RoundedRatio(int widthPixels, int heightPixels) {
  // Both sides are converted before dividing, because integer division would turn 2400 / 1080 into
  // 2. As floats it gives 2.2222, which is rounded to 2.222.
  const float ratio = static_cast<float>(heightPixels) / static_cast<float>(widthPixels);
  return std::nearbyint(ratio * 1000) / 1000;  // the default rounding mode: halves to even
}

std::string MenuHandler::RatioText(float ratio, char decimalSeparator) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, ratio).ptr;
  std::string text(digits, end);
  // std::to_chars writes '.' whatever the locale, so the separator is put in afterwards: 2.333
  // becomes "2,333" for a comma.
  std::replace(text.begin(), text.end(), '.', decimalSeparator);
  return text;
}

std::string MenuHandler::BadRatioMessage(float ratio, char decimalSeparator) {
  // The limit in the sentence is fixed text; only the device's own ratio follows the given
  // separator.
  return "<b>Disclaimer:</b> This app only supports devices with a ratio below 2,32. Your ratio is <b>" +
         RatioText(ratio, decimalSeparator) + "</b> which can lead to unintended behaviour.";
}

void MenuHandler::SetUpBadRatioOnDeviceText() {
  Text* text = badRatioText.Get();
  if (text == nullptr) {
    return;
  }
  const ScreenSize screen = GetEngine().Screen();
  const float r = RoundedRatio(screen.width, screen.height);
  // Off unless the test below turns it on, whatever state the scene gave it.
  text->SetEnabled(false);
  // The rounded ratio is compared, so 2.3204 becomes 2.32 and stays quiet, while 2.3206 becomes
  // 2.321 and shows the text.
  if (r > kBadRatio) {
    text->SetEnabled(true);
    text->SetText(BadRatioMessage(r, DeviceDecimalSeparator()));
  }
}

// ---- The back key --------------------------------------------------------------------------------

void MenuHandler::OnUpdate() {
  Engine& engine = GetEngine();
  if (!GameValues::Of(engine).menuIsUp || !engine.Get<Input>().KeyPressed(Key::Escape)) {
    return;
  }
  const SceneObject* reset = resetScreen.Get();
  UnlockScreenHolder* colors = colorsHandler.Get();
  UnlockScreenHolder* trails = trailsHandler.Get();
  // One press undoes one layer: an open reset screen first, then the colour shop's unlock screen,
  // then the trail shop's, and only then the side screen. On the middle screen with nothing open,
  // the press does nothing here.
  if (reset != nullptr && reset->IsActiveInHierarchy()) {
    CloseResetScreen();
  } else if (colors != nullptr && colors->IsUnlockScreenOpen()) {
    colors->CloseUnlockScreen();
  } else if (trails != nullptr && trails->IsUnlockScreenOpen()) {
    trails->CloseUnlockScreen();
  } else if (!isInMiddle) {
    // During a slide GoToMenu refuses, so the press is dropped rather than queued.
    GoToMenu();
  }
}

ComponentType MenuHandler::Describe() {
  // The strings are the names under which fields and handlers are registered, separate from the
  // C++ identifiers, so renaming a member does not call for changing its string.
  return ComponentType::Of<MenuHandler>("MenuHandler")
      .Field("edgesSpriteOn", &MenuHandler::edgesSpriteOn)
      .Field("edgesSpriteOff", &MenuHandler::edgesSpriteOff)
      .Field("reverseAimSpriteOn", &MenuHandler::reverseAimSpriteOn)
      .Field("reverseAimSpriteOff", &MenuHandler::reverseAimSpriteOff)
      .Field("vibrateSpriteOn", &MenuHandler::vibrateSpriteOn)
      .Field("vibrateSpriteOff", &MenuHandler::vibrateSpriteOff)
      .Field("edgesButton", &MenuHandler::edgesButton)
      .Field("reverseAimButton", &MenuHandler::reverseAimButton)
      .Field("vibrateButton", &MenuHandler::vibrateButton)
      .Field("resetScreen", &MenuHandler::resetScreen)
      .Field("grayBackgroundAnimator", &MenuHandler::grayBackgroundAnimator)
      .Field("displayPlayer", &MenuHandler::displayPlayer)
      .Field("unlockTrailScreenBG", &MenuHandler::unlockTrailScreenBG)
      .Field("unlockColorScreenBG", &MenuHandler::unlockColorScreenBG)
      .Field("resetScreenBG", &MenuHandler::resetScreenBG)
      .Field("colorsHandler", &MenuHandler::colorsHandler)
      .Field("trailsHandler", &MenuHandler::trailsHandler)
      .Field("badRatioText", &MenuHandler::badRatioText)
      .Handler("TakeUpMenu", &MenuHandler::TakeUpMenu)
      .Handler("GoToPlayer", &MenuHandler::GoToPlayer)
      .Handler("GoToLevels", &MenuHandler::GoToLevels)
      .Handler("GoToMenu", &MenuHandler::GoToMenu)
      .Handler("PlayGame", &MenuHandler::PlayGame)
      .Handler("SetEdges", &MenuHandler::SetEdges)
      .Handler("SetReverseAim", &MenuHandler::SetReverseAim)
      .Handler("SetVibrate", &MenuHandler::SetVibrate)
      .Handler("ActivateResetScreen", &MenuHandler::ActivateResetScreen)
      .Handler("CloseResetScreen", &MenuHandler::CloseResetScreen)
      .Handler("ResetGame", &MenuHandler::ResetGame);
}

}  // namespace ink
