// What a troop does to itself and its neighbours: splitting off a new troop, disbanding, and
// jamming the enemies around it.
#include <algorithm>

#include "world/model/game.h"

int KRVCGame::splitTroop(int list, int index, int col, int row, int amount) {
  KRVCTroop* source = findLiveTroop(list, index);
  if (source == nullptr || !isOnMap(col, row)) return -1;
  const int layer = m_tables.getDomain(source->m_weapon);
  // A split never takes the whole troop: the strength byte must keep something.
  if (amount <= 0 || amount >= source->m_strength || isHexLayerTaken(col, row, layer)) return -1;
  const int made = allocateTroop(list);
  if (made < 0) return -1;
  source = &getTroop(list, index);
  KRVCTroop& copy = getTroop(list, made);
  copy = *source;
  copy.m_inUse = 1;
  copy.m_strength = static_cast<std::uint8_t>(amount);
  copy.m_col = static_cast<std::uint8_t>(col);
  copy.m_row = static_cast<std::uint8_t>(row);
  noteTroopPlaced(copy);
  copy.m_fuel = static_cast<std::uint16_t>(std::max(0, source->m_fuel - 1));
  // The copy stands on the map by itself: no building, carrier or cargo of the original.
  copy.m_flags &= static_cast<std::uint16_t>(~(KRVCTroop::Carried | KRVCTroop::Stored | KRVCTroop::Carrying));
  std::fill(std::begin(copy.m_cargo), std::end(copy.m_cargo), 0);
  copy.m_carrier = 0;
  copy.m_activityLock = 0;
  copy.m_actionState = 0;
  copy.m_nextCol = copy.m_nextRow = 0;
  copy.clearCommand();
  source->m_strength = static_cast<std::uint8_t>(source->m_strength - amount);
  setHexTroop(col, row, layer, list < kCountries ? list + 1 : list, made);
  if (m_pRedrawMask) {
    m_pRedrawMask->setBit(source->m_col, source->m_row);
    m_pRedrawMask->setBit(col, row);
  }
  return made;
}

void KRVCGame::disbandTroop(int list, int index) {
  KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr) return;
  leaveShelter(list, index);
  const int layer = m_tables.getDomain(t->m_weapon);
  if (isOnMap(t->m_col, t->m_row) && isHexLayerHeldBy(t->m_col, t->m_row, layer, list, index))
    setHexTroop(t->m_col, t->m_row, layer, 0, 0);
  destroyTroop(list, index);
}

void KRVCGame::startJamming(int list, int index) {
  KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr) return;
  if (const int slot = t->findEcmSlot(); slot >= 0 && t->getAmmo(slot) > 0) {
    t->useAmmo(slot);
    t->gainBattleExperience();
  }
}

void KRVCGame::applyJammingMarks(int list, int index) {
  const KRVCTroop* jammer = findLiveTroop(list, index);
  if (jammer == nullptr) return;
  const int slot = jammer->findEcmSlot();
  if (slot < 0 || jammer->getAmmo(slot) <= 0) return;
  const int country = countryOfList(list);
  const int range = m_tables.getSlotRange(jammer->m_weapon, slot);
  const KRVCPoint centre{jammer->m_col, jammer->m_row};
  for (int other = 0; other < kCountries; ++other) {
    if (other == country || isFriendlyCountry(country, other)) continue;
    for (int i = 0; i < getTroopCount(other); ++i) {
      KRVCTroop& t = getTroop(other, i);
      // Only troops standing on the map are jammed: one stored, carried or still being produced
      // holds no hex layer.
      if (t.m_inUse == 0 || !isOnMap(t.m_col, t.m_row) ||
          !isHexLayerHeldBy(t.m_col, t.m_row, m_tables.getDomain(t.m_weapon), other, i))
        continue;
      if (getHexDistance(centre, KRVCPoint{t.m_col, t.m_row}) <= range)
        t.m_jammedBy = static_cast<std::uint8_t>(t.m_jammedBy | (1 << country));
    }
  }
}
