/*
 * Looks at the troops standing around a hex from the view of one country or one troop. The
 * presence and interceptor scans skip friendly countries and then narrow down by visibility,
 * domain, orders or range. The attack scan leaves the whole decision to the game's attack test.
 * Troops are handed on as packed references, through the result list or, for the attack scan,
 * through its own vector.
 */
#include "world/search/visitors/troop_presence_scans.h"

#include <algorithm>

#include "world/model/game.h"
#include "world/model/troop_positions.h"
#include "world/rules/combat_rules.h"
#include "world/search/stale_cache_report.h"
#include "world/search/visitors/visitor_support.h"

namespace {

constexpr int kInfantryClass = 37;

}  // namespace

void KRVCEnemyPresenceScan::visit(int col, int row) {
  // Once something is found, later hexes are skipped unless collecting or told to keep scanning.
  // The infantry ring can then only come from the hex of that first find.
  if (m_bCollect == 0 && m_bKeepScanning == 0 && m_bFound != 0) return;
  const KRVCGame& world = *getGame();
  for (const KRVCTroopRef& ref : listTroopsAt(col, row)) {
    if (world.isFriendlyCountry(m_noCountry, ref.country)) continue;
    if (m_bVisibleOnly != 0 && !world.isTroopVisibleTo(m_noCountry, ref)) continue;
    const int weapon = world.getTroop(ref.list, ref.index).m_weapon;
    // The domain number selects a bit: a mask of 0x5 lets domains 0 and 2 through and stops domain
    // 1.
    if (((m_nDomainMask >> world.getTables().getDomain(weapon)) & 1) == 0) continue;
    m_bFound = 1;
    if (m_nFirstInfantryRing == -1 && world.getTables().getUnitClass(weapon) == kInfantryClass) m_nFirstInfantryRing = m_nRing;
    if (m_bCollect != 0) addResult(col, row, 0, packTroopRef(ref.list, ref.index));
  }
}

void KRVCInterceptorScan::visit(int col, int row) {
  const KRVCGame& world = *getGame();
  const KRVCCombatRules& combat = world.getCombatRules();
  // Distance from the scan's centre, the hex to be defended against; both ranges below must cover
  // it.
  const int d = getHexDistance({m_nCentreCol, m_nCentreRow}, {col, row});
  for (const KRVCTroopRef& ref : listTroopsAt(col, row)) {
    if (world.isFriendlyCountry(m_noCountry, ref.country)) continue;
    const KRVCTroop& t = world.getTroop(ref.list, ref.index);
    if ((t.m_command.flags & KRVCTroopCommand::Intercept) == 0) continue;
    const int intercept = world.getTables().getInterceptRange(t.m_weapon, m_nLayer);
    if (intercept == 0 || intercept < d) continue;
    const int range = combat.getMaxRangeAgainst(ref.list, ref.index, m_noTargetKind);
    // At distance 3, an interception range of 4 does not help a troop whose longest range against
    // the target is 2.
    if (range <= 0 || range < d) continue;
    // Having the range is not enough at distance 1, where the adjacent attack has its own test.
    if (d == 1 && !combat.canAttackAdjacent(ref.list, ref.index, m_noTargetKind)) continue;
    addResult(col, row, d, packTroopRef(ref.list, ref.index));
  }
}

bool KRVCInterceptorScan::listCandidateHexes(std::vector<KRVCPoint>& hexes) const {
  const KRVCGame& world = *getGame();
  const KRVCTroopPositions& positions = world.getTroopPositions();
  // Without positions kept here, false makes the scan walk every hex instead.
  if (!positions.isKeptHere()) return false;
  std::uint32_t slots = 0;
  for (int c = 0; c < KRVCGame::kCountries; ++c) {
    if (world.isFriendlyCountry(m_noCountry, c)) continue;
    // A country has two slots, one for each of its troop lists, and both bits are needed or troops
    // of one list would be missed. The mask has 32 bits, so slot numbers must stay below 32.
    slots |= 1u << KRVCTroopPositions::slotOf(c) | 1u << KRVCTroopPositions::slotOf(KRVCGame::kSecondListBase + c);
  }
  // Every hex within the radius lies in the box of the radius around the centre.
  positions.listHexesHolding(world, slots, m_nCentreCol - m_nRadius, m_nCentreRow - m_nRadius, m_nCentreCol + m_nRadius,
                             m_nCentreRow + m_nRadius, m_packedHexes);
  // The low byte holds the column and the high byte the row: 0x0305 is column 5, row 3.
  for (const std::uint16_t hex : m_packedHexes) hexes.push_back({hex & 0xFF, hex >> 8});
#ifndef NDEBUG
  // A hex left out must hold no troop the visit would look at.
  const KRVCMapSize size = world.getMapSize();
  std::vector<KRVCTroopRef> troops;
  // The box is clipped to the map, so a centre near the edge does not ask for hexes outside it.
  for (int row = std::max(m_nCentreRow - m_nRadius, 0); row <= std::min(m_nCentreRow + m_nRadius, size.height - 1); ++row) {
    for (int col = std::max(m_nCentreCol - m_nRadius, 0); col <= std::min(m_nCentreCol + m_nRadius, size.width - 1); ++col) {
      troops.clear();
      world.listHexTroops(col, row, troops);
      const bool listed = std::find(m_packedHexes.begin(), m_packedHexes.end(), KRVCTroopPositions::pack(col, row)) != m_packedHexes.end();
      for (const KRVCTroopRef& ref : troops) {
        // Only reports a mismatch; the list of hexes is not changed.
        if (!listed && !world.isFriendlyCountry(m_noCountry, ref.country)) {
          reportStaleCache("troop positions: troop %d/%d stands on hex %d,%d, where the copy holds none of its side\n", ref.list,
                           ref.index, col, row);
        }
      }
    }
  }
#endif
  return true;
}

void KRVCAttackTargetScan::runForTroop() {
  // The longest weapon range serves as the radius, which bounds the walk before each troop is
  // tested.
  run(m_nCol, m_nRow, getGame()->getCombatRules().getMaxWeaponRange(m_noList, m_noTroop));
}

void KRVCAttackTargetScan::visit(int col, int row) {
  const KRVCGame& world = *getGame();
  for (const KRVCTroopRef& ref : listTroopsAt(col, row)) {
    // The attack is judged from the stored position, which may differ from where the troop stands
    // now; the visited hex only supplies the possible targets.
    if (world.canAttackTroopFrom(m_noList, m_noTroop, m_nCol, m_nRow, ref.list, ref.index, false, true)) {
      m_targets.push_back(packTroopRef(ref.list, ref.index));
    }
  }
}
