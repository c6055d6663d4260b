#include "world/search/optimize_proc.h"

#include <algorithm>

#include "world/model/game.h"
#include "world/search/search_rules.h"

namespace {

// The flood tries the neighbours in this order; ties between equal ways depend on it.
constexpr int kFloodOrder[kHexDirections] = {DirLeft, DirRight, DirUpperLeft, DirLowerLeft, DirUpperRight, DirLowerRight};

constexpr int kNoMeeting = 100000;

}  // namespace

KRVCOptimizeProc::KRVCOptimizeProc(int list, int troop) {
  reset();
  const KRVCGame& world = *getGame();
  m_noList = list;
  m_noCountry = KRVCGame::countryOfList(list);
  const KRVCTroop* t = world.findTroop(list, troop);
  if (t == nullptr) {
    // No such troop: a search that reaches nothing.
    m_nStartCol = -1;
    m_nStartRow = -1;
    return;
  }
  const KRVCWorldTables& tables = world.getTables();
  m_noTroop = troop;
  m_bHighSpeed = world.isHighSpeedMove(list, troop) ? 1 : 0;
  m_noPack = t->m_pack;
  m_nStartCol = t->m_col;
  m_nStartRow = t->m_row;
  m_noMoveType = tables.getMoveType(t->m_weapon);
  m_noDomain = tables.getDomain(t->m_weapon);
  m_noTargetKind = tables.getTargetKind(t->m_weapon);
}

KRVCOptimizeProc::KRVCOptimizeProc(int list, int startCol, int startRow, int moveType, int k) {
  reset();
  m_noList = list;
  m_noCountry = KRVCGame::countryOfList(list);
  m_nStartCol = startCol;
  m_nStartRow = startRow;
  m_noMoveType = moveType;
  m_noDomain = k;
  m_noTargetKind = k;
}

void KRVCOptimizeProc::reset() {
  m_nWidth = m_nHeight = 0;
  m_pTerrainCost.clear();
  m_pHexFlags.clear();
  m_pOccupants.clear();
  m_pCost.clear();
  m_pMinutes.clear();
  m_pSteps.clear();
  m_noList = 0;
  m_noCountry = 0;
  m_noTroop = -1;
  m_nStepLimit = 0;
  m_noMoveType = m_noDomain = m_noTargetKind = 0;
  m_nStartCol = m_nStartRow = 0;
  m_bMarkAllTroops = 0;
  m_bTargetTroopBlocks = 1;
  m_bMarkAdjacentTroops = 0;
  m_bFriendlyLockedOnly = 0;
  m_bAvoidInterception = 0;
  m_nTargetCol = m_nTargetRow = -1;
  m_nWorkStepLimit = 0;
  m_noWeapon = -1;
  m_bHighSpeed = 0;
  m_noPack = 0;
  m_pPartner = nullptr;
  m_nResultCol = m_nResultRow = -1;
  m_noBoardWeapon = 0;
}

void KRVCOptimizeProc::refreshWeapon() {
  if (m_noTroop < 0) return;
  const KRVCTroop* t = getGame()->findTroop(m_noList, m_noTroop);
  if (t != nullptr) m_noWeapon = t->m_weapon;
}

void KRVCOptimizeProc::searchRange() { run(RangeKind); }

bool KRVCOptimizeProc::searchFirstMeetingHex(const KRVCOptimizeProc* partner, int boardWeapon) {
  m_pPartner = partner;
  m_noBoardWeapon = boardWeapon;
  return run(FirstMeetingKind);
}

void KRVCOptimizeProc::findCheapestMeetingHex(KRVCPoint& out, const KRVCOptimizeProc* partner, int boardWeapon) {
  m_nResultCol = m_nResultRow = -1;
  m_pPartner = partner;
  m_noBoardWeapon = boardWeapon;
  run(CheapestMeetingKind);
  out = KRVCPoint(m_nResultCol, m_nResultRow);
}

