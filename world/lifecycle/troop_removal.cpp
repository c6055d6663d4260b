// Removing troops: destroyed ones count as lost, erased ones leave no trace. Either takes the
// troop's cargo with it; the troop's own hex slot is left to the caller.
#include "world/model/game.h"

namespace {

// A troop lost aboard leaves its link in its carrier, which no longer carries it; the carrier's
// own loss takes its cargo with it, so only the troop first lost has a carrier left to tell.
void releaseCarrierOf(KRVCGame& world, int list, int index) {
  const KRVCTroop* t = world.findTroop(list, index);
  if (t == nullptr || t->m_inUse != 0 || !t->hasFlag(KRVCTroop::Carried) || t->m_carrier == 0) return;
  KRVCTroop* carrier = world.findLiveTroop(list, t->m_carrier - 1);
  if (carrier != nullptr && carrier->holdsCargoLink(index)) carrier->dropCarryingIfEmpty(list);
}

}  // namespace

void KRVCGame::destroyTroop(int list, int index) {
  destroyTroopGuarded(list, index, true, 0);
  releaseCarrierOf(*this, list, index);
}

void KRVCGame::eraseTroop(int list, int index) {
  destroyTroopGuarded(list, index, false, 0);
  releaseCarrierOf(*this, list, index);
}

void KRVCGame::destroyTroopGuarded(int list, int index, bool withStatistics, int depth) {
  // Cargo chains are refused when files are read; the depth bound keeps a broken chain finite.
  if (!isValidListCode(list) || index < 0 || index >= kTroopsPerList || depth > kTroopsPerList) return;
  KRVCTroop& t = getTroop(list, index);
  if (t.m_inUse == 0) return;
  for (std::uint16_t link : t.m_cargo) {
    if (link != 0) destroyTroopGuarded(list, link - 1, withStatistics, depth + 1);
  }
  if (!withStatistics) {
    t.m_inUse = 0;
    return;
  }
  if (t.getAliveState() == 0 && isOnMap(t.m_col, t.m_row)) {
    KRVCTroopRef producing;
    const int layer = m_tables.getDomain(t.m_weapon);
    if (getHexProducingTroop(t.m_col, t.m_row, layer, producing) && producing.list == list && producing.index == index)
      setHexProducingTroop(t.m_col, t.m_row, layer, 0, 0);
  }
  if (list < kCountries) {
    const int units = t.getUnits();
    recordLosses(list, t.m_weapon, units);
    m_countries[list].m_unitsLost += units;
  }
  t.m_inUse = 0;
  t.m_name[0] = t.m_name[1] = t.m_name[2] = 0;
  m_victoryFlags |= TroopLost;
}
