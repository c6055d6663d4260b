// What each country sees: the detection map rebuilt from the sight of buildings and troops, and the
// visibility tests that read it.
#include <algorithm>
#include <iterator>
#include <mutex>

#include "world/model/game.h"
#include "world/rules/detection_map.h"

namespace {

// Index into the tables' action counts; the entry is read as the percentage of search range left
// at night.
constexpr int kNightSearchCount = 13;
constexpr int kDawnHour = 6;
// Both bounds belong to the day: 17:59 still has full sight, 18:00 and 5:59 are night.
constexpr int kDuskHour = 17;

// Sight over the five layers: each its own plane when detection is layered; otherwise they share
// one plane, where the widest range covers all the others. The other planes get no area.
template <class RangeOf>
void layerRadii(int (&radius)[KRVCDetectionMap::kPlanes], bool layered, RangeOf rangeOf) {
  std::fill(std::begin(radius), std::end(radius), KRVCDetectionMap::kNoArea);
  if (layered) {
    for (int layer = 0; layer < KRVCHexOccupancy::kLayers; ++layer) radius[layer] = rangeOf(layer);
    return;
  }
  // The single shared range goes to plane 0, so ranges 2, 5, 3, 1, 1 leave 5 there and no area on
  // the other layers' planes.
  int widest = rangeOf(0);
  for (int layer = 1; layer < KRVCHexOccupancy::kLayers; ++layer) widest = std::max(widest, rangeOf(layer));
  radius[0] = widest;
}

// What decides whether a troop on (col, row) is seen, as two sets of countries: a set of countries
// without the troop's own sees it when it meets both.
struct SightMasks {
  int first;
  // Holds 0xFF when there is no second condition, which any set with one of the countries 0 to 7
  // meets.
  int second;
};

SightMasks sightMasks(const KRVCGame& game, const KRVCTroop& t, int col, int row) {
  const KRVCDetectionMap& map = game.getDetectionMap();
  const KRVCWorldTables& tables = game.getTables();
  constexpr int kAnyone = 0xFF;
  const int flags = tables.getWeaponFlags(t.m_weapon);
  // The order of these tests matters: a weapon with both flags is looked up on the close plane,
  // and neither kind goes on to the layer or concealment tests.
  if (flags & KRVCWeaponSeenClose) return {map.getSides(col, row, KRVCDetectionMap::kClosePlane), kAnyone};
  if (flags & KRVCWeaponStealth) return {map.getSides(col, row, KRVCDetectionMap::kStealthPlane), kAnyone};
  const int onLayer = map.getSides(col, row, tables.getDomain(t.m_weapon));
  if (!game.isRuleOn(KRVCRuleSearch)) return {onLayer, kAnyone};
  // A troop hidden in concealing terrain is seen only from close by as well.
  if (game.isRuleOn(KRVCRuleConcealment) && (flags & KRVCWeaponCanHide) && game.isOnMap(col, row) &&
      (tables.getLandFlags(game.getCell(col, row).m_land) & KRVCLandConcealing)) {
    // The two conditions may be met by different countries of one set: with first = 2 and second =
    // 4, the set 6 sees the troop though neither country does alone.
    return {onLayer, map.getSides(col, row, KRVCDetectionMap::kClosePlane)};
  }
  return {onLayer, kAnyone};
}

}  // namespace

// Rebuilds every plane under the lock. It calls the mark methods and not the add ones, since those
// take the same std::mutex, which a thread must not lock twice.
void KRVCGame::updateVisibility() {
  KRVCDetectionMap& map = *m_pDetectionMap;
  std::lock_guard<std::mutex> lock(m_criticalSection);
  if (!isRuleOn(KRVCRuleSearch)) {
    for (int p = 0; p < KRVCDetectionMap::kPlanes; ++p) map.fillPlane(p);
    return;
  }
  for (int p = 0; p < KRVCDetectionMap::kPlanes; ++p) map.clearPlane(p);
  // Has to come after the planes are cleared and before the first mark; drawGatheredAreas then
  // closes the batch, still under the lock.
  map.gatherAreas();
  for (int b = 0; b < static_cast<int>(m_buildings.size()); ++b) markBuildingSight(b);
  for (int c = 0; c < kCountries; ++c) markListSight(c);
  map.drawGatheredAreas();
}

// Adds sight to the map as it stands and clears nothing, so sight that has been lost goes only
// with the next updateVisibility.
void KRVCGame::addBuildingSight(int building) {
  std::lock_guard<std::mutex> lock(m_criticalSection);
  markBuildingSight(building);
}

void KRVCGame::addListSight(int country) {
  std::lock_guard<std::mutex> lock(m_criticalSection);
  markListSight(country);
}

// The position comes from the caller and is used in place of the troop's stored one.
void KRVCGame::addTroopSight(int col, int row, int list, int index) {
  std::lock_guard<std::mutex> lock(m_criticalSection);
  markTroopSight(col, row, list, index);
}

// Expects the caller to hold the lock, as do the other mark methods. The owner is stored counted
// from 1, with 0 for nobody, hence the shift to get the side.
void KRVCGame::markBuildingSight(int building) {
  const KRVCBuilding& b = m_buildings[building];
  if (b.m_owner == 0 || b.m_destroyed != 0 || !isOnMap(b.m_col, b.m_row)) return;
  const int side = b.m_owner - 1;
  int radius[KRVCDetectionMap::kPlanes];
  layerRadii(radius, isRuleOn(KRVCRuleSearchByLayer), [&](int layer) { return m_tables.getLandSightRange(b.m_land, layer); });
  // These two planes must be set after layerRadii, which resets every entry first.
  radius[KRVCDetectionMap::kStealthPlane] = 1;
  radius[KRVCDetectionMap::kClosePlane] = 1;
  m_pDetectionMap->markAreas(side, b.m_col, b.m_row, radius);
}

