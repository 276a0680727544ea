/*
 * Keeps one particle trail on two balls at once, the menu's display ball and the ball named
 * "Player". OnStart finds the trails already in place and the holders for new ones, and then sets
 * up the boxes. Switching a box on leads to ChangeTrail, which stores the number, destroys both
 * current trails and puts tinted copies of the matching template under the two holders. Buying
 * goes a different way: ActivateUnlockScreen remembers which trail is on offer and UnlockTrail
 * hands that number to Buy.
 */
#include "menu/trail_shop.hpp"

#include <string>

#include "core/game_values.hpp"
#include "core/pref_keys.hpp"
#include "menu/currency.hpp"
#include "menu/display_player.hpp"
#include "platform/data/instantiate.hpp"
#include "platform/data/object_def.hpp"
#include "platform/render/particle_emitter.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"
#include "play/ball_colors.hpp"

namespace ink {

namespace {
// These positions serve to find the trails the scene starts with. After that ChangeTrail follows
// its own handles, so moving children in the scene data affects what OnStart picks up and what the
// first change destroys.
constexpr std::size_t kDisplayTrailChild = 2;
constexpr std::size_t kPlayerTrailChild = 3;

// A null parent or child gives an empty handle, so OnStart can pass on the result of an earlier
// lookup without checking it first.
ObjectRef ChildRef(const SceneObject* parent, std::size_t index) {
  const SceneObject* child = parent != nullptr ? parent->Child(index) : nullptr;
  return child != nullptr ? child->Ref() : ObjectRef{};
}
}  // namespace

PlayerTrailsHandler::PlayerTrailsHandler()
    : ItemShop({.lockedKey = pref::kLockedTrails,
                .defaultLocked = pref::kDefaultLockedTrails,
                .chosenKey = pref::kPlayerTrail,
                .dialogTrigger = "ShowTrailDialog"}) {}

void PlayerTrailsHandler::OnStart() {
  trailObjects = ChildBoxes();
  currrentDisplayTrail = ChildRef(displayPlayerParent.Get(), kDisplayTrailChild);
  const SceneObject* ball = GetEngine().Find("Player");
  const SceneObject* effects = ball != nullptr ? ball->Child(0) : nullptr;
  currrentPlayerTrail = ChildRef(effects, kPlayerTrailChild);
  const SceneObject* holder = displayPlayerParent.Get();
  const SceneObject* rig = holder != nullptr ? holder->Parent() : nullptr;
  displayPlayer = rig != nullptr ? rig->GetRef<DisplayPlayer>() : Ref<DisplayPlayer>{};
  playerParticleEffectParent = effects != nullptr ? effects->Ref() : ObjectRef{};
  // Has to stay last: set-up switches on the chosen trail's box, whose handler is ChangeTrail, and
  // that needs the handles gathered above to find the old trails and the holders.
  SetUpBoxes(trailObjects);
}

const Template& PlayerTrailsHandler::TemplateOf(int trailNr) const {
  switch (trailNr) {
    case 0:
      return trail1;
    case 1:
      return trail2;
    case 2:
      return trail3;
    case 3:
      return trail4;
    case 4:
      return trail5;
    default:
      return trail6;
  }
}

ObjectRef PlayerTrailsHandler::CopyTrail(const Template& source, const ObjectRef& parent, Color color) {
  SceneObject* holder = parent.Get();
  // With no holder or no template the result is an empty handle. ChangeTrail stores it like any
  // other, and the next change then finds nothing to destroy on that ball.
  if (holder == nullptr || !source) {
    return {};
  }
  const ObjectDef& def = *source.Def();
  const Vec2 at = holder->TransformPoint(def.position.xy());
  SceneObject& copy = Instantiate(GetEngine(), source, {at.x, at.y, holder->Position().z + def.position.z},
                                  holder->Rotation() + def.rotation, holder);
  // Instantiate is given a world placement, worked out from the holder. Writing the template's
  // local values afterwards makes the copy sit at exactly those numbers under its parent.
  copy.SetLocalPosition(def.position);
  copy.SetLocalRotation(def.rotation);
  if (auto* emitter = copy.Get<ParticleEmitter>()) {
    SetTrailColor(*emitter, color);
  }
  return copy.Ref();
}

void PlayerTrailsHandler::ChangeTrail(int trailNr) {
  Engine& engine = GetEngine();
  PrefStore& store = engine.Get<PrefStore>();
  store.SetInt(pref::kPlayerTrail, trailNr);
  // A handle whose object is gone, or which was never filled, is passed over, so a scene without a
  // starting trail still gets its copies.
  for (const ObjectRef& old : {currrentDisplayTrail, currrentPlayerTrail}) {
    if (SceneObject* trail = old.Get()) {
      engine.Destroy(*trail);
    }
  }
  const Template& source = TemplateOf(trailNr);
  // The colour is read from the store at each change, so a new trail matches the ball colour
  // stored at that moment, or colour 0 if none is stored.
  const Color c = GameValues::GetColorFromNumber(store.GetInt(pref::kPlayerColor, 0));
  tempDisplayTrail = CopyTrail(source, displayPlayerParent, c);
  tempPlayerTrail = CopyTrail(source, playerParticleEffectParent, c);
  currrentDisplayTrail = tempDisplayTrail;
  currrentPlayerTrail = tempPlayerTrail;
}

void PlayerTrailsHandler::ActivateUnlockScreen(int trailNr) {
  // The number is remembered just when OfferItem returns true, so a refused offer leaves the
  // earlier one in place. The text counts from 1: trail 2 is offered as "trail 3".
  if (OfferItem(trailObjects, trailNr, GameValues::Of(GetEngine()).costOfTrail,
                "Unlock trail <b>" + std::to_string(trailNr + 1) + "</b>?")) {
    currentTrailChosen = trailNr;
  }
}

void PlayerTrailsHandler::UnlockTrail() {
  // The choice is not stored by Buy because ChangeTrail writes it once the bought trail's box is
  // switched on.
  Buy(trailObjects, currentTrailChosen, GameValues::Of(GetEngine()).costOfTrail, /*isChoiceStored=*/false);
}

ComponentType PlayerTrailsHandler::Describe() {
  return ComponentType::Of<PlayerTrailsHandler>("PlayerTrailsHandler")
      .Field("trail1", &PlayerTrailsHandler::trail1)
      .Field("trail2", &PlayerTrailsHandler::trail2)
      .Field("trail3", &PlayerTrailsHandler::trail3)
      .Field("trail4", &PlayerTrailsHandler::trail4)
      .Field("trail5", &PlayerTrailsHandler::trail5)
      .Field("trail6", &PlayerTrailsHandler::trail6)
      .Field("displayPlayerParent", &PlayerTrailsHandler::displayPlayerParent)
      .Field("dialogPanel", &PlayerTrailsHandler::dialogPanel)
      .Field("unlockScreen", &PlayerTrailsHandler::unlockScreen)
      .Field("currency", &PlayerTrailsHandler::currency)
      .Handler("ChangeTrail", &PlayerTrailsHandler::ChangeTrail)
      .Handler("ActivateUnlockScreen", &PlayerTrailsHandler::ActivateUnlockScreen)
      .Handler("UnlockTrail", &PlayerTrailsHandler::UnlockTrail)
      .Handler("CloseUnlockScreen", &PlayerTrailsHandler::CloseUnlockScreen);
}

}  // namespace ink