bool KRVCOptimizeProc::run(Kind kind) {
  const KRVCGame& world = *getGame();
  const KRVCMapSize size = world.getMapSize();
  m_nWidth = size.width;
  m_nHeight = size.height;
  const std::size_t hexes = static_cast<std::size_t>(size.width) * size.height;
  m_pTerrainCost.assign(hexes, 0);
  m_pHexFlags.assign(hexes, 0);
  m_pOccupants.assign(hexes, 0);
  m_pCost.assign(hexes, kUnreachedCost);
  m_pMinutes.assign(hexes, kUnreachedMinutes);
  m_pSteps.assign(hexes, kUnreachedSteps);
  if (!contains(m_nStartCol, m_nStartRow)) return false;

  m_pHexFlags[indexOf(m_nStartCol, m_nStartRow)] |= StartHex;
  buildTerrainCosts(world);
  if (m_bMarkAllTroops == 1 || m_bFriendlyLockedOnly == 1) {
    markAllTroops(world);
  } else if (m_bMarkAdjacentTroops == 1) {
    markAdjacentTroops(world);
  }
  m_nWorkStepLimit = m_nStepLimit;
  return flood(world, kind);
}

void KRVCOptimizeProc::buildTerrainCosts(const KRVCGame& world) {
  const bool avoidInterception = m_bAvoidInterception == 1 && m_noList < KRVCGame::kCountries;
  for (int row = 0; row < m_nHeight; ++row) {
    for (int col = 0; col < m_nWidth; ++col) {
      int cost = std::clamp(world.getMoveCost(col, row, m_noMoveType), 0, 255);
      if (avoidInterception && world.isHexWatched(m_noCountry, col, row, m_noDomain)) cost = 0;
      m_pTerrainCost[indexOf(col, row)] = static_cast<std::uint8_t>(cost);
    }
  }
  if (m_noTroop >= 0) closeBridges(world);
}

bool KRVCOptimizeProc::isForeignOwner(const KRVCGame& world, int owner) const {
  if (owner == 0) return false;
  const int country = owner - 1;
  if (country == m_noCountry) return false;
  if (country < 0 || country >= KRVCGame::kCountries) return true;
  return ((world.getCountry(country).m_alliance >> m_noCountry) & 1) == 0;
}

void KRVCOptimizeProc::closeBridges(const KRVCGame& world) {
  const bool ground = m_noDomain == KRVCDomainGround && getMoveGroup(m_noMoveType) != KRVCMoveGroupInfantry;
  const bool sea = m_noDomain == KRVCDomainSea || m_noDomain == KRVCDomainUnderwater;
  if (!ground && !sea) return;
  const KRVCWorldTables& tables = world.getTables();
  for (const KRVCBuilding& b : world.getBuildings()) {
    if (!contains(b.m_col, b.m_row) || b.m_land >= tables.getLandCount()) continue;
    if (tables.getLandCategory(b.m_land) != KRVCLandBridge) continue;
    // A foreign bridge is closed to ships and vehicles alike; a destroyed one only to vehicles.
    const bool closed = isForeignOwner(world, b.m_owner) || (ground && b.m_destroyed == 1);
    if (closed) m_pTerrainCost[indexOf(b.m_col, b.m_row)] = 0;
  }
}

void KRVCOptimizeProc::markAllTroops(const KRVCGame& world) {
  for (int c = 0; c < KRVCGame::kCountries; ++c) {
    const KRVCCountry& country = world.getCountry(c);
    if (country.m_control == KRVCCountry::NotTakingPart || country.m_playState != KRVCCountry::InPlay) continue;
    std::uint8_t flag = EnemyTroop;
    std::uint16_t bits = EnemyBits;
    if (c == m_noCountry) {
      flag = OwnTroop;
      bits = OwnBits;
    } else if ((country.m_alliance >> m_noCountry) & 1) {
      flag = AlliedTroop;
      bits = AlliedBits;
    } else if (m_bFriendlyLockedOnly == 1) {
      continue;
    }
    for (int list : {c, KRVCGame::kSecondListBase + c}) {
      const int count = world.getTroopCount(list);
      for (int i = 0; i < count; ++i) markTroop(world, list, i, flag, bits);
    }
  }
}

void KRVCOptimizeProc::markAdjacentTroops(const KRVCGame& world) {
  const KRVCTroop* self = world.findTroop(m_noList, m_noTroop);
  if (self == nullptr) return;
  std::vector<KRVCTroopRef> troops;
  for (int d = 0; d < kHexDirections; ++d) {
    KRVCPoint n;
    world.getNeighbourHex(n, self->m_col, self->m_row, d);
    if (n.x < 0) continue;
    troops.clear();
    world.listHexTroops(n.x, n.y, troops);
    for (const KRVCTroopRef& ref : troops) {
      if (ref.country == m_noCountry) {
        markTroop(world, ref.list, ref.index, OwnTroop, OwnBits);
      } else if (world.isFriendlyCountry(m_noCountry, ref.country)) {
        markTroop(world, ref.list, ref.index, AlliedTroop, AlliedBits);
      } else {
        markTroop(world, ref.list, ref.index, EnemyTroop, EnemyBits);
      }
    }
  }
}

