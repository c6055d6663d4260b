// Which orders a troop may be given at a target hex, and which groups of order buttons it has.
#include <memory>
#include <vector>

#include "world/model/game.h"
#include "world/rules/combat_rules.h"
#include "world/rules/target_scans.h"
#include "world/search/optimize_proc.h"
#include "world/search/visitors/troop_finder_scans.h"

namespace {

constexpr int kNoTargetKind = 5;
constexpr int kEcmArmament = 9;
constexpr int kBallisticArmament = 2;

}  // namespace

// The returned mask has bit n set when the order with code n is available, so a code of 5 adds 32.
// The loop runs isCommandAvailable afresh for every code, and several cases there build lists or
// run scans, so one call costs far more than a single test. The mask stays 0 for a troop that is
// not live or a list that is no country.
int KRVCGame::getAvailableCommands(int list, int index, int col, int row) const {
  int mask = 0;
  for (int code = KRVCActionNone; code <= KRVCActionMenuMove; ++code) {  // the mask ends at the menu move
    if (isCommandAvailable(list, index, col, row, code)) mask |= 1 << code;
  }
  return mask;
}

// The hex passed in is where the troop would act, which need not be where it stands now. Some
// cases, such as intercepting, attacking, firing, transforming, disbanding and jamming, ignore it,
// so they give the same answer for every hex. The list number doubles as the country number, which
// is why lists from kCountries on are refused before anything reads a country.
bool KRVCGame::isCommandAvailable(int list, int index, int col, int row, int code) const {
  const KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr || list >= kCountries) return false;
  const int country = list;
  const int w = t->m_weapon;
  const int flags = m_tables.getWeaponFlags(w);
  const bool onMap = isOnMap(col, row);
  // The map test comes first, so the layer is not asked about a hex off the map. The layer asked
  // about is that of the troop's own weapon.
  auto layerOpen = [&] { return onMap && !isHexLayerBlocked(col, row, m_tables.getDomain(w), list, index); };
  // The weapon flag alone is not enough: the troop must also have an engineering slot at this
  // moment.
  auto engineering = [&] { return (flags & KRVCWeaponEngineering) && t->findEngineeringSlot() >= 0; };

  switch (code) {
    case KRVCActionWait: return true;
    case KRVCActionIntercept: return m_tables.getPackMainTargetKind(w, t->m_pack) < kNoTargetKind;
    case KRVCActionAttack: {
      std::vector<std::uint32_t> targets;
      listAttackTargets(country, index, targets, true);
      return !targets.empty();
    }
    case KRVCActionFire: {
      // The cheap refusals come before the scan, which is the costly part.
      if (isAboard(list, index) || !t->canFireBallisticMissile() || m_tables.getMissileWeapon(w) < 0) return false;
      KRVCMissileTargetScan scan(list, index, false);
      scan.runForShooter();
      return !scan.getResults().empty();
    }
    // There are two ways to qualify: a target listed from the hex itself, or, with bombing allowed
    // and a destroying weapon at hand, one found by the wider scan. The scan runs only when the
    // list is empty.
    case KRVCActionDestroy: {
      if (!layerOpen()) return false;
      std::vector<KRVCPoint> hexes;
      listDestroyTargets(hexes, list, index, col, row);
      if (!hexes.empty()) return true;
      if (!isRuleOn(KRVCRuleBombing) || getCombatRules().findDestroyWeapon(list, index, 0, 0) < 0) return false;
      KRVCDestroyTargetScan scan(list, index);
      scan.runForTroop(col, row);
      return !scan.getResults().empty();
    }
    case KRVCActionRepair: {
      std::vector<KRVCPoint> hexes;
      listRepairTargets(hexes, list, index, col, row);
      return !hexes.empty();
    }
    case KRVCActionTransform: return m_tables.getTransformWeapon(w) >= 0;
    case KRVCActionOccupy: return canOccupy(list, index, col, row, false);
    case KRVCActionSupply: {
      std::vector<std::uint32_t> suppliers;
      listSupplyTargets(list, index, col, row, suppliers, true);
      // A supplying troop is enough under either rule. A building counts here only while the
      // storing rule is off.
      return !suppliers.empty() || (!isRuleOn(KRVCRuleStoring) && canSupplyAtBuilding(list, index, col, row, false));
    }
    case KRVCActionChangeArms: {
      if (!m_tables.hasSeveralPacks(w) || !onMap) return false;
      const KRVCBuilding* b = findBuildingAt(col, row);
      // A building that can rearm this weapon's service group settles the answer; otherwise a
      // carrier on the hex or inside the building will do.
      if (b != nullptr && b->canRearm(country, m_tables.getServiceGroup(w))) return true;
      std::vector<std::uint32_t> onHex, inBuilding;
      listCarriersAt(list, index, col, row, onHex, inBuilding);
      return !onHex.empty() || !inBuilding.empty();
    }
    case KRVCActionMerge: {
      if (!isRuleOn(KRVCRuleMerging)) return false;
      std::vector<KRVCPoint> partners;
      listMergePartners(list, index, col, row, partners);
      return !partners.empty();
    }
    case KRVCActionSplit: {
      if (!layerOpen() || !isRuleOn(KRVCRuleSplitting)) return false;
      // Splitting adds a troop to the side, so the side must still be below its limit: with a
      // limit of 50, 49 live troops pass and 50 do not. A troop carrying others cannot split.
      if (countLiveTroops(country) >= m_countries[country].m_troopLimit || t->hasFlag(KRVCTroop::Carrying)) return false;
      if (m_tables.getUnitsPerTroop(w) < 2 || t->getUnits() < 2) return false;
      return hasReachableNeighbour(list, index, col, row);
    }
    case KRVCActionBoard: {
      if (!onMap) return false;
      // A carrier there, or a troop it carries, must have room: the board order takes whichever does.
      auto takesAboard = [&](const KRVCTroopRef& ref) {
        // Only troops of the same list can take it aboard, and the index test keeps a troop from
        // boarding itself.
        return ref.list == list && ref.index != index && getTroop(ref.list, ref.index).canTakeAboardNested(list, index, false, true);
      };
      std::vector<KRVCTroopRef> troops;
      listHexTroops(col, row, troops);
      for (const KRVCTroopRef& ref : troops) {
        if (takesAboard(ref)) return true;
      }
      troops.clear();
      listStationedTroops(col, row, troops);
      for (const KRVCTroopRef& ref : troops) {
        if (takesAboard(ref)) return true;
      }
      return false;
    }
    case KRVCActionStore: return canStore(list, index, col, row);
    // A troop that is not carried can always disband; a carried one only when it could be given
    // orders where it is.
    case KRVCActionDisband: return !t->hasFlag(KRVCTroop::Carried) || canCommandTroop(list, index);
    case KRVCActionPillbox:
      return engineering() && layerOpen() && (m_tables.getLandFlags(getCell(col, row).m_land) & KRVCLandPillboxBuildable);
    case KRVCActionBridge: {
      if (!engineering() || !layerOpen()) return false;
      // The bridge goes on a neighbour, so the land flag is read from the hexes around the target
      // hex, not from that hex. One suitable neighbour without a hostile ground layer is enough,
      // and a negative column marks a neighbour to skip.
      for (int d = 0; d < kHexDirections; ++d) {
        KRVCPoint n;
        getNeighbourHex(n, col, row, d);
        if (n.x < 0 || isHexLayerHostile(n.x, n.y, KRVCDomainGround, country)) continue;
        if (m_tables.getLandFlags(getCell(n.x, n.y).m_land) & KRVCLandBridgeBuildable) return true;
      }
      return false;
    }
    case KRVCActionJam: {
      if (!isRuleOn(KRVCRuleSearch)) return false;
      for (int s = 0; s < KRVCTroop::kSlotCount; ++s) {
        // One slot that has ammunition and is not reloading is enough.
        if (m_tables.hasArmament(w, s) && m_tables.getSlotArmamentType(w, s) == kEcmArmament && t->m_ammo[s] > 0 &&
            t->m_reload[s] == 0) return true;
      }
      return false;
    }
    case KRVCActionMenuMove: return layerOpen();
    default: return false;  // 0, 2, 3 and 12 never
  }
}

