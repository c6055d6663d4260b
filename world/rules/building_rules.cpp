// What a troop may do with the buildings around it: occupy, demolish, repair, take supply from,
// be stored in, and which own troops there could supply or carry it.
#include "world/model/game.h"

namespace {

constexpr int kEngineerClass = 38;

// The hex and then its six neighbours on the map, the hex itself first.
template <class Visit>
void forHexAndNeighbours(const KRVCGame& game, int col, int row, bool withNeighbours, Visit visit) {
  // The centre is visited without a map test, so callers check isOnMap first.
  visit(col, row, true);
  if (!withNeighbours) return;
  for (int d = 0; d < kHexDirections; ++d) {
    KRVCPoint n;
    game.getNeighbourHex(n, col, row, d);
    // A negative x marks a direction that leads off the map.
    if (n.x >= 0) visit(n.x, n.y, false);
  }
}

}  // namespace

// The strict argument matters only for allied buildings: it refuses them even when the
// attack-allies rule is on.
bool KRVCGame::canOccupy(int list, int index, int col, int row, bool strict) const {
  const KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr || !(m_tables.getWeaponFlags(t->m_weapon) & KRVCWeaponMayOccupy)) return false;
  const KRVCBuilding* b = findBuildingAt(col, row);
  if (b == nullptr) return false;
  const int country = countryOfList(list);
  // An own building qualifies only below its land's full occupation value: with a full value of
  // 100, 60 qualifies and 100 does not.
  if (b->m_owner == country + 1) {
    // A weakened own building can be taken back into full possession.
    return isRuleOn(KRVCRuleOccupationStrength) && b->m_occupation < m_tables.getLandOccupation(b->m_land);
  }
  // The test for owner 0 must come first, or the shift count would be -1.
  if (b->m_owner != 0 && ((m_countries[country].m_alliance >> (b->m_owner - 1)) & 1)) {
    return !strict && isRuleOn(KRVCRuleAttackAllies);
  }
  // What is left is unowned or belongs to a country outside the alliance.
  return true;
}

bool KRVCGame::canDestroyAt(int country, int col, int row, bool strict) const {
  if (!isOnMap(col, row) || country < 0 || country >= kCountries) return false;
  const KRVCBuilding* b = findBuildingAt(col, row);
  // A pillbox counts only where there is no building, and only its durability decides: neither
  // ownership nor alliance is asked.
  if (b == nullptr) {
    const int pillbox = findPillbox(col, row);
    return pillbox >= 0 && m_pillboxes[pillbox].m_durability != 0;
  }
  if (b->m_durability == 0 || b->m_owner == country + 1) return false;
  // Capitals are spared unless the rules allow their destruction, whoever owns them.
  if (!isRuleOn(KRVCRuleCapitalDestruction) && m_tables.getLandCategory(b->m_land) == KRVCLandCapital) return false;
  // Allied buildings are protected when the caller is strict or when the rule forbids attacking
  // allies; either one is enough. Unowned buildings pass, and the owner test again keeps the shift
  // count from being negative.
  if (strict || !isRuleOn(KRVCRuleAttackAllies)) {
    return b->m_owner == 0 || !((m_countries[country].m_alliance >> (b->m_owner - 1)) & 1);
  }
  return true;
}

// Two separate abilities add hexes: construction troops under the bombing rule, then engineering
// troops on a pillbox hex. The second part needs neither the bombing rule nor canDestroyAt.
void KRVCGame::listDestroyTargets(std::vector<KRVCPoint>& out, int list, int index, int col, int row) const {
  const KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr || !isOnMap(col, row)) return;
  const int flags = m_tables.getWeaponFlags(t->m_weapon);
  const int country = countryOfList(list);
  if (isRuleOn(KRVCRuleBombing) && (flags & KRVCWeaponConstruction)) {
    forHexAndNeighbours(*this, col, row, true, [&](int c, int r, bool self) {
      if (!canDestroyAt(country, c, r, false)) return;
      // This is null when canDestroyAt accepted a pillbox. The hex then counts as no bridge, so it
      // is listed only if the troop stands on it.
      const KRVCBuilding* b = findBuildingAt(c, r);
      const bool bridge = b != nullptr && m_tables.getLandCategory(b->m_land) == KRVCLandBridge;
      // Bridges are demolished from their banks, everything else where it stands.
      if (self ? !bridge : bridge) out.push_back({c, r});
    });
  }
  if ((flags & KRVCWeaponEngineering) && m_tables.getLandCategory(getCell(col, row).m_land) == KRVCLandPillbox) out.push_back({col, row});
}

void KRVCGame::listRepairTargets(std::vector<KRVCPoint>& out, int list, int index, int col, int row) const {
  const KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr || !isOnMap(col, row) || !(m_tables.getWeaponFlags(t->m_weapon) & KRVCWeaponConstruction)) return;
  // This class widens repair to neighbouring hexes; other construction troops reach only bridges
  // there.
  const bool engineer = m_tables.getUnitClass(t->m_weapon) == kEngineerClass;
  forHexAndNeighbours(*this, col, row, true, [&](int c, int r, bool self) {
    const KRVCBuilding* b = findBuildingAt(c, r);
    // A building at or above its land's full durability is left out, while one at 0 still
    // qualifies.
    if (b == nullptr || b->m_durability >= m_tables.getLandDurability(b->m_land)) return;
    const bool bridge = m_tables.getLandCategory(b->m_land) == KRVCLandBridge;
    // A bridge is never repaired from its own hex, not even by the engineer class; it has to be
    // reached from a neighbouring hex.
    if (self ? !bridge : (bridge || engineer)) out.push_back({c, r});
  });
}