void KRVCOptimizeProc::markTroop(const KRVCGame& world, int list, int index, std::uint8_t classFlag,
                                 std::uint16_t occupantBits) {
  const KRVCTroop* t = world.findTroop(list, index);
  if (t == nullptr || t->getAliveState() != 1) return;
  if (t->hasFlag(KRVCTroop::Carried) || t->hasFlag(KRVCTroop::Stored)) return;
  if (list == m_noList && index == m_noTroop) return;
  if (!contains(t->m_col, t->m_row)) return;
  const KRVCTroopRef ref{static_cast<std::int16_t>(list), static_cast<std::int16_t>(index),
                         static_cast<std::int16_t>(KRVCGame::countryOfList(list))};
  const bool enemy = classFlag == EnemyTroop;
  if (enemy && !world.isTroopVisibleTo(m_noCountry, ref)) return;
  if (m_bFriendlyLockedOnly == 1 && !t->isCommandLocked()) return;
  if (m_bMarkAdjacentTroops == 0 && m_bTargetTroopBlocks == 0 && t->m_col == m_nTargetCol && t->m_row == m_nTargetRow) return;

  const bool stacking = world.isRuleOn(KRVCGame::kRuleStacking);
  const int layer = stacking ? world.getTables().getDomain(t->m_weapon) : 0;
  const int hex = indexOf(t->m_col, t->m_row);
  m_pHexFlags[hex] |= classFlag;
  m_pOccupants[hex] = static_cast<std::uint16_t>(m_pOccupants[hex] | (occupantBits << layer));

  if (!enemy || list >= KRVCGame::kCountries) return;
  // Where the zone does not count (no zone rule, or no weapon against the searcher) the neighbours
  // are still next to an enemy: the building defence scan reads that.
  const bool zocCounts = world.isRuleOn(KRVCGame::kRuleZoc) &&
                         (!world.isRuleOn(KRVCGame::kRuleZocNeedsWeapon) || t->canAttackKind(m_noTargetKind));
  for (int d = 0; d < kHexDirections; ++d) {
    KRVCPoint n;
    world.getNeighbourHex(n, t->m_col, t->m_row, d);
    if (n.x >= 0) m_pHexFlags[indexOf(n.x, n.y)] |= zocCounts ? EnemyZoc : NextToEnemy;
  }
  // With stacking a searcher may share the enemy's hex on another layer, and leaving it costs double too.
  if (zocCounts && stacking) m_pHexFlags[hex] |= EnemyZoc;
}

bool KRVCOptimizeProc::canBoardAt(const KRVCGame& world, int col, int row) const {
  const KRVCWorldTables& tables = world.getTables();
  if (m_noBoardWeapon < 0 || m_noBoardWeapon >= tables.getWeaponCount()) return false;
  return tables.canTransportLoadAt(m_noBoardWeapon, col, row, m_noCountry);
}

