/*
 * Runs the window in which hints are earned through ads. A button handler asks the AdManager for
 * an ad and shows a notice if that is refused; ShowPosition, ShowAngle and ShowFullScreenSpawnArea
 * give the hint, disable its button and, on the furthest level, store it. SetUpHints reads those
 * keys back when the window is created. Closing deactivates the window's object after a short
 * animation, which also stops its running routines, and OnEnable repairs what that cut off.
 */
#include "hud/hint_screen.hpp"

#include <charconv>
#include <cmath>

#include "core/pref_keys.hpp"
#include "core/saved_progress.hpp"
#include "hud/side_menu.hpp"
#include "level/set_up_spawn_area.hpp"
#include "platform/anim/animator.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"

namespace ink {
namespace {
constexpr double kAngleFadeSeconds = 0.55;
constexpr double kNoAdSeconds = 3.2;
constexpr double kShrinkSeconds = 0.15;

// Gives the collider the rectangle's size, so that a press over the window lands on it and not on
// the field behind.
void FitCollider(SceneObject& object) {
  const RectTransform* rect = object.Get<RectTransform>();
  auto* box = object.Get<BoxCollider2D>();
  if (rect != nullptr && box != nullptr) {
    box->SetSize(rect->Size());
  }
}

// Accepts a text only when all of it is one finite number: "82.5" gives 82.5, while "", "82.5x"
// and "inf" give none.
std::optional<float> ReadDecimal(std::string_view text) {
  float value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}
}  // namespace

float AngleText::Degrees() const {
  return ReadDecimal(text).value_or(0);
}

bool FieldCodec<AngleText>::Check(const Json& v, CheckContext& ctx) {
  // The type is tested first, since only a string may be read out as one.
  if (!v.is_string() || !ReadDecimal(v.get<std::string>())) {
    return ctx.Expected("a number in degrees written as text, such as \"82.5\"", v);
  }
  return true;
}

void HintScreen::OnCreate() {
  if (SceneObject* close = Object().FindChild("CloseButton")) {
    FitCollider(*close);
  }
  FitCollider(Object());
  animator = Object().Get<Animator>();
  isNoAdsDialogShowing = false;
  SetUpHints();
}

void HintScreen::OnEnable() {
  // Sequences stop with the window: a notice or a fade cut short by a close must not stay half done.
  isNoAdsDialogShowing = false;
  if (isAngleBought) {
    WriteAngle();
  }
}

void HintScreen::SetUpHints() {
  if (!IsFurthestLevel(GetEngine())) {
    return;
  }
  const PrefStore& store = GetEngine().Get<PrefStore>();
  // Only a stored 1 counts as bought. EnableHints disables buttons but never enables one, so any
  // other value leaves the button as the scene has it.
  EnableHints(store.GetInt(pref::kPositionHint, 0) == 1, store.GetInt(pref::kAngleHint, 0) == 1,
              store.GetInt(pref::kSpawnAreaHint, 0) == 1);
}

void HintScreen::SetButtonInteractable(const char* name, bool interactable) const {
  if (SceneObject* object = GetEngine().Find(name)) {
    if (Button* button = object->Get<Button>()) {
      button->SetInteractable(interactable);
    }
  }
}

void HintScreen::WriteAngle() const {
  SceneObject* button = GetEngine().Find("AngleButton");
  SceneObject* label = button != nullptr ? button->Child(0) : nullptr;
  if (Text* text = label != nullptr ? label->Get<Text>() : nullptr) {
    // Uses the text as written in the data, not Degrees(), so "82.5" is shown without being
    // rounded or reformatted.
    text->SetText(hintAngle.text + "\u00b0");
  }
}

void HintScreen::EnableHints(bool position, bool angle, bool fullSpawnArea) {
  if (position) {
    SetButtonInteractable("PositionButton", false);
  }
  if (angle) {
    SetButtonInteractable("AngleButton", false);
    WriteAngle();
  }
  if (fullSpawnArea) {
    SetButtonInteractable("FreeSpawnButton", false);
  }
}

void HintScreen::ShowAd(bool (AdManager::*show)()) {
  AdManager* ads = AdManager::Instance(GetEngine());
  // A missing manager counts as a refusal. A true result gives no hint by itself; the reward
  // methods do that.
  if (ads == nullptr || !(ads->*show)()) {
    ShowNoAdDialog();
  }
}

void HintScreen::ShowAdForPosition() {
  ShowAd(&AdManager::ShowPositionAd);
}

void HintScreen::ShowAdForAngle() {
  ShowAd(&AdManager::ShowAngleAd);
}

void HintScreen::ShowAdForFullScreenSpawnArea() {
  ShowAd(&AdManager::ShowSpawnAreaAd);
}

void HintScreen::CloseWindow(bool closeSideMenu) {
  // Not awaited: the window shrinks while the side menu closes and the caller goes on with its
  // reward.
  ShrinkWindow();
  if (closeSideMenu) {
    if (SceneObject* object = GetEngine().Find("SideMenu")) {
      if (SideMenu* menu = object->Get<SideMenu>()) {
        menu->CloseSideMenu();
      }
    }
  }
}

void HintScreen::ShowPosition() {
  CloseWindow(true);
  if (SceneObject* marker = hintPos.Get()) {
    marker->SetActive(true);
    if (auto* spin = marker->Get<Animator>()) {
      spin->Play("SpinHintPos");
    }
  }
  SetButtonInteractable("PositionButton", false);
  // The key names no level, so storing it on a replayed level would mark the furthest level's hint
  // as bought.
  if (IsFurthestLevel(GetEngine())) {
    GetEngine().Get<PrefStore>().SetInt(pref::kPositionHint, 1);
  }
}

// Leaves the window open, unlike the other two rewards: closing takes 0.15 s and would stop
// AnimateAngle before its 0.55 s wait ends.
void HintScreen::ShowAngle() {
  AnimateAngle();
}

Routine HintScreen::AnimateAngle() {
  // Bought now: the key is stored with the reward, so neither a kill nor a window closed during
  // the fade loses the hint; the text follows the fade (and OnEnable writes it if that was cut).
  isAngleBought = true;
  SetButtonInteractable("AngleButton", false);
  if (IsFurthestLevel(GetEngine())) {
    GetEngine().Get<PrefStore>().SetInt(pref::kAngleHint, 1);
  }
  if (animator != nullptr) {
    animator->Play("AngleDisappearTextAnim");
  }
  co_await Wait(kAngleFadeSeconds);
  // The text is replaced between the two animations, so the second one brings in the angle.
  SetShowAngle();
  if (animator != nullptr) {
    animator->Play("AngleTextAppearAnim");
  }
}

void HintScreen::SetShowAngle() {
  WriteAngle();
}

void HintScreen::ShowFullScreenSpawnArea() {
  CloseWindow(true);
  if (SceneObject* area = GetEngine().Find("SpawnArea")) {
    if (auto* setUp = area->Get<SetUpSpawnArea>()) {
      setUp->AnimateArea();
    }
  }
  SetButtonInteractable("FreeSpawnButton", false);
  if (IsFurthestLevel(GetEngine())) {
    GetEngine().Get<PrefStore>().SetInt(pref::kSpawnAreaHint, 1);
  }
}

Routine HintScreen::ShowNoAdDialog() {
  // A second refusal within the 3.2 s must not trigger the notice again, nor start another wait
  // that clears the flag at its own time.
  if (isNoAdsDialogShowing) {
    co_return;
  }
  isNoAdsDialogShowing = true;
  if (SceneObject* panel = Object().FindChild("NoAdsAvailablePanel")) {
    if (auto* notice = panel->Get<Animator>()) {
      notice->SetTrigger("ShowNoAdsDialog");
    }
  }
  co_await Wait(kNoAdSeconds);
  isNoAdsDialogShowing = false;
}

Routine HintScreen::ShrinkWindow() {
  if (animator != nullptr) {
    animator->Play("MenuDisappearAnim");
  }
  co_await Wait(kShrinkSeconds);
  // Comes last because deactivating the object stops this routine as well; a step placed after it
  // could not be relied on to run.
  Object().SetActive(false);
}

ComponentType HintScreen::Describe() {
  return ComponentType::Of<HintScreen>("HintScreen")
      .Field("hintAngle", &HintScreen::hintAngle)
      .Field("hintPos", &HintScreen::hintPos)
      .Handler("ShowAdForPosition", &HintScreen::ShowAdForPosition)
      .Handler("ShowAdForAngle", &HintScreen::ShowAdForAngle)
      .Handler("ShowAdForFullScreenSpawnArea", &HintScreen::ShowAdForFullScreenSpawnArea)
      .Handler("CloseWindow", &HintScreen::CloseWindow);
}

}  // namespace ink
