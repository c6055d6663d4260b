// The map check: the faults that would make a map unplayable or surprising in the game, in the
// order the map check dialog lists them. The map is not changed.
#include <array>

#include "editor/document/document.h"

namespace {
constexpr int kHeadquartersClass = 39;
constexpr int kOwners = kEditorSides + 1;  // owner byte 0 (none) and 1..8
}  // namespace

void KRVMECDocument::checkProductTypes(std::vector<KRVMECMapCheckItem>& out) const {
  // A side saved without a production type can produce nothing in the game.
  for (int s = 0; s < kEditorSides; ++s)
    if (takesPart(s) && productTypeToSave(s).name[0] == 0)
      out.push_back({static_cast<std::uint16_t>(KRVMECCheckNoProductType), s, 0});
}

void KRVMECDocument::checkMap(std::vector<KRVMECMapCheckItem>& out) const {
  auto add = [&out](KRVMECMapCheckCode code, int first = 0, int second = 0) {
    out.push_back({static_cast<std::uint16_t>(code), first, second});
  };
  // The game ends at once under a limit below one day.
  const std::int32_t days = m_map.info.m_dayLimit;
  if (days < 1 || days > kMaxDayLimit) add(KRVMECCheckDayLimit, days);
  int sides = 0;
  for (int s = 0; s < kEditorSides; ++s) sides += takesPart(s) ? 1 : 0;
  if (sides == 0) add(KRVMECCheckNoSide);
  if (sides == 1) add(KRVMECCheckOneSide);
  checkProductTypes(out);

  std::array<int, kOwners> capitals{};
  std::array<int, kOwners> buildings{};
  for (int i = 0; i < getWidth() * getHeight(); ++i) {
    const KRVCMapHex& h = m_map.hexes[i];
    if (h.owner >= kOwners) continue;
    const int c = landCategory(h.land);
    if (c == KRVCLandCapital) ++capitals[h.owner];
    else if (c > KRVCLandStructure) ++buildings[h.owner];
  }
  std::array<int, kEditorSides> headquarters{};
  for (int s = 0; s < kEditorSides; ++s)
    for (int i = 0; i < m_map.troopCounts[s]; ++i) {
      const KRVCTroop& t = m_map.troops[s][i];
      const KRVCWeapon* w = weapon(t.m_weapon);
      if (t.m_inUse != 0 && w && w->unitClass == kHeadquartersClass) ++headquarters[s];
    }

  if (capitals[0] > 0) add(KRVMECCheckNeutralCapital, capitals[0]);
  for (int s = 0; s < kEditorSides; ++s) {
    const int own = capitals[s + 1];
    if (takesPart(s)) {
      if (own == 0 && headquarters[s] == 0) add(KRVMECCheckNoCapital, s);
      if (own > 1) add(KRVMECCheckTooManyCapitals, s, own);
    } else if (own > 0) {
      add(KRVMECCheckAbsentSideCapital, s, own);
    } else if (buildings[s + 1] > 0) {
      add(KRVMECCheckAbsentSideBuildings, s, buildings[s + 1]);
    }
  }

  for (int s = 0; s < kEditorSides; ++s) {
    const int inUse = countPlacedTroops(s);
    if (!takesPart(s)) {
      if (inUse > 0) add(KRVMECCheckAbsentSideTroops, s, inUse);
      continue;
    }
    const int count = m_map.troopCounts[s];
    for (int i = 0; i < count; ++i) {
      const KRVCTroop& t = m_map.troops[s][i];
      if (t.m_inUse == 0) continue;
      const KRVCWeapon* w = weapon(t.m_weapon);
      const bool carried = t.hasFlag(KRVCTroop::Carried);
      const bool stored = t.hasFlag(KRVCTroop::Stored);
      if (!carried && !stored) {
        KRVMECTroopRef ref;
        if (w == nullptr || getMoveCost(t.m_col, t.m_row, w->moveType) <= 0)
          add(KRVMECCheckImpassableTerrain, s, i);
        else if (!getCellTroop(t.m_col, t.m_row, layerOf(t.m_weapon), ref) || ref.side != s || ref.slot != i)
          add(KRVMECCheckNotOnMap, s, i);
      }
      if (stored && !canStoreInBuilding(t.m_col, t.m_row, s, t.m_weapon, false)) add(KRVMECCheckNotStorable, s, i);
      if (carried) {
        // A carrier link of 0 or beyond the list names no carrier at all.
        const int c = t.m_carrier;
        bool listed = false;
        if (c >= 1 && c <= count)
          for (std::uint16_t cargo : m_map.troops[s][c - 1].m_cargo) listed = listed || cargo == i + 1;
        if (!listed) add(KRVMECCheckNoCarrier, s, i);
      }
    }
    if (inUse > getTroopLimit(s)) add(KRVMECCheckTroopLimit, s, inUse);
  }
}
