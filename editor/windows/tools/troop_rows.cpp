#include "editor/windows/tools/troop_rows.h"

#include <algorithm>
#include <cstring>

#include "editor/document/document.h"
#include "windows/sort/sort_routines.h"

namespace {

int stateKey(const KRVCTroop& t) {
  if (t.hasFlag(KRVCTroop::Stored)) return 2;
  if (t.hasFlag(KRVCTroop::Carried)) return 4;
  if (t.hasFlag(KRVCTroop::Carrying)) return 6;
  return 0;
}

const char* weaponName(const KRVMECDocument& document, const KRVCTroop& t) {
  const KRVCWeapon* w = document.weapon(t.m_weapon);
  return w ? w->name : "";
}

}  // namespace

int troopUnits(const KRVMECDocument& document, int side, int slot) {
  const KRVCTroop& t = document.troop(side, slot);
  const KRVCWeapon* w = document.weapon(t.m_weapon);
  const int perUnit = w ? w->strengthPerUnit : 0;
  return perUnit <= 0 ? 0 : (t.m_strength + perUnit - 1) / perUnit;
}

bool isTroopRowInUse(const KRVMECDocument& document, std::uint32_t row) {
  const int side = troopRowSide(row), slot = troopRowSlot(row);
  return slot < document.getTroopCount(side) && slot < KRVMECDocument::kTroopSlots && document.troop(side, slot).m_inUse == 1;
}

bool troopRowComesBefore(const KRVMECDocument& document, int column, std::uint32_t a, std::uint32_t b) {
  const int slotA = troopRowSlot(a), slotB = troopRowSlot(b);
  if (column == 0) return slotA < slotB;
  const bool validA = isTroopRowInUse(document, a), validB = isTroopRowInUse(document, b);
  // The selection sort keeps its place on "true", so empty slots stay in slot order behind the troops.
  if (!validA || !validB) return !validA ? !validB : true;
  const KRVCTroop& ta = document.troop(troopRowSide(a), slotA);
  const KRVCTroop& tb = document.troop(troopRowSide(b), slotB);
  auto byKey = [&](long ka, long kb) { return ka != kb ? ka < kb : slotA < slotB; };
  switch (column) {
    case 1: {
      const KRVCWeapon* wa = document.weapon(ta.m_weapon);
      const KRVCWeapon* wb = document.weapon(tb.m_weapon);
      return byKey(wa ? wa->unitClass : 0, wb ? wb->unitClass : 0);
    }
    case 2: return byKey(stateKey(ta), stateKey(tb));
    case 3: return ta.m_col != tb.m_col ? ta.m_col < tb.m_col : byKey(ta.m_row, tb.m_row);
    case 4: return std::strncmp(ta.m_name, tb.m_name, sizeof ta.m_name) < 0;
    case 5: return std::strcmp(weaponName(document, ta), weaponName(document, tb)) < 0;
    case 6: return byKey(troopUnits(document, troopRowSide(a), slotA), troopUnits(document, troopRowSide(b), slotB));
    case 7: return byKey(ta.getRank(), tb.getRank());
    case 8: return byKey(ta.m_fatigue, tb.m_fatigue);
    default: return byKey(ta.m_fuel, tb.m_fuel);
  }
}

void buildTroopRows(const KRVMECDocument& document, int side, int column, bool reverse, std::vector<std::uint32_t>& rows) {
  const int n = std::min(std::max(document.getTroopCount(side), document.getTroopLimit(side)), KRVMECDocument::kTroopSlots);
  rows.clear();
  std::vector<std::uint32_t> empty;
  for (int slot = 0; slot < n; ++slot) {
    const std::uint32_t row = static_cast<std::uint32_t>(side) | static_cast<std::uint32_t>(slot) << 16;
    // Column 0 orders every slot; the key columns order the troops and leave the empty slots behind
    // them in slot order (sorting those along would let the sort's swaps shuffle them).
    (column == 0 || isTroopRowInUse(document, row) ? rows : empty).push_back(row);
  }
  selectionSort(rows, [&](std::uint32_t a, std::uint32_t b) { return troopRowComesBefore(document, column, a, b); });
  if (reverse) std::reverse(rows.begin(), rows.end());
  rows.insert(rows.end(), empty.begin(), empty.end());
}
