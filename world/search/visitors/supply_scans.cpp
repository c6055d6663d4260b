/*
 * Matches troops that need supply with those that give it, in both directions. The source scan
 * lists hexes where its troop can be served, by carriers, neighbouring suppliers or buildings,
 * valued by steps. The target scan starts from a supplier and stops at the first hex holding an
 * own troop in need. Both skip hexes the search did not reach.
 */
#include "world/search/visitors/supply_scans.h"

#include <vector>

#include "world/model/game.h"
#include "world/search/visitors/visitor_support.h"

namespace {

constexpr int kTankerClass = 11;
constexpr int kSupplyVehicleClass = 36;
constexpr int kSupplyShipClass = 53;

}  // namespace

void KRVCSupplySourceScan::visit(int col, int row) {
  if (m_pSearch->getCost(col, row) < 0) return;
  visitTroops(col, row);
  visitBuilding(col, row);
}

void KRVCSupplySourceScan::visitTroops(int col, int row) {
  const KRVCGame& world = *getGame();
  for (const KRVCTroopRef& ref : listTroopsAt(col, row)) {
    if (ref.list != m_noList) continue;
    const KRVCTroop& other = world.getTroop(ref.list, ref.index);
    // A troop added here as a carrier is still tested as a supplier below, so it can give results
    // of both kinds. The index plus one keeps troop 0 apart from the 0 used for buildings.
    if (other.hasSupplyAmmo() && other.canTakeAboard(m_noList, m_noTroop, true)) {
      addResult(col, row, m_pSearch->getSteps(col, row), ref.index + 1);
    }
    if (m_bRefuel == 0 && world.getTables().getDomain(other.m_weapon) == KRVCDomainHighAir) continue;
    if (!other.canSupply(m_noList, m_noTroop, col, row)) continue;
    for (int d = 0; d < kHexDirections; ++d) {
      KRVCPoint n;
      world.getNeighbourHex(n, col, row, d);
      // A negative column means there is no neighbour in that direction, so it is tested before
      // the search is read. A hex beside two suppliers is added once for each.
      if (n.x >= 0 && m_pSearch->getCost(n.x, n.y) >= 0) addResult(n.x, n.y, m_pSearch->getSteps(n.x, n.y), ref.index + 1);
    }
  }
}

void KRVCSupplySourceScan::visitBuilding(int col, int row) {
  const KRVCGame& world = *getGame();
  const KRVCBuilding* b = getBuildingAt(world, col, row);
  if (b == nullptr || m_noWeapon < 0) return;
  const int group = world.getTables().getServiceGroup(m_noWeapon);
  if (m_bRefuel != 0 && !b->canRefuel(m_noList, group)) return;
  if (m_bRearm != 0 && !b->canRearm(m_noList, group)) return;
  bool penalty = false;
  // With intact-only set, room is not checked and no penalty applies. Otherwise the storing rule
  // asks for a free slot, and without that rule the hex layer must not be held by another troop.
  if (m_bIntactOnly != 0) {
    if (!b->isIntact()) return;
  } else if (world.isRuleOn(KRVCRuleStoring)) {
    if (!b->canStation(m_noList, group, false)) return;
    penalty = !b->hasFreeSlot();
  } else {
    penalty = world.isHexLayerHeldByOther(col, row, world.getTables().getDomain(m_noWeapon), m_noList, m_noTroop);
  }
  // A full building 4 steps away gets 1004 and so ranks behind a free one 900 steps away.
  addResult(col, row, m_pSearch->getSteps(col, row) + 1000 * (penalty ? 1 : 0), 0);
}

void KRVCSupplyTargetScan::visit(int col, int row) {
  const int cost = m_pSearch->getCost(col, row);
  if (cost < 0 || m_noWeapon < 0) return;
  const KRVCGame& world = *getGame();
  const KRVCWorldTables& tables = world.getTables();
  int servedBit;
  bool ammoToo;
  switch (tables.getUnitClass(m_noWeapon)) {
    case kTankerClass: servedBit = 0x2; ammoToo = false; break;
    case kSupplyVehicleClass: servedBit = 0x1; ammoToo = true; break;
    case kSupplyShipClass: servedBit = 0x4; ammoToo = true; break;
    default: return;
  }
  const std::size_t before = m_results.size();
  for (const KRVCTroopRef& ref : listTroopsAt(col, row)) {
    if (ref.list != m_noList) continue;
    const KRVCTroop& t = world.getTroop(ref.list, ref.index);
    if ((tables.getSuppliableBy(t.m_weapon) & servedBit) == 0) continue;
    const bool low = t.getFuelPercent() < 50 || (ammoToo && t.getAmmoPercent() < 50);
    if (!low) continue;
    // A troop out of fuel at cost 12 keeps the value 12, while one merely low at cost 3 gets
    // 30000.
    addResult(col, row, t.m_fuel == 0 ? cost : cost * 10000, packTroopRef(ref.list, ref.index));
  }
  // Stopping after the loop lets other needy troops on the same hex be added too.
  if (m_results.size() != before) stopWalk();
}
