/*
 * Sells ball colours and applies the chosen one to the menu and the level. The box handling, the
 * offer and the purchase are left to ItemShop, which gets this shop's keys in the constructor and
 * its price and question with each call. An offer and its purchase are two separate presses,
 * joined only by currentColorChosen. SetPlayerColor is the step that stores a choice before
 * showing it.
 */
#include "menu/colour_shop.hpp"

#include <array>

#include "core/game_values.hpp"
#include "core/pref_keys.hpp"
#include "menu/currency.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"
#include "play/ball_colors.hpp"

namespace ink {

namespace {
// The names of colours 1-7 in the unlock question; 0 and every other number are cyan.
constexpr std::array<const char*, kColorCount> kColorNames = {
    "<b>cyan</b>", "<b>red</b>",    "<b>green</b>",  "<b>blue</b>",
    "<b>pink</b>", "<b>purple</b>", "<b>yellow</b>", "<b>orange</b>",
};

// A null parent, a missing child and a child without the component all give null, so callers need
// a single test.
template <class T>
T* ComponentOfChild(const SceneObject* parent, std::size_t index) {
  const SceneObject* child = parent != nullptr ? parent->Child(index) : nullptr;
  return child != nullptr ? child->Get<T>() : nullptr;
}
}  // namespace

PlayerColorsHandler::PlayerColorsHandler()
    : ItemShop({.lockedKey = pref::kLockedColors,
                .defaultLocked = pref::kDefaultLockedColors,
                .chosenKey = pref::kPlayerColor,
                .dialogTrigger = "ShowColorDialog"}) {}

void PlayerColorsHandler::OnStart() {
  colorObjects = ChildBoxes();
  SetUpBoxes(colorObjects);
}

void PlayerColorsHandler::SetPlayerColor(int colorNr) {
  GetEngine().Get<PrefStore>().SetInt(pref::kPlayerColor, colorNr);
  ChangePlayerColor(colorNr);
}

// Applies the colour without storing it. Each part is looked up and tested separately, so a
// missing title, display ball or child does not keep the others from being coloured.
void PlayerColorsHandler::ChangePlayerColor(int colorNr) {
  const Color c = GameValues::GetColorFromNumber(colorNr);
  if (Text* title = gameTitle.Get()) {
    title->color = c;
  }
  SceneObject* display = displayPlayer.Get();
  if (auto* body = display != nullptr ? display->Get<SpriteRenderer>() : nullptr) {
    body->SetColor(c);
  }
  if (auto* trail = ComponentOfChild<ParticleEmitter>(display, 2)) {
    SetTrailColor(*trail, c);
  }
  if (auto* sprite = ComponentOfChild<SpriteRenderer>(display, 0)) {
    sprite->SetColor(c);
  }
  if (auto* edge = ComponentOfChild<SpriteRenderer>(display, 1)) {
    // The edge depends on the colour number, not on the colour itself: white for blue, black for
    // every other number.
    edge->SetColor(colorNr == kBlueColorNumber ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1});
  }
  ApplyBallColorToLevel(GetEngine(), c);
}

std::string PlayerColorsHandler::ColorFromIntToString(int nr) {
  // The range test guards the cast, since a negative number would become a huge index. So 3 gives
  // blue, while 8 and -1 both fall back to entry 0, cyan.
  return kColorNames[nr >= 1 && nr < kColorCount ? static_cast<std::size_t>(nr) : 0];
}

void PlayerColorsHandler::ActivateUnlockScreen(int colorNr) {
  // The number is remembered only when the offer is made; a refused one leaves the previous number
  // in place.
  if (OfferItem(colorObjects, colorNr, GameValues::Of(GetEngine()).costOfColor,
                "Unlock color " + ColorFromIntToString(colorNr) + "?")) {
    currentColorChosen = colorNr;
  }
}

void PlayerColorsHandler::Unlock() {
  // The price is read again here instead of being kept from the offer, so both must see the same
  // costOfColor.
  Buy(colorObjects, currentColorChosen, GameValues::Of(GetEngine()).costOfColor, /*isChoiceStored=*/true);
}

// Some of the entries, such as unlockScreen and CloseUnlockScreen, are inherited members,
// registered here under this class.
ComponentType PlayerColorsHandler::Describe() {
  return ComponentType::Of<PlayerColorsHandler>("PlayerColorsHandler")
      .Field("displayPlayer", &PlayerColorsHandler::displayPlayer)
      .Field("unlockScreen", &PlayerColorsHandler::unlockScreen)
      .Field("dialogPanel", &PlayerColorsHandler::dialogPanel)
      .Field("currency", &PlayerColorsHandler::currency)
      .Field("gameTitle", &PlayerColorsHandler::gameTitle)
      .Handler("SetPlayerColor", &PlayerColorsHandler::SetPlayerColor)
      .Handler("ActivateUnlockScreen", &PlayerColorsHandler::ActivateUnlockScreen)
      .Handler("Unlock", &PlayerColorsHandler::Unlock)
      .Handler("CloseUnlockScreen", &PlayerColorsHandler::CloseUnlockScreen);
}

}  // namespace ink
