/*
 * Judges one hex per visit for two scans of engineering targets. Each visit reads the hex's cost
 * from the search, which must already hold its costs, then drops unsuitable hexes through early
 * returns. What remains goes to addResult with a value for ranking and an extra that packs a
 * second hex, and end() sorts by that value.
 */
#include "world/search/visitors/works_scans.h"

#include <vector>

#include "world/model/game.h"
#include "world/search/visitors/visitor_support.h"

namespace {

constexpr int kEngineerClass = 38;
constexpr int kGroundLayer = 2;

bool isGroundTroop(const KRVCGame& world, int weapon) {
  return weapon >= 0 && world.getTables().getDomain(weapon) == KRVCDomainGround;
}

}  // namespace

bool KRVCDemolitionTargetScan::isTargetBuilding(int col, int row, bool bridgeWanted) const {
  const KRVCGame& world = *getGame();
  const KRVCBuilding* b = getBuildingAt(world, col, row);
  // The owner is used directly as the bit number, so mask 9 (bits 0 and 3) accepts owners 0 and 3.
  if (b == nullptr || b->m_durability == 0 || ((m_ownerMask >> b->m_owner) & 1) == 0) return false;
  const int category = world.getTables().getLandCategory(b->m_land);
  if (bridgeWanted) return category == KRVCLandBridge;
  return world.isRuleOn(KRVCRuleCapitalDestruction) || category != KRVCLandCapital;
}

void KRVCDemolitionTargetScan::visit(int col, int row) {
  const int cost = m_pSearch->getCost(col, row);
  if (cost < 0 && m_nRing >= m_nRingThreshold) return;
  KRVCGame& world = *getGame();
  for (const KRVCTroopRef& ref : listTroopsAt(col, row)) {
    // Another friendly country's troop rules the hex out, while troops of the scan's own country
    // do not.
    if (ref.country != m_noList && world.isFriendlyCountry(m_noList, ref.country)) return;
  }
  const bool ground = isGroundTroop(world, m_noWeapon);
  KRVCPoint target(-1, -1);
  const KRVCBuilding* b = getBuildingAt(world, col, row);
  const bool bridgeHere = b != nullptr && world.getTables().getLandCategory(b->m_land) == KRVCLandBridge;
  // A ground troop on a bridge hex falls through to the neighbour search instead of targeting the
  // bridge beneath it.
  if (isTargetBuilding(col, row, false) && !(bridgeHere && ground)) {
    target = {col, row};
  } else if (ground) {
    for (int d = 0; d < kHexDirections; ++d) {
      KRVCPoint n;
      world.getNeighbourHex(n, col, row, d);
      // There is no break, so the last matching bridge in direction order wins.
      if (n.x >= 0 && isTargetBuilding(n.x, n.y, true)) target = n;
    }
  }
  if (target.x < 0) return;
  // With threshold 5, cost 12 and a draw of 4, a near hex gets 12 + 4 * 5 / 10 = 14, a far one 12
  // + 50 = 62.
  const int value = m_nRing < m_nRingThreshold ? cost + world.getRandom(1, 9) * m_nRingThreshold / 10
                                               : cost + 10 * m_nRingThreshold;
  addResult(col, row, value, (target.y << 16) + target.x);
}

bool KRVCRepairTargetScan::isOtherEngineer(const KRVCTroopRef& ref) const {
  const KRVCGame& world = *getGame();
  // The scanning troop itself does not count as another engineer, so it cannot block its own work.
  if (ref.country != m_noList || (ref.list == m_noList && ref.index == m_noTroop)) return false;
  return (world.getTables().getWeaponFlags(world.getTroop(ref.list, ref.index).m_weapon) & KRVCWeaponConstruction) != 0;
}

void KRVCRepairTargetScan::visit(int col, int row) {
  const KRVCGame& world = *getGame();
  const int cost = m_pSearch->getCost(col, row);
  const bool engineer = m_noWeapon >= 0 && world.getTables().getUnitClass(m_noWeapon) == kEngineerClass;
  KRVCPoint approach;
  bool hasApproach = false;
  if (cost == -1) {
    // Engineers work on a hex they cannot enter from the cheapest reached hex next to it.
    if (!engineer || !findCheapestReachedNeighbour(world, *m_pSearch, col, row, 10000, approach)) return;
    hasApproach = true;
  }
  const KRVCBuilding* b = getBuildingAt(world, col, row);
  if (b == nullptr || !b->isDamaged()) return;
  // Owners are stored as country + 1, so 0 must be ruled out before subtracting.
  if (b->m_owner != 0 && !world.isFriendlyCountry(m_noList, b->m_owner - 1)) return;
  if (world.getTables().getLandCategory(b->m_land) == KRVCLandBridge) {
    const auto heldByEngineer = [&](const KRVCPoint& n) {
      KRVCTroopRef ref;
      return world.getHexTroop(n.x, n.y, kGroundLayer, ref) && isOtherEngineer(ref);
    };
    // A bridge always needs a neighbouring hex to work from, replacing any approach found above;
    // if other engineers hold all the reached ones, it is dropped.
    if (!findCheapestReachedNeighbour(world, *m_pSearch, col, row, 1000000, approach, heldByEngineer)) return;
    hasApproach = true;
  } else {
    KRVCTroopRef ref;
    if (world.getHexTroop(col, row, kGroundLayer, ref)) {
      if (isOtherEngineer(ref)) return;
      const int flags = world.getTables().getWeaponFlags(world.getTroop(ref.list, ref.index).m_weapon);
      // An occupant without the construction flag sends the engineer to a neighbour; if none is
      // reached, the building is still listed with extra 0.
      if ((flags & KRVCWeaponConstruction) == 0 && !hasApproach && engineer) {
        hasApproach = findCheapestReachedNeighbour(world, *m_pSearch, col, row, 1000000, approach);
      }
    }
  }
  int value = cost;
  if (b->m_owner == 0) {
    value += 120;
  } else if (b->m_owner - 1 != m_noList) {
    value += 60;
  }
  // The + 1 keeps approach (0, 0) distinct from none; column 5, row 3 gives 3 * 256 + 5 + 1 = 774.
  // Columns must stay below 256 to unpack correctly.
  const int extra = hasApproach ? ((approach.y << 8) | approach.x) + 1 : 0;
  addResult(col, row, value, extra);
}