// Found hexes are appended to out, which is not emptied first, so a caller that wants only these
// partners must pass an empty vector.
void KRVCGame::listMergePartners(int list, int index, int col, int row, std::vector<KRVCPoint>& out) const {
  const KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr || !isOnMap(col, row)) return;
  // What fuel is left after the route to the target hex bounds the search for a partner there: the
  // steps of the route entered so far and on from its end, as the merge order itself counts them.
  const KRVCOptimizeProc* search = m_pRouteSearch;
  // Declared outside the branch because search only borrows the pointer: the troop's own search
  // must live until the steps have been read.
  std::unique_ptr<KRVCOptimizeProc> own;
  if (search == nullptr) {
    own = std::make_unique<KRVCOptimizeProc>(list, index);
    own->m_nStepLimit = t->getMoveRange();
    own->searchRange();
    search = own.get();
  }
  // The route's cost is counted in hexes, as the fuel is: those of the route so far and those on
  // to (col, row); an unreached hex counts 65535 and leaves no fuel.
  const int routeCost = search->getSteps(col, row) + (search == m_pRouteSearch ? m_nRouteStepsBefore : 0);
  // With 20 fuel, 6 steps before the current search and 5 more to the hex, 9 is left as the search
  // radius. A remainder of 0 still runs the scan; only a negative one gives up.
  const int radius = t->m_fuel - routeCost;
  if (radius < 0) return;
  KRVCMergeCandidateScan scan(list, index, col, row, radius);
  scan.run(col, row, radius);
  for (const auto& r : scan.getResults()) out.push_back(KRVCPoint{r.col, r.row});
}

