// The developer's tools: a full-strength troop of any side put straight on a free hex layer, fuel,
// strength and building damage. They are refused in a network game (they would change one machine's
// world only), and change the world where the clock's world stands still, under the world's lock
// that the drawing reads the troop lists and hexes under.
#include <algorithm>
#include <mutex>

#include "world/model/game.h"
#include "world/model/new_troop.h"

bool KRVCGame::developerChange(const std::function<bool()>& change) {
  if (isNetworkGame()) return false;
  return m_pHooks->changeAtRest([&] {
    const std::lock_guard<std::mutex> lock(m_criticalSection);
    return change();
  });
}

bool KRVCGame::deployTroop(int col, int row, int side, int weapon) {
  if (side < 0 || side >= kCountries || weapon < 0 || weapon >= m_tables.getWeaponCount() || !isOnMap(col, row)) return false;
  return developerChange([&] {
    if (countLiveTroops(side) >= m_countries[side].m_troopLimit) return false;
    if (m_tables.getLandMoveCost(getCell(col, row).m_land, m_tables.getMoveType(weapon)) == 0) return false;
    // A troop already holding the layer keeps it: the hex names one troop a layer.
    const int layer = m_tables.getDomain(weapon);
    if (isHexLayerTaken(col, row, layer)) return false;
    int& count = m_firstCounts[side];
    if (count >= kTroopsPerList) return false;
    const int index = count;
    KRVCTroop& t = getTroop(side, index);
    startNewTroop(t, m_tables, weapon, col, row);
    noteTroopPlaced(t);
    ++count;
    setHexTroop(col, row, layer, side + 1, index);
    return true;
  });
}

bool KRVCGame::addFuelAt(int col, int row) {
  if (!isOnMap(col, row)) return false;
  return developerChange([&] {
    std::vector<KRVCTroopRef> troops;
    listHexTroops(col, row, troops);
    for (const KRVCTroopRef& ref : troops)
      if (KRVCTroop* t = findTroop(ref.list, ref.index)) ++t->m_fuel;
    return true;
  });
}

bool KRVCGame::setStrengthAt(int col, int row) {
  if (!isOnMap(col, row)) return false;
  return developerChange([&] {
    std::vector<KRVCTroopRef> troops;
    listHexTroops(col, row, troops);
    for (const KRVCTroopRef& ref : troops) {
      KRVCTroop* t = findTroop(ref.list, ref.index);
      if (t == nullptr) continue;
      t->m_experience = 200;
      const int full = m_tables.getStrengthPerUnit(t->m_weapon) * m_tables.getUnitsPerTroop(t->m_weapon);
      t->m_strength = static_cast<std::uint8_t>(full * 4 / 10);
    }
    return true;
  });
}

bool KRVCGame::damageBuildingAt(int col, int row) {
  if (!isOnMap(col, row)) return false;
  return developerChange([&] {
    KRVCBuilding* building = findBuildingAt(col, row);
    if (building == nullptr) return false;
    building->m_durability = 10;
    return true;
  });
}

bool KRVCGame::editRulesAsDeveloper(const KRVCRuleValues& rules) {
  return developerChange([&] {
    getRuleValues() = rules;
    return true;
  });
}
