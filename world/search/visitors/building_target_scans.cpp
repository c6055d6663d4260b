/*
 * Finds buildings and special hexes that a troop can reach and records each with its movement
 * cost. KRVCBuildingCostScan supplies the common visit, which checks the cost, looks up the
 * building and leaves the choice to the subclass's accepts. The port, carrier and capture scans
 * have their own visit and read m_pSearch directly, so they need a real search and not only cost
 * reads.
 */
#include "world/search/visitors/building_target_scans.h"

#include "world/model/game.h"
#include "world/model/hex_geometry.h"
#include "world/search/visitors/visitor_support.h"

namespace {

// An owner is stored as country plus one, with 0 for unowned: owner 5 is country 4. The zero test
// must come first, or an unowned building would be looked up as country -1.
bool isForeignOwner(const KRVCGame& world, int country, const KRVCBuilding& b) {
  return b.m_owner == 0 || !world.isFriendlyCountry(country, b.m_owner - 1);
}

}  // namespace

void KRVCBuildingCostScan::visit(int col, int row) {
  const int cost = costAt(col, row);
  if (cost < 0) return;
  // The map is read only once the cost shows that the hex is reached.
  const KRVCGame& world = *getGame();
  const KRVCBuilding* b = getBuildingAt(world, col, row);
  if (b != nullptr && accepts(*b, col, row)) addResult(col, row, cost, getBuildingNumberAt(world, col, row));
}

bool KRVCBuildingCostScan::listCandidateHexes(std::vector<KRVCPoint>& hexes) const {
  const KRVCGame& world = *getGame();
  const std::vector<KRVCBuilding>& buildings = world.getBuildings();
  hexes.reserve(buildings.size());
  for (std::size_t i = 0; i < buildings.size(); ++i) {
    const KRVCBuilding& b = buildings[i];
    // A hex is listed once, by the building its occupancy names.
    if (world.isOnMap(b.m_col, b.m_row) && getBuildingNumberAt(world, b.m_col, b.m_row) == static_cast<int>(i) + 1)
      hexes.emplace_back(b.m_col, b.m_row);
  }
  return true;
}

// Applies the same accepts test as visit but reads no cost, so it can be called before setSearch.
// A caller can then run the flood just far enough to cover these hexes. The result is empty when
// the troop wasn't found.
std::vector<KRVCPoint> KRVCBuildingCostScan::acceptedHexesAroundTroop() const {
  std::vector<KRVCPoint> accepted;
  if (m_pTroop == nullptr) return accepted;
  const KRVCGame& world = *getGame();
  const KRVCPoint centre(m_pTroop->m_col, m_pTroop->m_row);
  std::vector<KRVCPoint> candidates;
  listCandidateHexes(candidates);
  for (const KRVCPoint& p : candidates) {
    // A hex exactly at the scan radius is kept, matching a run around the troop.
    if (getHexDistance(centre, p) > m_nScanRadius) continue;
    const KRVCBuilding* b = getBuildingAt(world, p.x, p.y);
    if (b != nullptr && accepts(*b, p.x, p.y)) accepted.push_back(p);
  }
  return accepted;
}

int KRVCBuildingCostScan::layer() const { return m_noWeapon >= 0 ? getGame()->getTables().getDomain(m_noWeapon) : 0; }

int KRVCBuildingCostScan::serviceGroup() const {
  return m_noWeapon >= 0 ? getGame()->getTables().getServiceGroup(m_noWeapon) : 0;
}

bool KRVCBuildingCostScan::hasRoomFor(const KRVCBuilding& building, int col, int row) const {
  const KRVCGame& world = *getGame();
  // Under the storing rule the building itself decides, and the layer on the hex isn't checked.
  if (world.isRuleOn(KRVCRuleStoring)) return building.canStation(country(), serviceGroup(), true);
  return !world.isHexLayerHeldByOther(col, row, layer(), m_noList, m_noTroop);
}

bool KRVCOccupyTargetScan::accepts(const KRVCBuilding& b, int, int) const {
  const KRVCGame& world = *getGame();
  if (isForeignOwner(world, country(), b)) return true;
  // An own building qualifies while its occupation is below its land's full value: 70 of 100 is
  // accepted, 100 of 100 is not.
  return b.m_owner - 1 == country() && world.isRuleOn(KRVCRuleOccupationStrength) &&
         b.m_occupation < world.getTables().getLandOccupation(b.m_land);
}

// Nothing is accepted until a select method has set some flags. The own country is tested before
// the alliance, so m_bOwn alone decides for it.
bool KRVCBuildingByOwnerScan::accepts(const KRVCBuilding& b, int, int) const {
  if (b.m_owner == 0) return m_bUnowned != 0;
  const int owner = b.m_owner - 1;
  if (owner == country()) return m_bOwn != 0;
  if (getGame()->isFriendlyCountry(country(), owner)) return m_bAllied != 0;
  return m_bEnemy != 0;
}

bool KRVCReplenishBuildingScan::accepts(const KRVCBuilding& b, int col, int row) const {
  return b.canReplenish(country(), serviceGroup()) && hasRoomFor(b, col, row);
}

bool KRVCObjectiveBaseScan::accepts(const KRVCBuilding& b, int col, int row) const {
  KRVCGame& world = *getGame();
  const int label = world.getLabelAt(col, row);
  // Labels are numbered from 1. This check keeps the label - 1 lookup below within the slots.
  if (label < 1 || label > KRVCGame::kLabelSlots) return false;
  return world.getLabel(label - 1).m_kind == KRVCMapLabel::VictoryCondition && b.m_owner - 1 == country();
}

bool KRVCRearmBuildingScan::accepts(const KRVCBuilding& b, int, int) const { return b.canRearm(country(), serviceGroup()); }

bool KRVCForeignBuildingScan::accepts(const KRVCBuilding& b, int, int) const {
  return isForeignOwner(*getGame(), country(), b);
}

void KRVCPortScan::visit(int col, int row) {
  const int cost = m_pSearch->getCost(col, row);
  if (cost < 0) return;
  const KRVCGame& world = *getGame();
  if (world.getTables().getLandCategory(world.getCell(col, row).m_land) != KRVCLandPort) return;
  addResult(col, row, cost, getBuildingNumberAt(world, col, row));
}

void KRVCCarrierLoadHexScan::visit(int col, int row) {
  const int cost = m_pSearch->getCost(col, row);
  if (cost < 0) return;
  const KRVCGame& world = *getGame();
  // The loading test uses the carrier's weapon, while the cost is that of the scan's own troop.
  // The two may differ.
  const bool loads = world.getTables().canTransportLoadAt(m_noCarrierWeapon, col, row, m_noList) ||
                     (m_bAirUnload != 0 && world.canAirUnloadAt(col, row));
  if (loads) addResult(col, row, cost, 0);
}

void KRVCShuffledCaptureScan::visit(int col, int row) {
  const int cost = m_pSearch->getCost(col, row);
  if (cost < 0) return;
  KRVCGame& world = *getGame();
  // A negative headquarters distance means no route from there, so the hex is dropped even though
  // the troop reaches it.
  if (world.getHqDistance(m_noReferenceCountry, m_noMoveType, col, row) < 0) return;
  const KRVCBuilding* b = getBuildingAt(world, col, row);
  if (b == nullptr) return;
  // The two modes don't overlap: with m_bEnemy set, unowned buildings are left out.
  const bool take = m_bEnemy != 0 ? b->m_owner != 0 && !world.isFriendlyCountry(m_noList, b->m_owner - 1) : b->m_owner == 0;
  if (take) addResult(col, row, cost, 0);
}