// The troop is fetched without a test for being live, so the caller must have checked it, as the
// split case does.
bool KRVCGame::hasReachableNeighbour(int list, int index, int col, int row) const {
  // The order entry's route search when one is set, else the troop's own move range.
  const KRVCOptimizeProc* search = m_pRouteSearch;
  std::unique_ptr<KRVCOptimizeProc> own;
  if (search == nullptr) {
    own = std::make_unique<KRVCOptimizeProc>(list, index);
    own->m_nStepLimit = getTroop(list, index).getMoveRange();
    own->searchRange();
    search = own.get();
  }
  for (int d = 0; d < kHexDirections; ++d) {
    KRVCPoint n;
    getNeighbourHex(n, col, row, d);
    // A negative cost means the search did not reach the hex, unlike the step count, where a large
    // number says so.
    if (n.x >= 0 && search->getCost(n.x, n.y) >= 0) return true;
  }
  return false;
}

// The low four groups are there for every live troop, and bit 4 is the demolition group. A
// construction weapon that may not occupy gets 31 | 0x40 = 95 with bombing allowed and 15 | 0x40 =
// 79 without.
int KRVCGame::getCommandGroupMask(int list, int index) const {
  const KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr) return 0;
  const int w = t->m_weapon;
  const int flags = m_tables.getWeaponFlags(w);
  bool demolishes = (flags & KRVCWeaponConstruction) != 0;
  for (int s = 0; s < KRVCTroop::kSlotCount && !demolishes; ++s) {
    // A slot counts only while it has ammunition, so the group can vanish once the last
    // demolishing round is spent. The loop is skipped for construction weapons, which qualify
    // already.
    demolishes = m_tables.hasArmament(w, s) && t->m_ammo[s] > 0 && m_tables.getSlotDemolition(w, s) > 0 &&
                 m_tables.getSlotArmamentType(w, s) != kBallisticArmament;
  }
  // Demolition by troops or by their armament is only a choice where bombing is allowed.
  int mask = isRuleOn(KRVCRuleBombing) && demolishes ? 31 : 15;
  if (flags & KRVCWeaponMayOccupy) mask |= 0x20;
  if (flags & KRVCWeaponConstruction) mask |= 0x40;
  return mask;
}

// This is the test of the menu move in isCommandAvailable, but without its refusal of lists from
// kCountries on. It looks at the target hex alone, not at whether a route leads there.
bool KRVCGame::canMoveTo(int list, int index, int col, int row) const {
  const KRVCTroop* t = findLiveTroop(list, index);
  return t != nullptr && isOnMap(col, row) && !isHexLayerBlocked(col, row, m_tables.getDomain(t->m_weapon), list, index);
}

