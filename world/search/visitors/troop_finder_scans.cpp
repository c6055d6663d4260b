/*
 * Finds own troops around a troop, by unit class or as naval transports, and troops it could merge
 * with. The first two scans can list their candidate hexes up front from the troop list, which
 * spares walking hexes that hold nothing of interest; visit then applies the cost test and reads
 * the troops there. The merge scans look at the single layer the troop itself occupies. Results
 * carry the search cost as their value.
 */
#include "world/search/visitors/troop_finder_scans.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "world/model/game.h"
#include "world/search/visitors/visitor_support.h"

namespace {

constexpr int kTransportRole = 7;
constexpr int kCarrierRole = 17;

// Calls f(index, weapon) for each troop of the list among the troops of a hex.
template <class F>
void forOwnTroops(const KRVCGame& world, int list, const std::vector<KRVCTroopRef>& troops, F f) {
  for (const KRVCTroopRef& ref : troops) {
    if (ref.list == list) f(ref.index, static_cast<int>(world.getTroop(ref.list, ref.index).m_weapon));
  }
}

// The hexes where a troop of the list whose weapon passes wanted stands, each once. A troop stands
// in a hex's layer only at its own position, so no other hex can show one to forOwnTroops. Troops
// are taken whatever their state, as the layers are read as they stand; false for a list code
// that names no list (the scan then walks every hex).
template <class F>
bool listOwnTroopHexes(int list, std::vector<KRVCPoint>& hexes, F wanted) {
  const KRVCGame& world = *getGame();
  if (!KRVCGame::isValidListCode(list)) return false;
  const int weapons = world.getTables().getWeaponCount();
  const KRVCMapSize size = world.getMapSize();
  std::vector<std::int32_t> keys;
  const int count = world.getTroopCount(list);
  for (int i = 0; i < count; ++i) {
    const KRVCTroop& t = world.getTroop(list, i);
    // The weapon number is checked against the table size before wanted is called, because wanted
    // looks it up in those tables. Troops off the map are dropped before a key is built from their
    // position.
    if (t.m_weapon >= weapons || !world.isOnMap(t.m_col, t.m_row) || !wanted(static_cast<int>(t.m_weapon))) continue;
    // One number per hex makes duplicates easy to remove: on a map 100 wide, column 7 of row 3
    // gives 307, and 307 % 100 and 307 / 100 give back 7 and 3.
    keys.push_back(t.m_row * size.width + t.m_col);
  }
  std::sort(keys.begin(), keys.end());
  // unique only removes neighbouring duplicates, so the sort has to come first.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  hexes.reserve(keys.size());
  for (const std::int32_t key : keys) hexes.emplace_back(key % size.width, key / size.width);
  return true;
}

bool isNavalTransport(const KRVCWorldTables& tables, int weapon) {
  const int role = tables.getRole(weapon);
  return tables.getDomain(weapon) == KRVCDomainSea && (role == kTransportRole || role == kCarrierRole);
}

// A negative weapon number falls back to layer 0 and does not reach the table.
int troopLayer(const KRVCGame& world, int weapon) { return weapon >= 0 ? world.getTables().getDomain(weapon) : 0; }

}  // namespace

void KRVCUnitClassTroopScan::visit(int col, int row) {
  const int cost = m_pSearch->getCost(col, row);
  if (cost < 0) return;
  const KRVCGame& world = *getGame();
  forOwnTroops(world, m_noList, listTroopsAt(col, row), [&](int index, int weapon) {
    if (world.getTables().getUnitClass(weapon) == m_noUnitClass) addResult(col, row, cost, index);
  });
}

bool KRVCUnitClassTroopScan::listCandidateHexes(std::vector<KRVCPoint>& hexes) const {
  const KRVCWorldTables& tables = getGame()->getTables();
  // This test must accept every weapon that visit accepts, or troops on hexes left out would be
  // missed. The cost is left to visit.
  return listOwnTroopHexes(m_noList, hexes, [&](int weapon) { return tables.getUnitClass(weapon) == m_noUnitClass; });
}

void KRVCNavalTransportScan::visit(int col, int row) {
  const int cost = m_pSearch->getCost(col, row);
  if (cost < 0) return;
  const KRVCGame& world = *getGame();
  forOwnTroops(world, m_noList, listTroopsAt(col, row), [&](int index, int weapon) {
    if (isNavalTransport(world.getTables(), weapon)) addResult(col, row, cost, index);
  });
}

bool KRVCNavalTransportScan::listCandidateHexes(std::vector<KRVCPoint>& hexes) const {
  const KRVCWorldTables& tables = getGame()->getTables();
  // Shares isNavalTransport with visit, so the listed hexes and the accepted troops cannot drift
  // apart.
  return listOwnTroopHexes(m_noList, hexes, [&](int weapon) { return isNavalTransport(tables, weapon); });
}

void KRVCMergeCandidateScan::visit(int col, int row) {
  const int cost = m_pSearch->getCost(col, row);
  if (cost < 0) return;
  const KRVCGame& world = *getGame();
  KRVCTroopRef ref;
  // ref is filled only when a troop stands on that layer, so it is read only after this call
  // succeeds.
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
    // Units 4 and 5 make 9 and qualify; 3 and 3 make 6, and 6 and 5 make 11, so both pairs are
    // left out.
    if (units >= 7 && units <= 10) addResult(col, row, cost, packTroopRef(ref.list, ref.index));
  }
  // This ends only the building half; merge partners on the hex have already been added, whatever
  // the best building cost is.
  if (cost >= m_nBestBuildingCost) return;
  const KRVCBuilding* b = getBuildingAt(world, col, row);
  if (b == nullptr) return;
  const int group = world.getTables().getServiceGroup(m_noWeapon);
  if (!b->canReplenish(m_noList, group)) return;
  // Under the storing rule the building decides whether the troop can station there; otherwise no
  // other troop may hold the troop's layer on the hex.
  const bool room = world.isRuleOn(KRVCRuleStoring) ? b->canStation(m_noList, group, true)
                                                    : !world.isHexLayerHeldByOther(col, row, layer, m_noList, m_noTroop);
  if (room) m_nBestBuildingCost = cost;
}
