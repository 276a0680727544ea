/*
 * Shows the stored coin balance and takes payments from it. The stored value changes in one step,
 * while the counter is animated from its own copies of the cost and the old balance, so the
 * display never feeds back into the store.
 */
#include "menu/currency.hpp"

#include <algorithm>
#include <climits>

#include "core/game_values.hpp"
#include "core/pref_keys.hpp"
#include "platform/scene/engine.hpp"
#include "platform/store/pref_store.hpp"

namespace ink {

void Currency::OnStart() {
  if (Text* text = coins.Get()) {
    text->SetNumber(GetEngine().Get<PrefStore>().GetInt(pref::kCoins, 0));
  }
}

void Currency::PayWithCoins(int cost) {
  PrefStore& store = GetEngine().Get<PrefStore>();
  const int current = store.GetInt(pref::kCoins, 0);
  AnimateCoins(cost, current);
  // In 64 bits: a stored balance near the smallest integer stays the smallest instead of wrapping.
  const long long balance = static_cast<long long>(current) - cost;
  store.SetInt(pref::kCoins, static_cast<int>(std::max<long long>(balance, INT_MIN)));
}

Routine Currency::AnimateCoins(int cost, int currentCoins) {
  // The step is chosen by price alone. A trail's price must be a multiple of 5 for the counter to
  // end on the stored balance: 12 would take off 15.
  const int partCost = cost == GameValues::Of(GetEngine()).costOfTrail ? 5 : 1;
  co_await Wait(kCountDownStart);
  while (cost > 0) {
    cost -= partCost;
    currentCoins -= partCost;
    if (Text* text = coins.Get()) {
      text->SetNumber(currentCoins);
    }
    co_await Wait(kCountDownStep);
  }
}

ComponentType Currency::Describe() {
  return ComponentType::Of<Currency>("Currency").Field("coins", &Currency::coins);
}

}  // namespace ink