// The order of the tests matters: a troop already ordered or producing passes before its hex is
// looked at, and a hostile troop on the hex then stops both stored and carried ones. What remains
// is the carried troop, which must be able to get out through every carrier around it.
bool KRVCGame::canCommandTroop(int list, int index) const {
  const KRVCTroop* t = findLiveTroop(list, index);
  if (t == nullptr) return false;
  if (t->m_actionState == KRVCStateOrdered || t->m_actionState == KRVCStateProducing) return true;
  const bool carried = t->hasFlag(KRVCTroop::Carried);
  if (!carried && !t->hasFlag(KRVCTroop::Stored)) return true;
  const int country = countryOfList(list);
  if (isOnMap(t->m_col, t->m_row) && hasHostileTroopAt(t->m_col, t->m_row, country)) return false;
  if (!carried) return true;
  // Aircraft, VTOLs, helicopters and hovercraft leave a carrier on their own.
  constexpr int kLeavesOnItsOwn = 0x80 | 0x40 | 0x20 | 0x01;
  if (m_tables.getCarryClass(t->m_weapon) & kLeavesOnItsOwn) return true;
  const bool paratroops = (m_tables.getWeaponFlags(t->m_weapon) & KRVCWeaponAirborne) != 0;
  const KRVCTroop* inHand = t;
  // The bound ends the walk with a refusal should the carrier links ever form a loop.
  for (int depth = 0; depth < kTroopsPerList; ++depth) {
    // Carrier links are stored as index plus one, so a link of 7 leads to troop 6.
    const KRVCTroop* carrier = findLiveTroop(list, inHand->m_carrier - 1);
    if (carrier == nullptr) return false;
    // The hex tested is that of the troop getting out, at every level of nesting. A carrier that
    // cannot unload there may still drop it, but that depends on the innermost troop being
    // airborne, not on the carriers between.
    if (!m_tables.canTransportLoadAt(carrier->m_weapon, t->m_col, t->m_row, country)) {
      const int domain = m_tables.getDomain(carrier->m_weapon);
      const bool drops = domain <= KRVCDomainLowAir && paratroops && canAirUnloadAt(t->m_col, t->m_row);
      if (!drops) return false;
    }
    // A carrier that is not itself carried is the outermost one, so the way out is clear.
    if (!carrier->hasFlag(KRVCTroop::Carried)) return true;
    inHand = carrier;
  }
  return false;
}

// An order waiting in the queue wins over the one the troop holds. Without one, the result points
// into the troop itself, so it shows later changes there. It is null only when the troop is not
// found.
const KRVCTroopCommand* KRVCGame::findLatestCommand(int list, int index) const {
  const KRVCTroop* t = findTroop(list, index);
  if (t == nullptr) return nullptr;
  const KRVCTroopCommand* pending = m_queue.findPlayerCommand(list, index);
  return pending != nullptr ? pending : &t->m_command;
}

bool KRVCGame::isHighSpeedMove(int list, int index) const {
  const KRVCTroop* t = findTroop(list, index);
  if (t == nullptr) return false;
  const KRVCTroopCommand* pending = m_queue.findPlayerCommand(list, index);
  // A waiting order decides alone: if it lacks the fast flag the answer is no, even while the
  // troop is still making a fast move.
  if (pending != nullptr) return (pending->flags & KRVCTroopCommand::FastMove) != 0;
  // The current order counts only while its move is under way.
  return (t->m_command.flags & KRVCTroopCommand::FastMove) && t->m_nextCol != 0;
}

bool KRVCGame::isInterceptOn(int list, int index) const {
  const KRVCTroopCommand* order = findLatestCommand(list, index);
  return order != nullptr && (order->flags & KRVCTroopCommand::Intercept) != 0;
}

// Buildings are numbered from 1, so number 1 is entry 0 and number 0 is refused.
bool KRVCGame::isOccupyTargeted(int country, int building) const {
  if (country < 0 || country >= kCountries || building <= 0 || building > static_cast<int>(m_buildings.size())) return false;
  const KRVCBuilding& b = m_buildings[building - 1];
  for (int i = 0; i < getTroopCount(country); ++i) {
    if (getTroop(country, i).getAliveState() == 0) continue;
    const KRVCTroopCommand* order = findLatestCommand(country, i);
    // The match is by the building's hex, and on the latest order: a troop whose waiting order
    // sends it elsewhere no longer counts, though it may still be carrying out the old one.
    if (order->code == KRVCActionOccupy && order->targetCol == b.m_col && order->targetRow == b.m_row) return true;
  }
  return false;
}
