// A troop taking another pack of its weapon: the price of filling the new pack's slots and the
// change itself.
#include <algorithm>

#include "world/model/game.h"

#include "platform/core/message_box.h"

// Returns 0 when there is no live troop or supplies cost nothing under the rules, which makes the
// change free.
int KRVCGame::getArmsChangeCost(int list, int index, int pack) const {
  const KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr || !isRuleOn(KRVCRuleSupplyCostsMoney)) return 0;
  const int w = t->m_weapon;
  const long long units = t->getUnits();
  // At least 1, because it is a divisor below.
  const long long perTroop = std::max(1, m_tables.getUnitsPerTroop(w));
  long long cost = 0;
  for (int s = 0; s < KRVCTroop::kSlotCount; ++s) {
    const long long shots = m_tables.getPackAmmo(w, pack, s);
    if (!m_tables.hasArmament(w, s) || shots <= 0) continue;
    const long long price = m_tables.getSlotShotPrice(w, s);
    // Each slot is rounded up on its own: price 3, 5 units, 3 shots and 10 units a troop give (45
    // + 9) / 10 = 5, not 4.
    if (price > 0) cost += (price * units * shots + perTroop - 1) / perTroop;
  }
  return static_cast<int>(std::min<long long>(cost, 0x7FFFFFFF));
}

void KRVCGame::changeArms(int list, int index, int pack) {
  KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr || pack < 0 || pack > 3) return;
  const int country = countryOfList(list);
  const int cost = getArmsChangeCost(list, index, pack);
  // Payment and change happen together or not at all.
  if (m_countries[country].m_money >= cost) {
    spendMoney(country, static_cast<std::uint32_t>(cost));
    t->setPack(pack);
    return;
  }
  // Otherwise a shortage leaves the pack unchanged without a message.
  if (isRouteEntryActive()) {
    showCountedMessageBox(static_cast<HWND>(m_pHooks->getMainWindow()), "軍資金が不足しています。", "警告", MB_OK);
  }
}