// The result names the troops that could supply this one, not those it could supply. Each is
// appended as a packed reference.
void KRVCGame::listSupplyTargets(int list, int index, int col, int row, std::vector<std::uint32_t>& out,
                                 bool withNeighbours) const {
  if (findLiveTroop(list, index) == nullptr || !isOnMap(col, row)) return;
  std::vector<KRVCTroopRef> troops;
  forHexAndNeighbours(*this, col, row, withNeighbours, [&](int c, int r, bool) {
    // The vector is shared by all the visited hexes, so it is emptied first; a troop left from the
    // hex before would be tested with the wrong coordinates.
    troops.clear();
    listHexTroops(c, r, troops);
    for (const KRVCTroopRef& ref : troops) {
      // Only the troop's own list is considered, and the troop cannot supply itself.
      if (ref.list != list || ref.index == index) continue;
      if (getTroop(ref.list, ref.index).canSupply(list, index, c, r)) out.push_back(packTroopRef(ref.list, ref.index));
    }
  });
}

// With needCheck the building must offer something the troop lacks: a troop short only of
// ammunition gets false from a building that can only refuel it. Without needCheck either service
// is enough, whatever the troop's stocks.
bool KRVCGame::canSupplyAtBuilding(int list, int index, int col, int row, bool needCheck) const {
  const KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr) return false;
  const bool needsFuel = t->needsFuel();
  const bool needsAmmo = t->needsAmmo();
  if (needCheck && !needsFuel && !needsAmmo) return false;
  const KRVCBuilding* b = findBuildingAt(col, row);
  if (b == nullptr) return false;
  // The troop in the building is the troop itself or the outermost of its carriers.
  const KRVCTroop* standing = t;
  // Climbs from carrier to carrier. m_carrier is the carrier's index + 1, and the depth limit ends
  // the walk even if the carrier links formed a ring.
  for (int depth = 0; standing->hasFlag(KRVCTroop::Carried) && depth < kTroopsPerList; ++depth) {
    const KRVCTroop* carrier = findLiveTroop(list, standing->m_carrier - 1);
    if (carrier == nullptr) return false;
    standing = carrier;
  }
  // Under the storing rule it is the outermost carrier that must be stored, since the troops
  // inside it are there only through it.
  if (isRuleOn(KRVCRuleStoring) && !standing->hasFlag(KRVCTroop::Stored)) return false;
  const int country = countryOfList(list);
  // The service group comes from the troop itself, not its carrier, because the troop is what gets
  // supplied.
  const int group = m_tables.getServiceGroup(t->m_weapon);
  if ((!needCheck || needsFuel) && b->canRefuel(country, group)) return true;
  return (!needCheck || needsAmmo) && b->canRearm(country, group);
}

bool KRVCGame::canRefillAtBuilding(int list, int index, int col, int row) const {
  // Buildings bring troops back to strength only in games whose rules allow replenishment.
  if (!isRuleOn(KRVCRuleReplenishment)) return false;
  const KRVCTroop* t = findLiveTroop(list, index);
  const KRVCBuilding* b = findBuildingAt(col, row);
  return t != nullptr && b != nullptr && b->canReplenish(countryOfList(list), m_tables.getServiceGroup(t->m_weapon));
}

// Without the storing rule the answer is false for every building.
bool KRVCGame::canStore(int list, int index, int col, int row) const {
  const KRVCTroop* t = findLiveTroop(list, index);
  const KRVCBuilding* b = findBuildingAt(col, row);
  if (t == nullptr || b == nullptr || !isRuleOn(KRVCRuleStoring)) return false;
  return b->canStation(countryOfList(list), m_tables.getServiceGroup(t->m_weapon), false);
}

// Possible carriers are split by where they are, on the hex or stationed in its building. Both
// vectors are appended to.
void KRVCGame::listCarriersAt(int list, int index, int col, int row, std::vector<std::uint32_t>& onHex,
                              std::vector<std::uint32_t>& inBuilding) const {
  if (findLiveTroop(list, index) == nullptr || !isOnMap(col, row)) return;
  auto collect = [&](const std::vector<KRVCTroopRef>& troops, std::vector<std::uint32_t>& out) {
    for (const KRVCTroopRef& ref : troops) {
      if (ref.list != list || ref.index == index) continue;
      // The question goes to the candidate carrier, with this troop as the passenger.
      if (getTroop(ref.list, ref.index).canTakeAboardNested(list, index, true, false)) out.push_back(packTroopRef(ref.list, ref.index));
    }
  };
  std::vector<KRVCTroopRef> troops;
  listHexTroops(col, row, troops);
  collect(troops, onHex);
  // Emptied so that the troops on the hex are not reported again as being in the building.
  troops.clear();
  listStationedTroops(col, row, troops);
  collect(troops, inBuilding);
}
