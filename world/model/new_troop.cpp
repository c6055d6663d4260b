/*
 * Resets a troop record to its defaults, then fills in what follows from the weapon and the hex.
 */
#include "world/model/new_troop.h"

#include <cstring>
#include <string>

#include "platform/core/cp932.h"
#include "world/model/world_tables.h"

void startNewTroop(KRVCTroop& troop, const KRVCWorldTables& tables, int weapon, int col, int row) {
  // Must come first, since it wipes whatever the record held before.
  troop = KRVCTroop{};
  troop.m_inUse = 1;
  const std::string name = cp932::truncate(tables.getWeaponName(weapon), sizeof(troop.m_name) - 1);
  // Copies no terminator; the name's tail is what the reset left.
  std::memcpy(troop.m_name, name.data(), name.size());
  troop.m_weapon = static_cast<std::uint16_t>(weapon);
  // The full strength is kept in one byte, as the record holds it.
  troop.m_strength = static_cast<std::uint8_t>(tables.getStrengthPerUnit(weapon) * tables.getUnitsPerTroop(weapon));
  troop.m_col = static_cast<std::uint8_t>(col);
  troop.m_row = static_cast<std::uint8_t>(row);
  troop.setPack(tables.getDefaultPack(weapon));
}
