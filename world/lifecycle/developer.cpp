// The developer's troop placement: a full-strength troop of any side, put straight on a hex.
#include <algorithm>
#include <cstring>

#include "platform/core/cp932.h"
#include "world/model/game.h"

bool KRVCGame::deployTroop(int col, int row, int side, int weapon) {
  if (side < 0 || side >= kCountries || weapon < 0 || weapon >= m_tables.getWeaponCount() || !isOnMap(col, row)) return false;
  if (countLiveTroops(side) >= m_countries[side].m_troopLimit) return false;
  if (m_tables.getLandMoveCost(getCell(col, row).m_land, m_tables.getMoveType(weapon)) == 0) return false;
  int& count = m_firstCounts[side];
  if (count >= kTroopsPerList) return false;
  const int index = count;
  KRVCTroop& t = getTroop(side, index);
  t = KRVCTroop{};
  t.m_inUse = 1;
  const std::string name = cp932::truncate(m_tables.getWeaponName(weapon), sizeof(t.m_name) - 1);
  std::memcpy(t.m_name, name.data(), name.size());
  t.m_weapon = static_cast<std::uint16_t>(weapon);
  // The full strength is kept in one byte, as the record holds it.
  t.m_strength = static_cast<std::uint8_t>(m_tables.getStrengthPerUnit(weapon) * m_tables.getUnitsPerTroop(weapon));
  t.m_col = static_cast<std::uint8_t>(col);
  t.m_row = static_cast<std::uint8_t>(row);
  t.setPack(m_tables.getDefaultPack(weapon));
  ++count;
  setHexTroop(col, row, m_tables.getDomain(weapon), side + 1, index);
  return true;
}

bool KRVCGame::addFuelAt(int col, int row) {
  if (!isOnMap(col, row)) return false;
  std::vector<KRVCTroopRef> troops;
  listHexTroops(col, row, troops);
  for (const KRVCTroopRef& ref : troops)
    if (KRVCTroop* t = findTroop(ref.list, ref.index)) ++t->m_fuel;
  return true;
}

bool KRVCGame::setStrengthAt(int col, int row) {
  if (!isOnMap(col, row)) return false;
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
}

bool KRVCGame::damageBuildingAt(int col, int row) {
  if (!isOnMap(col, row)) return false;
  KRVCBuilding* building = findBuildingAt(col, row);
  if (building == nullptr) return false;
  building->m_durability = 10;
  return true;
}
