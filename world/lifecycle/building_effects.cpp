// What finished actions do to buildings and alliances: storage, occupation, repair, and the break
// of every alliance of a side that turned on an ally.
#include <algorithm>

#include "world/model/game.h"

bool KRVCGame::stationTroop(int list, int index) {
  KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr || t->hasFlag(KRVCTroop::Stored)) return false;
  KRVCBuilding* b = findBuildingAt(t->m_col, t->m_row);
  // The slot is taken before the troop is marked as stored, so a building that refuses it leaves
  // the troop unchanged.
  if (b == nullptr || !b->addStationed(list, index)) return false;
  t->m_flags |= KRVCTroop::Stored;
  const int layer = m_tables.getDomain(t->m_weapon);
  // The hex layer is emptied only if it names this very troop; another one recorded there stays.
  if (isHexLayerHeldBy(t->m_col, t->m_row, layer, list, index)) setHexTroop(t->m_col, t->m_row, layer, 0, 0);
  return true;
}

// Returns true only when the work is finished: a foreign building captured, or an own one brought
// back to full occupation. Without the strength rule, a foreign building falls at once and an own
// one needs nothing.
bool KRVCGame::occupyBuilding(int list, int index) {
  KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr) return false;
  KRVCBuilding* b = findBuildingAt(t->m_col, t->m_row);
  if (b == nullptr) return false;
  const int country = countryOfList(list);
  const int units = t->getUnits();
  const int maximum = m_tables.getLandOccupation(b->m_land);
  const int before = b->m_occupation;
  const int oldOwner = b->m_owner;
  // Copied before any change, so the notice can show the building before and after.
  const KRVCBuilding previous = *b;
  auto notify = [&] {
    if (environment().ShowBuildDialog == 1 && shouldShowWorksNotice(country, oldOwner))
      m_pHooks->showOccupationNotice(previous, *b);
  };
  if (oldOwner == country + 1) {
    if (!isRuleOn(KRVCRuleOccupationStrength) || before >= maximum) return false;
    // Capped at the maximum: with a maximum of 20, 15 and 8 units give 20 and the work is done.
    b->m_occupation = static_cast<std::uint8_t>(std::min(maximum, before + units));
    m_history.addOccupy(list, index, b->m_occupation, before, oldOwner, b->m_land);
    notify();
    return b->m_occupation >= maximum;
  }
  bool captured = true;
  if (isRuleOn(KRVCRuleOccupationStrength)) {
    // Equal strength is enough: 10 units take a building at 10, while 7 leave it at 3 and the
    // method returns false further down.
    captured = units >= before;
    b->m_occupation = static_cast<std::uint8_t>(captured ? 0 : before - units);
  }
  m_history.addOccupy(list, index, b->m_occupation, before, oldOwner, b->m_land);
  notify();
  // Applies even if the building holds out. It runs before the owner changes, because
  // breakAlliances sorts stationed troops by the current owner.
  if (oldOwner != 0 && isFriendlyCountry(country, oldOwner - 1)) breakAlliances(country);
  t->gainBattleExperience();
  if (!captured) return false;

  recordBuildingTransfer(country + 1, b->m_land, oldOwner, b->isIntact(), -1);
  if (oldOwner != 0) {
    ++m_countries[oldOwner - 1].m_buildingsLost;
    ++m_countries[country].m_buildingsFromEnemies;
  } else {
    ++m_countries[country].m_buildingsFromNeutral;
  }
  b->m_owner = static_cast<std::uint8_t>(country + 1);
  b->m_occupation = static_cast<std::uint8_t>(maximum);
  removeTroopsAtBuilding(*b, country);
  if (b->isIntact()) addBuildingSight(static_cast<int>(b - m_buildings.data()));
  requestSupplyLineUpdate();
  const int col = b->m_col;
  const int row = b->m_row;
  if (getLabelAt(col, row) == 1) m_victoryFlags |= LabelBuildingChanged;
  if (m_tables.getLandCategory(b->m_land) == 11) {
    m_victoryFlags |= HeadquartersFell;
    turnIntoLargeCity(col, row);
  }
  return true;
}

bool KRVCGame::repairBuilding(int list, int index, int col, int row) {
  KRVCTroop* t = findLiveTroop(list, index);
  KRVCBuilding* b = findBuildingAt(col, row);
  if (t == nullptr || b == nullptr) return false;
  const int maximum = m_tables.getLandDurability(b->m_land);
  const int before = b->m_durability;
  const KRVCBuilding previous = *b;
  // Each unit restores 2 points: from 10, 6 units would reach 22, which a maximum of 20 cuts to
  // 20.
  b->m_durability = static_cast<std::uint8_t>(std::min(maximum, before + 2 * t->getUnits()));
  m_history.addRepair(list, index, b->m_durability, before, maximum, b->m_owner, b->m_land);
  if (environment().ShowBuildDialog == 1 && shouldShowWorksNotice(countryOfList(list), b->m_owner))
    m_pHooks->showRepairNotice(previous, *b);
  t->gainBattleExperience();
  if (b->m_durability < maximum) return false;
  // A destroyed building comes back only at full durability, and only then is its income recorded
  // for the owner. Repairing mere damage records no gain.
  if (!b->isIntact()) {
    b->m_destroyed = 0;
    if (b->m_owner != 0) recordIncomeGain(b->m_owner - 1, b->m_land);
  }
  return true;
}

void KRVCGame::breakAlliances(int country) {
  // One bit a country, its own included: country 2 keeps just 4, and the others lose that bit.
  m_countries[country].m_alliance = static_cast<std::uint8_t>(1 << country);
  for (int other = 0; other < kCountries; ++other) {
    if (other != country) m_countries[other].m_alliance &= static_cast<std::uint8_t>(~(1 << country));
  }
  for (KRVCBuilding& b : m_buildings) {
    if (b.m_owner == 0) continue;
    for (int s = 0; s < KRVCBuilding::kSlots; ++s) {
      if (b.m_slotList[s] == 0) continue;
      const int stationed = countryOfList(b.m_slotList[s] - 1);
      // In this country's buildings every other country's troop is foreign; elsewhere only this
      // country's troops are. Troops that other countries keep with each other stay.
      const bool foreign = b.m_owner == country + 1 ? stationed != country : stationed == country;
      if (!foreign) continue;
      // Comes before the slot is cleared, since the slot still names the troop to remove.
      destroyTroop(b.m_slotList[s] - 1, b.m_slotIndex[s]);
      b.m_slotList[s] = 0;
      b.m_slotIndex[s] = 0;
    }
  }
  selectLocalCountry();
  updateViewerMasks();
  updateSupplyLines();
}
