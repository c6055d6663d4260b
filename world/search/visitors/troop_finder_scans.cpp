#include "world/search/visitors/troop_finder_scans.h"

#include <vector>

#include "world/model/game.h"
#include "world/search/visitors/visitor_support.h"

namespace {

constexpr int kTransportRole = 7;
constexpr int kCarrierRole = 17;

// Calls f(index, weapon) for each troop of the list on the hex.
template <class F>
void forOwnTroops(const KRVCGame& world, int list, int col, int row, F f) {
  std::vector<KRVCTroopRef> troops;
  world.listHexTroops(col, row, troops);
  for (const KRVCTroopRef& ref : troops) {
    if (ref.list == list) f(ref.index, static_cast<int>(world.getTroop(ref.list, ref.index).m_weapon));
  }
}

int troopLayer(const KRVCGame& world, int weapon) { return weapon >= 0 ? world.getTables().getDomain(weapon) : 0; }

}  // namespace

void KRVCUnitClassTroopScan::visit(int col, int row) {
  const int cost = m_pSearch->getCost(col, row);
  if (cost < 0) return;
  const KRVCGame& world = *getGame();
  forOwnTroops(world, m_noList, col, row, [&](int index, int weapon) {
    if (world.getTables().getUnitClass(weapon) == m_noUnitClass) addResult(col, row, cost, index);
  });
}

void KRVCNavalTransportScan::visit(int col, int row) {
  const int cost = m_pSearch->getCost(col, row);
  if (cost < 0) return;
  const KRVCGame& world = *getGame();
  const KRVCWorldTables& tables = world.getTables();
  forOwnTroops(world, m_noList, col, row, [&](int index, int weapon) {
    const int role = tables.getRole(weapon);
    if (tables.getDomain(weapon) == KRVCDomainSea && (role == kTransportRole || role == kCarrierRole)) {
      addResult(col, row, cost, index);
    }
  });
}

void KRVCMergeCandidateScan::visit(int col, int row) {
  const int cost = m_pSearch->getCost(col, row);
  if (cost < 0) return;
  const KRVCGame& world = *getGame();
  KRVCTroopRef ref;
  if (!world.getHexTroop(col, row, troopLayer(world, m_noWeapon), ref)) return;
  if (world.canMergeTroops(m_noList, m_noTroop, ref.list, ref.index)) addResult(col, row, cost, ref.index);
}

void KRVCMergePartnerScan::visit(int col, int row) {
  const int cost = m_pSearch->getCost(col, row);
  if (cost < 0 || m_pTroop == nullptr) return;
  const KRVCGame& world = *getGame();
  const int layer = troopLayer(world, m_noWeapon);
  KRVCTroopRef ref;
  if (world.getHexTroop(col, row, layer, ref) && world.canMergeTroops(m_noList, m_noTroop, ref.list, ref.index)) {
    const int units = m_pTroop->getUnits() + world.getTroop(ref.list, ref.index).getUnits();
    if (units >= 7 && units <= 10) addResult(col, row, cost, packTroopRef(ref.list, ref.index));
  }
  if (cost >= m_nBestBuildingCost) return;
  const KRVCBuilding* b = getBuildingAt(world, col, row);
  if (b == nullptr) return;
  const int group = world.getTables().getServiceGroup(m_noWeapon);
  if (!b->canReplenish(m_noList, group)) return;
  const bool room = world.isRuleOn(KRVCRuleStoring) ? b->canStation(m_noList, group, true)
                                                    : !world.isHexLayerHeldByOther(col, row, layer, m_noList, m_noTroop);
  if (room) m_nBestBuildingCost = cost;
}
