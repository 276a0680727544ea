#pragma once

#include "platform/data/registry.hpp"
#include "platform/scene/component.hpp"
#include "platform/ui/text.hpp"

namespace ink {

// The coin purse of the menu: `coins` shows the balance ("Coins", absent 0), written before the
// first frame; a payment is stored at once while the counter counts down to the new balance.
class Currency : public Component {
 public:
  static constexpr double kCountDownStart = 0.5;   // seconds before the counter moves
  static constexpr double kCountDownStep = 0.001;  // seconds between steps: one frame each in practice

  Ref<Text> coins;

  // Takes `cost` coins (no balance check: the shops check before they offer). Stores the new balance
  // at once and starts the counter's count-down from the balance before.
  void PayWithCoins(int cost);
  // The count-down: after 0.5 s, `cost` coins come off `currentCoins` 5 a step for a trail's price
  // (costOfTrail) and 1 a step otherwise, the counter showing each step. Two payments run two
  // count-downs, each writing its own numbers.
  Routine AnimateCoins(int cost, int currentCoins);

  static ComponentType Describe();

 protected:
  void OnStart() override;
};

}  // namespace ink
