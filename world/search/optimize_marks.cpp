// The move-range marks that the order entry shows for the troop whose order is being entered.
#include "world/model/game.h"
#include "world/search/optimize_proc.h"

namespace {

constexpr int kReachMarks = 0x0003;
constexpr int kLateHighSpeedMark = 0x0400;
constexpr int kLateNormalMark = 0x2000;

}  // namespace

// The bits are cleared over the whole map before the check for a search, so old marks go even when
// none has run.
void KRVCOptimizeProc::markStepRange(int low, int high, int bits) const {
  KRVCGame& world = *getGame();
  world.clearHexMarkAll(bits);
  if (!hasMaps()) return;
  for (int row = 0; row < m_nHeight; ++row) {
    for (int col = 0; col < m_nWidth; ++col) {
      // An unreached hex holds 0xFFFF steps, so a high below 65535 leaves it out.
      const int steps = m_hexes[indexOf(col, row)].steps;
      if (steps >= low && steps <= high) world.setHexMark(col, row, bits);
    }
  }
}

void KRVCOptimizeProc::markRemainingMoves(int minutes) const {
  KRVCGame& world = *getGame();
  // Both late marks go, since the previous call may have used the other speed.
  world.clearHexMarkAll(kLateHighSpeedMark | kLateNormalMark);
  if (!hasMaps()) return;
  const int mark = m_bHighSpeed == 1 ? kLateHighSpeedMark : kLateNormalMark;
  for (int row = 0; row < m_nHeight; ++row) {
    for (int col = 0; col < m_nWidth; ++col) {
      const int hex = indexOf(col, row);
      // The cost must be tested too: an unreached hex holds 0xFF minutes and would pass as a late
      // one.
      if (m_hexes[hex].cost == kUnreachedCost || m_hexes[hex].minutes < minutes) continue;
      world.clearHexMark(col, row, kReachMarks);
      world.setHexMark(col, row, mark);
    }
  }
}

void KRVCOptimizeProc::clearBlockedTargetMarks() const {
  KRVCGame& world = *getGame();
  if (!hasMaps()) return;
  // A flood that stayed in its window has marked no troops beyond it, and the loop below reads
  // occupants over the whole map.
  completeMarks();
  // With stacking, occupant bits were written shifted by each troop's domain; shifting back by the
  // searcher's own brings its layer under the masks.
  const int layer = world.isRuleOn(KRVCGame::kRuleStacking) ? m_noDomain : 0;
  auto available = [&](int col, int row, std::initializer_list<int> codes) {
    for (int code : codes) {
      if (world.isCommandAvailable(m_noList, m_noTroop, col, row, code)) return true;
    }
    return false;
  };
  for (int row = 0; row < m_nHeight; ++row) {
    for (int col = 0; col < m_nWidth; ++col) {
      if (col == m_nStartCol && row == m_nStartRow) continue;
      const int occupants = m_pOccupants[indexOf(col, row)] >> layer;
      bool keep;
      if (occupants & OwnBits) {
        keep = available(col, row, {KRVCActionBoard, KRVCActionMerge, KRVCActionSupply, KRVCActionStore});
      } else if (occupants & AlliedBits) {
        keep = available(col, row, {KRVCActionBoard, KRVCActionAttack, KRVCActionStore});
      } else if (occupants & EnemyBits) {
        keep = available(col, row, {KRVCActionAttack});
      } else {
        // An enemy the searcher's country cannot see left no occupant bits, so its hex counts as
        // empty here and keeps its marks.
        continue;
      }
      if (!keep) world.clearHexMark(col, row, kReachMarks);
    }
  }
}
