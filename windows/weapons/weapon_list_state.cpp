/*
 * Keeps the weapon order ascending in storage and reverses a copy for descending display, so
 * changing direction needs no second comparison rule.
 */
#include "windows/weapons/weapon_list_state.h"

#include <algorithm>

#include "windows/sort/sort_routines.h"

bool isListedWeapon(const KRVCWeapon& weapon) { return weapon.included == 1 && weapon.isProducible(); }

void KRVCWeaponListState::build(std::span<const KRVCWeapon> weapons) {
  order.clear();
  for (std::size_t w = 0; w < weapons.size(); ++w)
    if (isListedWeapon(weapons[w])) order.push_back(static_cast<int>(w));
  setOrder(weapons, key, descending);
}

void KRVCWeaponListState::setOrder(std::span<const KRVCWeapon> weapons, int newKey, std::uint8_t newDescending) {
  selectionSort(order, KRVCWeaponOrder(weapons, newKey));
  key = newKey;
  descending = newDescending;
}

std::vector<int> KRVCWeaponListState::displayOrder() const {
  std::vector<int> shown = order;
  if (descending) std::reverse(shown.begin(), shown.end());
  return shown;
}

// Walks the display order once: previous is overwritten until the shown weapon turns up, then the
// first passing weapon becomes next. With 4, 7, 9, 2 and 9 shown, the result is 7 and 2; if the
// filter rejects 7, previous is 4.
KRVCWeaponNeighbours findWeaponNeighbours(const KRVCWeaponListState& state, const KRVCProductType* filter, int shown) {
  KRVCWeaponNeighbours result;
  bool found = false;
  for (int w : state.displayOrder()) {
    if (w == shown) {
      found = true;
      continue;
    }
    if (filter && !filter->hasWeapon(w)) continue;
    if (!found) result.previous = w;
    else if (result.next < 0) result.next = w;
  }
  if (!found) result.next = -1;
  return result;
}