bool KRVCOptimizeProc::flood(const KRVCGame& world, Kind kind) {
  const int start = indexOf(m_nStartCol, m_nStartRow);
  m_pCost[start] = 0;
  m_pMinutes[start] = 0;
  m_pSteps[start] = 0;
  if (m_noTroop >= 0) {
    const KRVCTroop* t = world.findTroop(m_noList, m_noTroop);
    if (t == nullptr || t->getMoveRange() == 0) return false;
  }

  // Minutes per step are the hex's cost over the pack's (high-speed) movement points, at least 1.
  const KRVCWorldTables& tables = world.getTables();
  int points = 0;
  const bool countsMinutes = m_noWeapon >= 0 && m_noWeapon < tables.getWeaponCount();
  if (countsMinutes) {
    points = m_bHighSpeed == 1 ? tables.getPackFastMovePoints(m_noWeapon, m_noPack) : tables.getPackMovePoints(m_noWeapon, m_noPack);
  }
  const bool stacking = world.isRuleOn(KRVCGame::kRuleStacking);
  const int ownLayerBits = (EnemyBits | OwnBits | AlliedBits) << m_noDomain;
  const int targetHex = contains(m_nTargetCol, m_nTargetRow) ? indexOf(m_nTargetCol, m_nTargetRow) : -1;
  const KRVCMapSize size{m_nWidth, m_nHeight};
  const bool partnerFits = m_pPartner != nullptr && m_pPartner->m_nWidth == m_nWidth && m_pPartner->m_nHeight == m_nHeight &&
                           m_pPartner->hasMaps();
  int bestMeeting = kNoMeeting;

  m_queue.clear();
  m_queue.push_back(start);
  for (std::size_t head = 0; head < m_queue.size(); ++head) {
    const int here = m_queue[head];
    const int c = here % m_nWidth;
    const int r = here / m_nWidth;
    const int e = m_pCost[here];
    const int m = m_pMinutes[here];
    const int s = m_pSteps[here];

    if (kind != RangeKind && partnerFits) {
      const int p = m_pPartner->m_pCost[here];
      if (kind == FirstMeetingKind) {
        if (p >= 0 && canBoardAt(world, c, r)) return true;
      } else {
        if (p >= 0 && e + p < bestMeeting && canBoardAt(world, c, r)) {
          bestMeeting = e + p;
          m_nResultCol = c;
          m_nResultRow = r;
        }
        // Any way on from here costs at least as much as the best meeting already found.
        if (e >= bestMeeting) continue;
      }
    }

    const bool inZoc = (m_pHexFlags[here] & EnemyZoc) != 0;
    for (int direction : kFloodOrder) {
      const KRVCPoint next = stepHex(c, r, direction);
      if (!isOnMap(next.x, next.y, size)) continue;
      const int there = indexOf(next.x, next.y);
      if (m_pHexFlags[there] & (EnemyTroop | OwnTroop | AlliedTroop)) {
        // Without stacking any marked troop fills the hex; with it only one on the searcher's layer.
        if (!stacking || (m_pOccupants[there] & ownLayerBits) != 0) continue;
      }
      const int f = m_pTerrainCost[there];
      if (f == 0) continue;
      if (s + 1 > m_nWorkStepLimit) continue;
      const int n = e + (inZoc ? 2 * f : f);
      if (m_pCost[there] != kUnreachedCost && n >= m_pCost[there]) continue;

      m_pCost[there] = n;
      m_pSteps[there] = static_cast<std::uint16_t>(s + 1);
      const int t = points > 0 ? std::max(1, f / points) : 0;
      m_pMinutes[there] = static_cast<std::uint8_t>(std::min(m + t, kMaxMinutes));
      if (s + 1 >= m_nWorkStepLimit) continue;
      // Once the target is queued, longer ways are of no more use.
      if (there == targetHex) m_nWorkStepLimit = s + 1;
      m_queue.push_back(there);
    }
  }
  return false;
}

std::int32_t KRVCOptimizeProc::getCost(int col, int row) const {
  return hasMaps() && contains(col, row) ? m_pCost[indexOf(col, row)] : kUnreachedCost;
}

std::uint8_t KRVCOptimizeProc::getTravelMinutes(int col, int row) const {
  return hasMaps() && contains(col, row) ? m_pMinutes[indexOf(col, row)] : kUnreachedMinutes;
}

std::uint16_t KRVCOptimizeProc::getSteps(int col, int row) const {
  return hasMaps() && contains(col, row) ? m_pSteps[indexOf(col, row)] : kUnreachedSteps;
}

std::uint8_t KRVCOptimizeProc::getHexFlags(int col, int row) const {
  return hasMaps() && contains(col, row) ? m_pHexFlags[indexOf(col, row)] : 0;
}

std::uint16_t KRVCOptimizeProc::getOccupants(int col, int row) const {
  return hasMaps() && contains(col, row) ? m_pOccupants[indexOf(col, row)] : 0;
}

bool KRVCOptimizeProc::isNextToEnemy(int col, int row) const {
  return (getHexFlags(col, row) & (EnemyZoc | NextToEnemy)) != 0;
}

void KRVCOptimizeProc::copyCosts(std::int32_t* destination) const {
  if (hasMaps()) std::copy(m_pCost.begin(), m_pCost.end(), destination);
}
