// The interception and jamming maps rebuilt each game minute, and the jamming marks on troops.
#include <algorithm>

#include "world/model/game.h"
#include "world/rules/combat_rules.h"
#include "world/rules/side_maps.h"

namespace {

// The target kind used for the warhead plane. For the ordinary planes the layer number itself
// serves as the kind.
constexpr int kWarheadKind = 6;
constexpr int kEwAircraftClass = 6;
constexpr int kAegisCruiserClass = 41;
constexpr int kAegisDestroyerClass = 43;

// A radius of 0 means that the class does not jam, which lets updateInterceptJamMaps skip the
// troop unless it intercepts.
int jammingRadius(int unitClass) {
  if (unitClass == kEwAircraftClass) return 5;
  if (unitClass == kAegisCruiserClass || unitClass == kAegisDestroyerClass) return 6;
  return 0;
}

}  // namespace

bool KRVCGame::isHexWatched(int side, int col, int row, int plane) const {
  return m_pInterceptMap->isWatched(side, col, row, plane);
}

void KRVCGame::updateInterceptJamMaps() {
  KRVCInterceptMap& intercepts = *m_pInterceptMap;
  KRVCJammingMap& jamming = *m_pJammingMap;
  intercepts.clear();
  jamming.clear();
  int playing = 0;
  // One bit for each living country: with countries 0 and 2 alive the mask is 5.
  for (int c = 0; c < kCountries; ++c) playing |= isCountryAlive(c) ? 1 << c : 0;
  const int viewerMask = m_gameStatus.m_viewerMask;
  const int local = getLocalCountry();
  const bool interception = isRuleOn(KRVCRuleInterception);
  for (int i = 0; i < kCountries; ++i) {
    if (!((playing >> i) & 1)) continue;
    // Living countries outside the alliance: playing 7 with alliance 3 leaves 4, which is country
    // 2.
    const int enemies = playing & ~m_countries[i].m_alliance;
    // 0 is the local country, 1 another country in the viewer mask, 2 everyone else.
    const int relation = i == local ? 0 : ((viewerMask >> i) & 1) ? 1 : 2;
    for (int index = 0; index < getTroopCount(i); ++index) {
      const KRVCTroop& t = getTroop(i, index);
      if (t.getAliveState() == 0 || isAboard(i, index)) continue;
      const bool intercepting = interception && (t.m_command.flags & KRVCTroopCommand::Intercept);
      const int radius = jammingRadius(m_tables.getUnitClass(t.m_weapon));
      // Troops that do neither job leave here, before the visibility queries are made for them.
      if (!intercepting && radius <= 0) continue;
      const bool seenByViewer = isTroopVisibleToMask(viewerMask, i, index);
      if (intercepting) {
        const int watchers = getCountriesSeeingTroop(enemies, i, index);
        // Fetched only for an intercepting troop: getCombatRules throws when no rules are
        // installed, and jamming does not need them.
        const KRVCCombatRules& combat = getCombatRules();
        auto markPlane = [&](int plane, int kind, int interceptRange) {
          const int reach = combat.getMaxRangeAgainst(i, index, kind);
          if (reach <= 0) return;
          // The shorter range wins: a reach of 6 with an intercept range of 4 marks 4 hexes. A
          // troop with no reach against the kind marks nothing.
          intercepts.markRange(i, t.m_col, t.m_row, plane, std::min(reach, interceptRange),
                               combat.canAttackAdjacent(i, index, kind), seenByViewer, watchers, relation);
        };
        for (int layer = 0; layer < KRVCHexOccupancy::kLayers; ++layer) {
          const int range = m_tables.getInterceptRange(t.m_weapon, layer);
          if (range <= 0) continue;
          markPlane(layer, layer, range);
          // Warheads are met by the weapons that watch the high air.
          if (layer == 0) markPlane(KRVCInterceptMap::kWarheadPlane, kWarheadKind, range);
        }
      }
      // Independent of interception, so one troop may mark both maps.
      if (radius > 0) jamming.markRange(i, t.m_col, t.m_row, radius, seenByViewer, relation);
    }
  }
}

void KRVCGame::clearJammingMarks() {
  for (int c = 0; c < kCountries; ++c) {
    if (!isCountryAlive(c)) continue;
    for (int i = 0; i < getTroopCount(c); ++i) {
      KRVCTroop& t = getTroop(c, i);
      // Records with any other m_inUse value keep their mark.
      if (t.m_inUse == 1) t.m_jammedBy = 0;
    }
  }
}