void KRVCGame::markListSight(int country) {
  // A country's troops sit in two lists, its own number and that number plus kSecondListBase.
  for (const int list : {country, country + kSecondListBase}) {
    for (int i = 0; i < getTroopCount(list); ++i) {
      const KRVCTroop& t = getTroop(list, i);
      if (t.getAliveState() == 0 || isAboard(list, i)) continue;
      markTroopSight(t.m_col, t.m_row, list, i);
    }
  }
}

void KRVCGame::markTroopSight(int col, int row, int list, int index) {
  const KRVCTroop& t = getTroop(list, index);
  const int side = countryOfList(list);
  // The clock counts minutes: 1500 / 60 = 25, and 25 % 24 = 1, so it is one in the morning and
  // night.
  const int hour = m_gameStatus.m_clock / 60 % 24;
  const bool night = isRuleOn(KRVCRuleDayAndNight) && (hour < kDawnHour || hour > kDuskHour);
  const int nightPercent = m_tables.getActionCount(kNightSearchCount);
  auto reduced = [&](int d) {
    if (!night) return d;
    // Integer division rounds down: at 50 percent a range of 5 becomes 2, and a range of 1 becomes
    // 0, which the next line lifts back to 1.
    d = d * nightPercent / 100;
    return d < 1 ? 1 : d;
  };
  int radius[KRVCDetectionMap::kPlanes];
  layerRadii(radius, isRuleOn(KRVCRuleSearchByLayer), [&](int layer) { return reduced(t.getSearchRange(layer)); });
  // A jammed troop's sensors cannot pick out stealth weapons at all.
  if (t.m_jammedBy == 0) {
    // When this block is skipped the stealth plane keeps the kNoArea that layerRadii put there.
    const bool deepSight = (m_tables.getWeaponFlags(t.m_weapon) & KRVCWeaponDeepSight) != 0;
    const int d = deepSight ? t.getSearchRange(KRVCDomainUnderwater) : 1;
    radius[KRVCDetectionMap::kStealthPlane] = reduced(d);
  }
  // Neither night nor jamming shortens this one.
  radius[KRVCDetectionMap::kClosePlane] = 1;
  m_pDetectionMap->markAreas(side, col, row, radius);
}

bool KRVCGame::isAboard(int list, int index) const {
  const KRVCTroop& t = getTroop(list, index);
  return t.hasFlag(KRVCTroop::Carried) || t.hasFlag(KRVCTroop::Stored);
}

// Tests the troop as if it stood on (col, row). Countries in the mask see their own troop without
// any look at the map. Whether the troop is aboard another is not checked here;
// isTroopVisibleToMask does that.
bool KRVCGame::isVisibleToMask(int mask, int list, int index, int col, int row) const {
  const KRVCTroop* t = findTroop(list, index);
  if (t == nullptr) return false;
  if ((mask >> countryOfList(list)) & 1) return true;
  const SightMasks sight = sightMasks(*this, *t, col, row);
  return (sight.first & mask) != 0 && (sight.second & mask) != 0;
}

int KRVCGame::getCountriesSeeingTroop(int countries, int list, int index) const {
  const KRVCTroop* t = findTroop(list, index);
  if (t == nullptr || isAboard(list, index)) return 0;
  // The masks do not depend on who is looking, so they are worked out once and tested against each
  // country's alliance.
  const SightMasks sight = sightMasks(*this, *t, t->m_col, t->m_row);
  const int own = countryOfList(list);
  int seeing = 0;
  for (int c = 0; c < kCountries; ++c) {
    if (!((countries >> c) & 1)) continue;
    const int mask = m_countries[c].m_alliance;
    if (((mask >> own) & 1) || ((sight.first & mask) != 0 && (sight.second & mask) != 0)) seeing |= 1 << c;
  }
  return seeing;
}

// A troop that is aboard counts as unseen even for its own country, because this test comes before
// the one for ownership.
bool KRVCGame::isTroopVisibleToMask(int mask, int list, int index) const {
  const KRVCTroop* t = findTroop(list, index);
  if (t == nullptr || isAboard(list, index)) return false;
  return isVisibleToMask(mask, list, index, t->m_col, t->m_row);
}

bool KRVCGame::isTroopVisibleTo(int country, int list, int index) const {
  if (country < 0 || country >= kCountries) return false;
  return isTroopVisibleToMask(m_countries[country].m_alliance, list, index);
}

bool KRVCGame::isTroopVisibleAt(int country, int list, int index, int col, int row) const {
  if (country < 0 || country >= kCountries) return false;
  return isVisibleToMask(m_countries[country].m_alliance, list, index, col, row);
}

// For callers that do not hold the lock; calling it with the lock held would lock the mutex twice.
// The other visibility tests take no lock themselves.
bool KRVCGame::isTroopVisibleLocked(int mask, int list, int index) {
  std::lock_guard<std::mutex> lock(m_criticalSection);
  return isTroopVisibleToMask(mask, list, index);
}
