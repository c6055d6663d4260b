#include "world/search/optimize_proc.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "world/model/game.h"
#include "world/search/flood_count.h"
#include "world/search/search_rules.h"
#include "world/search/stale_cache_report.h"
#include "world/search/troop_mark_facts.h"

// The search's widest loops are built twice, for plain x86-64 and for AVX2, and the program takes
// the one the machine runs when it loads. Both take the same integer steps in the same order; the
// AVX2 build's three-operand instructions spare the register copies the plain one needs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KRV_WITH_AVX2_CLONE __attribute__((target_clones("avx2", "default")))
#define KRV_HAS_AVX2_CLONE 1
#else
#define KRV_WITH_AVX2_CLONE
#define KRV_HAS_AVX2_CLONE 0
#endif

namespace {

constexpr int kNoMeeting = 100000;

// Hides a value from the optimiser, so that a select built from it stays a select instead of
// becoming a branch that guesses badly.
inline void keepUnguessed(std::uint64_t& value) {
#if defined(__GNUC__)
  __asm__("" : "+r"(value));
#else
  (void)value;
#endif
}

// Calls visit(row, firstCol, lastCol) for every run of hexes of box not in done, row by row and
// left to right.
template <class Box, class Visit>
void forEachNewRun(const Box& box, const Box& done, Visit visit) {
  for (int row = box.row0; row <= box.row1; ++row) {
    const bool rowDone = row >= done.row0 && row <= done.row1 && done.col0 <= done.col1;
    if (!rowDone || done.col1 < box.col0 || done.col0 > box.col1) {
      visit(row, box.col0, box.col1);
      continue;
    }
    if (done.col0 > box.col0) visit(row, box.col0, done.col0 - 1);
    if (done.col1 < box.col1) visit(row, done.col1 + 1, box.col1);
  }
}

#ifndef NDEBUG
// The debug build's check of a troop's kept facts against its record.
void checkKeptFacts(const KRVCTroopMarkFacts& facts, int list, int index) {
  if (const char* fact = facts.staleFact()) {
    reportStaleCache("troop positions: the facts of troop %d/%d are stale (a write went unseen): %s (kept %08x, now %08x)\n",
                     list, index, fact, facts.word(), facts.freshWord());
  }
}
#endif

// Calls visit(first, last, whole, tile) for the entries of each of the copy's tiles
// (KRVCTroopPositions::tile) that box overlaps and done does not cover; whole says that every hex
// of the tile lies in box and none in done, so that its troops need no test one by one; tile is
// the tile's number (row x tiles per side + column).
template <class Box, class Visit>
void forEachTileInBox(const KRVCTroopPositions& positions, const Box& box, const Box& done, Visit visit) {
  using Tiles = KRVCTroopPositions;
  if (box.col1 < box.col0 || box.row1 < box.row0) return;
  const auto covers = [](const Box& outer, const Box& inner) {
    return outer.col0 <= inner.col0 && inner.col1 <= outer.col1 && outer.row0 <= inner.row0 && inner.row1 <= outer.row1;
  };
  const auto meets = [](const Box& a, const Box& b) {
    return a.col0 <= b.col1 && b.col0 <= a.col1 && a.row0 <= b.row1 && b.row0 <= a.row1;
  };
  for (int tileRow = box.row0 >> Tiles::kTileShift; tileRow <= box.row1 >> Tiles::kTileShift; ++tileRow) {
    for (int tileCol = box.col0 >> Tiles::kTileShift; tileCol <= box.col1 >> Tiles::kTileShift; ++tileCol) {
      const int col0 = tileCol << Tiles::kTileShift;
      const int row0 = tileRow << Tiles::kTileShift;
      const Box hexes{col0, row0, col0 + Tiles::kTileSize - 1, row0 + Tiles::kTileSize - 1};
      // An empty done box (its last column before its first) covers and meets nothing.
      if (covers(done, hexes)) continue;
      const std::vector<std::uint64_t>& entries = positions.tile(tileCol, tileRow);
      if (entries.empty()) continue;
      visit(entries.data(), entries.data() + entries.size(), covers(box, hexes) && !meets(done, hexes),
            tileRow * Tiles::kTilesPerSide + tileCol);
    }
  }
}

}  // namespace

KRVCOptimizeProc::KRVCOptimizeProc(int list, int troop) {
  reset();
  setTroop(list, troop);
}

void KRVCOptimizeProc::setTroop(int list, int troop) {
  resetSettings();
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
  m_hexes.clear();
  m_pHexFlags.clear();
  m_pOccupants.clear();
  m_pChanged.clear();
  m_bChangedWritten = false;
  m_pSeen.clear();
  m_places.reset();
  m_written = m_exact = m_troopBox = m_inner = m_stateWritten = HexBox{};
  m_nWindowRadius = 0;
  m_bMarksPending = false;
  resetSettings();
}

void KRVCOptimizeProc::resetSettings() {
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
  m_bTargetRouteOnly = 0;
  m_wantedHexes.clear();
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

std::shared_ptr<const KRVCOptimizeProc::PlaceTable> KRVCOptimizeProc::placesFor(int width, int height) {
  // The last size asked for is kept: a game has one map, and searches run on several threads.
  static std::mutex lock;
  static std::shared_ptr<const PlaceTable> last;
  static int lastWidth = -1, lastHeight = -1;
  std::lock_guard<std::mutex> guard(lock);
  if (last == nullptr || width != lastWidth || height != lastHeight) {
    const int stride = width + 2;
    auto places = std::make_shared<PlaceTable>(static_cast<std::size_t>(stride) * (height + 2));
    for (int row = 0; row < height + 2; ++row) {
      const auto rowPart = static_cast<std::uint32_t>(row) << 16;
      for (int k = 0; k < stride; ++k) (*places)[static_cast<std::size_t>(row) * stride + k] = rowPart | static_cast<std::uint32_t>(k);
    }
    last = std::move(places);
    lastWidth = width;
    lastHeight = height;
  }
  return last;
}

bool KRVCOptimizeProc::run(Kind kind) {
  const auto began = std::chrono::steady_clock::now();
  const KRVCGame& world = *getGame();
  const KRVCMapSize size = world.getMapSize();
  const std::size_t hexes = static_cast<std::size_t>(size.width + 2) * (size.height + 2);
  if (size.width != m_nWidth || size.height != m_nHeight || m_hexes.size() != hexes) {
    m_nWidth = size.width;
    m_nHeight = size.height;
    m_hexes.assign(hexes, HexState{});
    m_pHexFlags.assign(hexes, 0);
    m_pOccupants.assign(hexes, 0);
    m_pChanged.assign(hexes, 0);
    m_bChangedWritten = false;
    m_pSeen.assign(hexes, 0);
    m_places = placesFor(m_nWidth, m_nHeight);
    for (int row = -1; row <= m_nHeight; ++row) {
      // The border around the map.
      m_hexes[indexOf(-1, row)].cost = 0;
      m_hexes[indexOf(m_nWidth, row)].cost = 0;
    }
    for (int col = 0; col < m_nWidth; ++col) {
      m_hexes[indexOf(col, -1)].cost = 0;
      m_hexes[indexOf(col, m_nHeight)].cost = 0;
    }
  } else {
    resetMaps(m_written, m_stateWritten);
  }
  m_bMarksPending = false;
  m_written = m_exact = m_troopBox = m_inner = m_stateWritten = HexBox{};
  m_nSettledCost = kAllSettled;
  m_nSpread = 0;
  m_bSpreadEveryWay = false;
  m_bMinutesFromCosts = false;
  if (!contains(m_nStartCol, m_nStartRow)) return false;

  m_pHexFlags[indexOf(m_nStartCol, m_nStartRow)] |= StartHex;
  m_bLandCostsFresh = false;
  // No way leaves the start by more hexes than the step limit, and a search for a target rarely
  // goes much beyond it: the window around the start begins there and widens when the flood
  // reaches its edge.
  int radius = std::clamp(m_nStepLimit, 0, std::max(m_nWidth, m_nHeight));
  if (contains(m_nTargetCol, m_nTargetRow)) {
    const int toTarget = getHexDistance(KRVCPoint(m_nStartCol, m_nStartRow), KRVCPoint(m_nTargetCol, m_nTargetRow));
    radius = std::min(radius, toTarget + 4);
  }
  m_nWorkStepLimit = m_nStepLimit;
  bool met = false;
  if (m_bTargetRouteOnly == 1 && kind == RangeKind && (!mayReachTarget(world) || isTargetFilled(world))) {
    // The route is wanted alone and there is none: only the start is reached.
    HexState& start = m_hexes[indexOf(m_nStartCol, m_nStartRow)];
    start.cost = 0;
    start.minutes = 0;
    start.steps = 0;
    m_written = unite(m_written, boxAround(m_nStartCol, m_nStartRow, 0));
    m_stateWritten = unite(m_stateWritten, boxAround(m_nStartCol, m_nStartRow, 0));
  } else {
    openWindow(world, radius);
    met = flood(world, kind);
  }
  countFlood(m_nSpread, static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                        std::chrono::steady_clock::now() - began)
                                                        .count()));
  // Closed hexes held cost 0 while the flood ran; they were never reached. The start, closed or
  // not, keeps its cost.
  const int start = indexOf(m_nStartCol, m_nStartRow);
  const std::int32_t startCost = m_hexes[start].cost;
  unreachClosedHexes(m_stateWritten, m_bMinutesFromCosts);
  m_hexes[start].cost = startCost;
  if (m_bMinutesFromCosts) m_hexes[start].minutes = 0;
  return met;
}

KRV_WITH_AVX2_CLONE
void KRVCOptimizeProc::unreachClosedHexes(const HexBox& box, bool reachedTakeNoMinutes) {
  // Only what the run wrote can be closed, and every hex of it holding cost 0 is: an open hex costs
  // at least 1 to enter, so every way onto it costs more than 0. Looking at every hex of the box
  // costs less than listing the closed ones as the terrain is placed, which took a branch that
  // guessed badly for each of them.
  using Quad = std::uint64_t __attribute__((vector_size(32)));
  constexpr std::uint64_t kCostBits = 0xFFFFFFFFu;
  // A reached hex of a flood that counted no minutes takes 0 minutes; an unreached one holds the
  // unreached minutes already (no way wrote it). Each kind of run has its own loop, so that the route
  // floods carry none of the minutes' work.
  auto unreachRows = [&](auto takeNoMinutes) {
    constexpr bool kTakeNoMinutes = decltype(takeNoMinutes)::value;
    // Four hexes at a time (one register where the machine has AVX2). Doing it twice to a hex
    // changes nothing, so a row's last four are taken ending with the row.
    auto unreachFour = [](HexState* hexes) {
      Quad words;
      std::memcpy(&words, hexes, sizeof words);
      words |= reinterpret_cast<Quad>((words & kCostBits) == 0) & kCostBits;
      if constexpr (kTakeNoMinutes) words &= ~(reinterpret_cast<Quad>((words & kCostBits) != kCostBits) & kMinutesBits);
      std::memcpy(static_cast<void*>(hexes), &words, sizeof words);
    };
    for (int row = box.row0; row <= box.row1; ++row) {
      HexState* const hexes = m_hexes.data() + indexOf(box.col0, row);
      const int count = box.col1 - box.col0 + 1;
      if (count < 4) {
        for (int k = 0; k < count; ++k) {
          if (hexes[k].cost == 0) hexes[k].cost = kUnreachedCost;
          if (kTakeNoMinutes && hexes[k].cost != kUnreachedCost) hexes[k].minutes = 0;
        }
        continue;
      }
      int k = 0;
      for (; k + 4 <= count; k += 4) unreachFour(hexes + k);
      if (k < count) unreachFour(hexes + count - 4);
    }
  };
  if (reachedTakeNoMinutes) {
    unreachRows(std::true_type{});
  } else {
    unreachRows(std::false_type{});
  }
}

void KRVCOptimizeProc::openWindow(const KRVCGame& world, int radius) {
  const HexBox exact = boxAround(m_nStartCol, m_nStartRow, radius);
  const HexBox troops = boxAround(m_nStartCol, m_nStartRow, radius + 1);
  const HexBox written = boxAround(m_nStartCol, m_nStartRow, radius + 2);
  // The troops first: the terrain closes the hexes their marks say they fill.
  if (m_bMarkAllTroops == 1 || m_bFriendlyLockedOnly == 1) {
    markAllTroops(world, troops, m_troopBox);
    m_bMarksPending = !(troops == wholeMap());
  } else if (m_bMarkAdjacentTroops == 1 && m_troopBox.col1 < 0) {
    markAdjacentTroops(world);
  }
  m_troopBox = troops;
  buildTerrainCosts(world, exact, m_exact);
  // The edge of the window moves out: the hexes of the old edge now have all their neighbours inside.
  markWindowEdge(m_exact, m_inner, false);
  m_exact = exact;
  m_written = unite(m_written, written);
  m_nWindowRadius = radius;
  // Hexes on the window's edge have neighbours outside it, unless the map ends there.
  m_inner = {exact.col0 > 0 ? exact.col0 + 1 : 0, exact.row0 > 0 ? exact.row0 + 1 : 0,
             exact.col1 < m_nWidth - 1 ? exact.col1 - 1 : exact.col1, exact.row1 < m_nHeight - 1 ? exact.row1 - 1 : exact.row1};
  markWindowEdge(m_exact, m_inner, true);
}

void KRVCOptimizeProc::markWindowEdge(const HexBox& exact, const HexBox& inner, bool on) {
  // Only the edge of the window in use holds the bit: a run's reset clears the last run's window
  // with its marks, and each widening clears the edge it leaves behind.
  if (exact.col1 < exact.col0 || exact.row1 < exact.row0) return;
  const std::uint8_t set = on ? kWindowEdge : 0;
  const auto keep = static_cast<std::uint8_t>(~kWindowEdge);
  std::uint8_t* const flags = m_pHexFlags.data();
  auto markRow = [&](int row, int firstCol, int lastCol) {
    std::uint8_t* const at = flags + indexOf(firstCol, row);
    for (int k = 0; k <= lastCol - firstCol; ++k) at[k] = static_cast<std::uint8_t>((at[k] & keep) | set);
  };
  if (inner.col1 < inner.col0 || inner.row1 < inner.row0) {
    for (int row = exact.row0; row <= exact.row1; ++row) markRow(row, exact.col0, exact.col1);
    return;
  }
  // The rows above and below the inner box whole, and its sides between them: the inner box lies
  // inside exact.
  for (int row = exact.row0; row < inner.row0; ++row) markRow(row, exact.col0, exact.col1);
  for (int row = inner.row1 + 1; row <= exact.row1; ++row) markRow(row, exact.col0, exact.col1);
  const int stride = this->stride();
  auto markColumn = [&](int col) {
    std::uint8_t* at = flags + indexOf(col, inner.row0);
    for (int row = inner.row0; row <= inner.row1; ++row, at += stride) *at = static_cast<std::uint8_t>((*at & keep) | set);
  };
  for (int col = exact.col0; col < inner.col0; ++col) markColumn(col);
  for (int col = inner.col1 + 1; col <= exact.col1; ++col) markColumn(col);
}

KRVCOptimizeProc::HexBox KRVCOptimizeProc::boxAround(int col, int row, int radius) const {
  // A step changes the column by one at most, so the hexes within radius steps lie in this box.
  const int r = std::min(radius, std::max(m_nWidth, m_nHeight));
  return {std::max(col - r, 0), std::max(row - r, 0), std::min(col + r, m_nWidth - 1), std::min(row + r, m_nHeight - 1)};
}

KRV_WITH_AVX2_CLONE
void KRVCOptimizeProc::resetMaps(const HexBox& marks, const HexBox& states) {
  // A hex's state is written as one word.
  constexpr std::uint64_t kUnreachedState = std::bit_cast<std::uint64_t>(HexState{});
  for (int row = states.row0; row <= states.row1; ++row) {
    const std::size_t first = static_cast<std::size_t>(indexOf(states.col0, row));
    const std::size_t count = static_cast<std::size_t>(states.col1 - states.col0 + 1);
    HexState* const hexes = m_hexes.data() + first;
    for (std::size_t k = 0; k < count; ++k) std::memcpy(static_cast<void*>(hexes + k), &kUnreachedState, sizeof kUnreachedState);
    if (m_bChangedWritten) std::fill_n(m_pChanged.begin() + first, count, 0);
  }
  m_bChangedWritten = false;
  for (int row = marks.row0; row <= marks.row1; ++row) {
    const std::size_t first = static_cast<std::size_t>(indexOf(marks.col0, row));
    const std::size_t count = static_cast<std::size_t>(marks.col1 - marks.col0 + 1);
    std::fill_n(m_pHexFlags.begin() + first, count, 0);
    std::fill_n(m_pOccupants.begin() + first, count, 0);
  }
}

void KRVCOptimizeProc::buildTerrainCosts(const KRVCGame& world, const HexBox& box, const HexBox& done) {
  const bool avoidInterception = m_bAvoidInterception == 1 && m_noList < KRVCGame::kCountries;
  // A troop pass keeps the watched hexes of each side and layer for all its searches.
  const KRVCTroopPositions& positions = world.getTroopPositions();
  const std::uint8_t* watched = avoidInterception && positions.isKeptHere() ? positions.watchedHexes(world, m_noCountry, m_noDomain) : nullptr;
  auto isWatched = [&](int col, int row) {
    if (watched == nullptr) return world.isHexWatched(m_noCountry, col, row, m_noDomain);
    const bool kept = watched[col + row * m_nWidth] != 0;
#ifndef NDEBUG
    if (kept != world.isHexWatched(m_noCountry, col, row, m_noDomain)) {
      reportStaleCache("troop positions: the watched hexes are stale (the interception map changed in a pass)\n");
    }
#endif
    return kept;
  };
  // A hex a troop fills is closed as one the searcher cannot enter.
  const MarkRules rules = markRulesOf(world);
  auto place = [&](int index, int cost) {
    if (cost == 0 || isFilled(rules, index)) {
      closeHex(index);
    } else {
      m_hexes[index].terrain = static_cast<std::uint8_t>(cost);
    }
  };
  // A troop pass keeps each map row's costs per move type for all its searches.
  const KRVCTerrainCostRows& rows = world.getTerrainCostRows();
  if (rows.isKeptHere() && m_noMoveType >= 0 && m_noMoveType < KRVCTerrainCostRows::kMoveTypes) {
    const bool watchedKept = !avoidInterception || watched != nullptr;
    const std::uint8_t* const mapCosts = rows.costsOfRows(world, m_noMoveType, box.row0, box.row1);
    forEachNewRun(box, done, [&](int row, int firstCol, int lastCol) __attribute__((always_inline)) {
      const std::uint8_t* costs = mapCosts + static_cast<std::size_t>(row) * m_nWidth;
      const int firstIndex = indexOf(firstCol, row);
#ifndef NDEBUG
      for (int col = firstCol; col <= lastCol; ++col) {
        if (costs[col] != std::clamp(world.getMoveCost(col, row, m_noMoveType), 0, 255)) {
          reportStaleCache("terrain cost rows: the costs of hex %d,%d are stale (a write missed noteTerrainChanged)\n", col,
                           row);
        }
      }
#endif
      if (watchedKept) {
        const std::uint8_t* watchedRow = avoidInterception ? watched + row * m_nWidth : nullptr;
        copyTerrainRow(costs + firstCol, watchedRow != nullptr ? watchedRow + firstCol : nullptr, firstIndex, lastCol - firstCol + 1, rules);
#ifndef NDEBUG
        for (int col = firstCol; watchedRow != nullptr && col <= lastCol; ++col) isWatched(col, row);
#endif
      } else {
        for (int col = firstCol; col <= lastCol; ++col) place(firstIndex + col - firstCol, isWatched(col, row) ? 0 : costs[col]);
      }
    });
  } else {
    if (!m_bLandCostsFresh) {
      m_landCosts.forget();
      m_bLandCostsFresh = true;
    }
    // The row's costs are gathered first and placed as the kept rows are (copyTerrainRow).
    m_rowCosts.resize(static_cast<std::size_t>(m_nWidth));
    forEachNewRun(box, done, [&](int row, int firstCol, int lastCol) {
      const KRVCMapCell* cells = &world.getCell(firstCol, row);
      std::uint8_t* const costs = m_rowCosts.data();
      for (int col = firstCol; col <= lastCol; ++col) {
        const int cost = m_landCosts.costOf(world, cells[col - firstCol], col, row, m_noMoveType);
        costs[col - firstCol] = static_cast<std::uint8_t>(avoidInterception && isWatched(col, row) ? 0 : cost);
      }
      copyTerrainRow(costs, nullptr, indexOf(firstCol, row), lastCol - firstCol + 1, rules);
    });
  }
  if (m_noTroop >= 0) closeBridges(world, box, done);
  m_stateWritten = unite(m_stateWritten, box);
}

KRV_WITH_AVX2_CLONE
void KRVCOptimizeProc::copyTerrainRow(const std::uint8_t* costs, const std::uint8_t* watched, int firstIndex, int count,
                                      const MarkRules& rules) {
  // As placing each hex's cost and closing those of cost 0 one by one, without branches: which hexes
  // are closed (water, a watched stretch, a troop filling it) is too irregular to be guessed well. A
  // hex the window takes in holds the unreached state (the run's reset left it so, and nothing is
  // written outside the window but the target, whose terrain is placed the same way before any troop
  // is marked), so each is written whole.
  constexpr std::uint64_t kUnreachedState = std::bit_cast<std::uint64_t>(HexState{});
  constexpr std::uint64_t kCostBits = 0xFFFFFFFFu;
  // The words below are built from these bytes: an open hex is the unreached state with its terrain.
  static_assert(kUnreachedState == 0x00FFFFFFFFFFFFFFu && kTerrainShift == 56);
  HexState* const hexes = m_hexes.data() + firstIndex;
  // A hex's word: its cost, 0 where watched or (unless told not to) filled.
  auto wordOf = [&](int k, bool fills = true) {
    const std::uint8_t openMask = (watched != nullptr && watched[k] != 0) || (fills && isFilled(rules, firstIndex + k)) ? 0 : 0xFF;
    const auto cost = static_cast<std::uint64_t>(costs[k] & openMask);
    const std::uint64_t open = 0 - static_cast<std::uint64_t>(cost != 0);
    // A closed hex holds cost 0.
    return (kUnreachedState & (open | ~kCostBits)) | cost << kTerrainShift;
  };
  auto checkUnwritten = [&]([[maybe_unused]] int k) {
#ifndef NDEBUG
    std::uint64_t was;
    std::memcpy(&was, &hexes[k], sizeof was);
    if (was != kUnreachedState && was != wordOf(k) && was != wordOf(k, false)) reportStaleCache("movement search: a hex outside the window was written before its terrain\n");
#endif
  };
  // Sixteen hexes at a time: a hex's word is, from its lowest byte, four bytes of 0xFF when it is
  // open (its cost unreached, else 0), three of 0xFF (steps and minutes unreached) and its terrain.
  const __m128i zero = _mm_setzero_si128();
  const __m128i ones = _mm_set1_epi8(static_cast<char>(0xFF));
  const std::uint8_t* const flags = m_pHexFlags.data() + firstIndex;
  const std::uint16_t* const occupants = m_pOccupants.data() + firstIndex;
  const __m128i troopFlags = _mm_set1_epi8(static_cast<char>(EnemyTroop | OwnTroop | AlliedTroop));
  const __m128i layerBits = _mm_set1_epi16(static_cast<short>(ownLayerBits()));
  // The block of width (16 or 8) hexes from at. A block of 8 reads 8 bytes of each byte map, and its
  // upper 8 lanes stay out of what it writes.
  auto copyBlock = [&](auto width, int at) {
    constexpr int kWidth = decltype(width)::value;
    static_assert(kWidth == 16 || kWidth == 8);
    auto loadBytes = [](const std::uint8_t* from) {
      return kWidth == 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(from))
                          : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
    };
    __m128i terrain = loadBytes(costs + at);
    if (watched != nullptr) {
      // A watched hex costs 0.
      terrain = _mm_and_si128(terrain, _mm_cmpeq_epi8(loadBytes(watched + at), zero));
    }
    // So does a filled one (isFilled).
    if (!rules.stacking) {
      const __m128i marks = _mm_and_si128(loadBytes(flags + at), troopFlags);
      terrain = _mm_and_si128(terrain, _mm_cmpeq_epi8(marks, zero));
    } else {
      const __m128i low = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(occupants + at)), layerBits);
      const __m128i high =
          kWidth == 16 ? _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(occupants + at + 8)), layerBits) : zero;
      terrain = _mm_and_si128(terrain, _mm_packs_epi16(_mm_cmpeq_epi16(low, zero), _mm_cmpeq_epi16(high, zero)));
    }
    const __m128i closedBytes = _mm_cmpeq_epi8(terrain, zero);
    const __m128i open = _mm_xor_si128(closedBytes, ones);
    for (int j = 0; j < kWidth; ++j) checkUnwritten(at + j);
    auto* const out = reinterpret_cast<__m128i*>(hexes + at);
    // Bytes 0-1 and 6-7 of each hex's word, for hexes 0-7 and 8-15.
    const __m128i openPairs[2] = {_mm_unpacklo_epi8(open, open), _mm_unpackhi_epi8(open, open)};
    const __m128i terrainPairs[2] = {_mm_unpacklo_epi8(ones, terrain), _mm_unpackhi_epi8(ones, terrain)};
    for (int half = 0; half < kWidth / 8; ++half) {
      const __m128i lows[2] = {_mm_unpacklo_epi16(openPairs[half], openPairs[half]),
                               _mm_unpackhi_epi16(openPairs[half], openPairs[half])};
      const __m128i highs[2] = {_mm_unpacklo_epi16(ones, terrainPairs[half]), _mm_unpackhi_epi16(ones, terrainPairs[half])};
      for (int quarter = 0; quarter < 2; ++quarter) {
        _mm_storeu_si128(out + half * 4 + quarter * 2, _mm_unpacklo_epi32(lows[quarter], highs[quarter]));
        _mm_storeu_si128(out + half * 4 + quarter * 2 + 1, _mm_unpackhi_epi32(lows[quarter], highs[quarter]));
      }
    }
#ifndef NDEBUG
    for (int j = 0; j < kWidth; ++j) {
      std::uint64_t word;
      std::memcpy(&word, &hexes[at + j], sizeof word);
      if (word != wordOf(at + j)) {
        std::fprintf(stderr, "movement search: the wide terrain copy wrote hex %d wrong\n", firstIndex + at + j);
        std::abort();
      }
    }
#endif
  };
  constexpr std::integral_constant<int, 16> kWide;
  constexpr std::integral_constant<int, 8> kNarrow;
  int k = 0;
  for (; k + 16 <= count; k += 16) copyBlock(kWide, k);
  // The last hexes in a block ending with the row, which writes some hexes again with the same word;
  // a row of 8 to 15 hexes (a widening's sides are 8 wide) in two blocks of 8 the same way.
  if (k < count && count >= 16) {
    copyBlock(kWide, count - 16);
    k = count;
  } else if (k == 0 && count >= 8) {
    copyBlock(kNarrow, 0);
    if (count > 8) copyBlock(kNarrow, count - 8);
    k = count;
  }
  for (; k < count; ++k) {
    checkUnwritten(k);
    const std::uint64_t word = wordOf(k);
    std::memcpy(static_cast<void*>(&hexes[k]), &word, sizeof word);
  }
}

void KRVCOptimizeProc::closeHex(int index) {
  // A closed hex holds cost 0 while the flood runs, so that no way seems to improve it (so does the
  // border around the map); the run makes it unreached at the end.
  HexState& hex = m_hexes[index];
  hex.terrain = 0;
  hex.cost = 0;
}

bool KRVCOptimizeProc::isForeignOwner(const KRVCGame& world, int owner) const {
  if (owner == 0) return false;
  const int country = owner - 1;
  if (country == m_noCountry) return false;
  if (country < 0 || country >= KRVCGame::kCountries) return true;
  return ((world.getCountry(country).m_alliance >> m_noCountry) & 1) == 0;
}

void KRVCOptimizeProc::closeBridges(const KRVCGame& world, const HexBox& box, const HexBox& done) {
  const bool ground = m_noDomain == KRVCDomainGround && getMoveGroup(m_noMoveType) != KRVCMoveGroupInfantry;
  const bool sea = m_noDomain == KRVCDomainSea || m_noDomain == KRVCDomainUnderwater;
  if (!ground && !sea) return;
  const std::vector<KRVCBuilding>& buildings = world.getBuildings();
  auto closeIfBarred = [&](const KRVCBuilding& b) {
    if (!box.contains(b.m_col, b.m_row) || done.contains(b.m_col, b.m_row)) return;
    // A foreign bridge is closed to ships and vehicles alike; a destroyed one only to vehicles.
    const bool closed = isForeignOwner(world, b.m_owner) || (ground && b.m_destroyed == 1);
    if (closed) closeHex(indexOf(b.m_col, b.m_row));
  };
  const KRVCTerrainCostRows& rows = world.getTerrainCostRows();
  if (!rows.isKeptHere()) {
    for (const KRVCBuilding& b : buildings) {
      if (KRVCTerrainCostRows::isBridge(world, b)) closeIfBarred(b);
    }
    return;
  }
  // A troop pass keeps the bridges by row: only those in the box's rows are looked at.
  const std::vector<KRVCTerrainCostRows::Bridge>& bridges = rows.bridges(world);
#ifndef NDEBUG
  if (bridges != KRVCTerrainCostRows::findBridges(world)) {
    reportStaleCache("terrain cost rows: the bridges are stale (a write missed noteTerrainChanged)\n");
  }
#endif
  auto first = std::lower_bound(bridges.begin(), bridges.end(), box.row0,
                                [](const KRVCTerrainCostRows::Bridge& b, int row) { return b.row < row; });
  for (auto at = first; at != bridges.end() && at->row <= box.row1; ++at) closeIfBarred(buildings[at->building]);
}

KRVCOptimizeProc::MarkRules KRVCOptimizeProc::markRulesOf(const KRVCGame& world) {
  return {world.isRuleOn(KRVCGame::kRuleStacking), world.isRuleOn(KRVCGame::kRuleZoc), world.isRuleOn(KRVCGame::kRuleZocNeedsWeapon)};
}

void KRVCOptimizeProc::markTroop(const KRVCGame& world, int list, int index, const KRVCTroop& troop,
                                 std::uint8_t classFlag, std::uint16_t occupantBits) const {
  KRVCTroopMarkFacts facts(world, list, index, troop, 0);
  const MarkRules rules = markRulesOf(world);
  markTroop(rules, facts, list, index, troop.m_col, troop.m_row, classFlag, occupantBits, markWriter(rules));
}

template <bool keptFacts>
inline void KRVCOptimizeProc::markTroop(const MarkRules& rules, KRVCTroopMarkFacts& facts, int list, int index, int col,
                                        int row, std::uint8_t classFlag, std::uint16_t occupantBits,
                                        const MarkWriter& out) const {
  if (!facts.isMarkable()) return;
  if (passesOver(list, index, col, row)) return;
  if (m_bFriendlyLockedOnly == 1 && !facts.isCommandLocked()) return;
  const bool enemy = classFlag == EnemyTroop;
  const int kind = m_noTargetKind;
  if constexpr (keptFacts) {
    // Every fact the quick way of markAllTroops reads is asked, so that the next search of the
    // pass finds the troop's word complete.
    const bool keptKind = kind >= 0 && kind < KRVCTroopMarkFacts::kKinds;
    const bool seen = facts.isVisibleTo(m_noCountry) || !enemy;
    const bool zocCounts = rules.zoc && (!rules.zocNeedsWeapon || ((keptKind || enemy) && facts.canAttackKind(kind)));
    out.write(list, col, row, classFlag, occupantBits, seen, rules.stacking ? facts.domain() : 0, zocCounts);
  } else {
    if (enemy && !facts.isVisibleTo(m_noCountry)) return;
    const bool zocCounts = enemy && rules.zoc && (!rules.zocNeedsWeapon || facts.canAttackKind(kind));
    out.write(list, col, row, classFlag, occupantBits, true, rules.stacking ? facts.domain() : 0, zocCounts);
  }
}

KRVCOptimizeProc::MarkWriter KRVCOptimizeProc::markWriter(const MarkRules& rules) const {
  return {m_pHexFlags.data(), m_pOccupants.data(), m_nWidth, m_nHeight, ownLayerBits(), rules.stacking};
}

[[gnu::always_inline]] inline void KRVCOptimizeProc::MarkWriter::write(int list, int col, int row, std::uint8_t classFlag,
                                                                       std::uint16_t occupantBits, bool seen, int layer,
                                                                       bool zocCounts) const {
  // The maps keep a border around the map (see indexOf).
  const int stride = width + 2;
  const int hex = col + 1 + (row + 1) * stride;
  const auto occupant = static_cast<std::uint16_t>(seen ? occupantBits << layer : 0);
  flags[hex] |= seen ? classFlag : 0;
  occupants[hex] = static_cast<std::uint16_t>(occupants[hex] | occupant);

  // A seen enemy of a first list marks its neighbours: where the zone does not count (no zone rule,
  // or no weapon against the searcher) they are still next to an enemy, which the building defence
  // scan reads. With stacking a searcher may share the enemy's hex on another layer, and leaving it
  // costs double too.
  const bool zoneMarks = seen && classFlag == EnemyTroop && list < KRVCGame::kCountries;
  const std::uint8_t zone = zoneMarks ? (zocCounts ? EnemyZoc : NextToEnemy) : 0;
  if (zone == 0) return;
  flags[hex] |= zocCounts && stacking ? (zone & EnemyZoc) : 0;
  if (col > 0 && row > 0 && col < width - 1 && row < height - 1) {
    // All six neighbours lie on the map.
    const int shift = row & 1;  // odd rows lie half a hex to the right
    flags[hex - 1] |= zone;
    flags[hex + 1] |= zone;
    flags[hex - stride - 1 + shift] |= zone;
    flags[hex - stride + shift] |= zone;
    flags[hex + stride - 1 + shift] |= zone;
    flags[hex + stride + shift] |= zone;
  } else {
    const KRVCMapSize size{width, height};
    for (int d = 0; d < kHexDirections; ++d) {
      KRVCPoint n;
      getNeighbourHex(n, col, row, d, size);
      if (n.x >= 0) flags[n.x + 1 + (n.y + 1) * stride] |= zone;
    }
  }
}

void KRVCOptimizeProc::markAllTroops(const KRVCGame& world, const HexBox& box, const HexBox& done) const {
  // While a troop pass keeps the compact copy of the troops' hexes, only the troops of the copy's
  // tiles near the box are looked at, and their records only where the copy keeps no facts for them.
  const KRVCTroopPositions& positions = world.getTroopPositions();
  const bool useCopy = positions.isKeptHere();
  if (useCopy) positions.checkStamp(KRVCTroopMarkFacts::stampOf(world));
  const MarkRules rules = markRulesOf(world);
#ifndef NDEBUG
  int badList = 0;
  int badIndex = 0;
  if (useCopy && !positions.matchesRecords(world, badList, badIndex)) {
    reportStaleCache("troop positions: the copy of troop %d/%d is stale (a write missed noteTroopPlaced)\n", badList,
                     badIndex);
  }
#endif
  if (useCopy) {
    // The facts kept in the copy stand for the records, which are read only for troops whose facts
    // are not known yet or were touched in this step. Marks only add bits, so the order in which
    // the tiles give the troops does not matter.
    struct ListMarks {
      const KRVCTroop* troops = nullptr;
      int list = 0;
      int count = 0;
      std::uint8_t flag = 0;
      std::uint16_t bits = 0;
    };
    std::array<ListMarks, KRVCTroopPositions::kLists> lists{};
    forEachMarkedList(world, [&](int list, int count, std::uint8_t flag, std::uint16_t bits) {
      const int slot = KRVCTroopPositions::slotOf(list);
      positions.indexList(slot, count);
      lists[slot] = {&world.getTroop(list, 0), list, count, flag, bits};
    });
#ifndef NDEBUG
    if (!positions.tilesMatchCopy()) {
      reportStaleCache("troop positions: the tiles do not hold the copy's troops where it says\n");
    }
#endif
    // A troop whose kept word knows every fact the marks read is marked from the word alone, with
    // what the search's settings say held in locals.
    const int kind = m_noTargetKind;
    const bool keptKind = kind >= 0 && kind < KRVCTroopMarkFacts::kKinds;
    const bool attacksRead = rules.zoc && rules.zocNeedsWeapon;
    const bool quick = m_bFriendlyLockedOnly == 0 && (keptKind || !attacksRead) && m_noCountry >= 0 &&
                       m_noCountry < KRVCGame::kCountries;
    const std::uint32_t needed = KRVCTroopMarkFacts::knownBitsFor(attacksRead && keptKind ? kind : -1);
    const MarkWriter writer = markWriter(rules);
    const int country = m_noCountry;
    const int selfSlot = m_noTroop >= 0 ? KRVCTroopPositions::slotOf(m_noList) : -1;
    const int selfIndex = m_noTroop;
    const bool targetFree = m_bMarkAdjacentTroops == 0 && m_bTargetTroopBlocks == 0 && contains(m_nTargetCol, m_nTargetRow);
    const int targetHex = targetFree ? KRVCTroopPositions::pack(m_nTargetCol, m_nTargetRow) : -1;
    // What the quick way reads besides a troop's entry.
    struct QuickMarks {
      HexBox box;
      HexBox done;
      MarkRules rules;
      bool quick;
      std::uint32_t needed;
      int country;
      int kind;
      int selfSlot;
      int selfIndex;
      int targetHex;
    };
    const QuickMarks quickMarks{box, done, rules, quick, needed, country, kind, selfSlot, selfIndex, targetHex};
    // Whether every troop marked has its facts kept after (none was touched in this step), so that
    // the next search marks them all the quick way.
    auto markEntries = [&](const std::uint64_t* first, const std::uint64_t* last, bool whole, const MarkWriter& writeTo) {
      // Copies in locals, kept in registers: a byte written to the maps could otherwise be taken to
      // change what the captures refer to, which would be read again for every troop.
      const QuickMarks q = quickMarks;
      const MarkWriter out = writeTo;
      const ListMarks* const listMarks = lists.data();
      bool allKept = true;
      for (const std::uint64_t* at = first; at != last; ++at) {
        const std::uint64_t entry = *at;
        const std::uint16_t hex = KRVCTroopPositions::hexOfEntry(entry);
        const int col = hex & 0xFF;
        const int row = hex >> 8;
        if (!whole && (!q.box.contains(col, row) || q.done.contains(col, row))) continue;
        const int slot = KRVCTroopPositions::slotOfEntry(entry);
        const int i = KRVCTroopPositions::indexOfEntry(entry);
        const ListMarks& marks = listMarks[slot];
        if (i >= marks.count) continue;  // a list not marked holds no troops here
        const std::uint32_t word = KRVCTroopPositions::factsOfEntry(entry);
        if (KRVCTroopMarkFacts::isKnownUnmarkable(word)) continue;
        if (q.quick && KRVCTroopMarkFacts::knows(word, q.needed, q.rules.stacking)) {
#ifndef NDEBUG
          checkKeptFacts(KRVCTroopMarkFacts(world, marks.list, i, marks.troops[i], word), marks.list, i);
#endif
          // As passesOver: the searcher itself, a troop off the map, one on a target it may not block.
          if ((slot == q.selfSlot && i == q.selfIndex) || col >= out.width || row >= out.height || hex == q.targetHex) continue;
          const bool seen = marks.flag != EnemyTroop || KRVCTroopMarkFacts::isVisibleIn(word, q.country);
          const bool zocCounts = q.rules.zoc && (!q.rules.zocNeedsWeapon || KRVCTroopMarkFacts::attacksIn(word, q.kind));
          const int layer = q.rules.stacking ? KRVCTroopMarkFacts::domainIn(word) : 0;
          out.write(marks.list, col, row, marks.flag, marks.bits, seen, layer, zocCounts);
        } else {
          KRVCTroopMarkFacts facts(world, marks.list, i, marks.troops[i], word);
#ifndef NDEBUG
          checkKeptFacts(facts, marks.list, i);
#endif
          markTroop<true>(q.rules, facts, marks.list, i, col, row, marks.flag, marks.bits, out);
          positions.keepFacts(slot, i, facts.word());
          const std::uint32_t kept = positions.factsOf(slot, i);
          allKept = allKept && (KRVCTroopMarkFacts::isKnownUnmarkable(kept) || KRVCTroopMarkFacts::knows(kept, q.needed, q.rules.stacking));
        }
      }
      return allKept;
    };
    // A tile holding neither the searcher nor the target is marked from its patch, which holds while
    // neither its entries nor the way of marking have changed. Its patch is worked out where every
    // troop of it is marked the quick way, whose marks its entries alone decide. A patch marks the
    // troops of the tile that lie beyond the box too: marks only add bits, those troops' marks reach
    // no hex of the window (they lie outside the box, which holds the window and one hex more), and
    // beyond the window the marks are completed before they are read; the maps written grow to hold them.
    KRVCTroopMarkPatches::Way way;
    if (quick) {
      way.country = country;
      way.attackKind = attacksRead ? kind : -1;
      way.width = writer.width;
      way.height = writer.height;
      way.stacking = rules.stacking;
      way.zoc = rules.zoc;
      way.zocNeedsWeapon = rules.zocNeedsWeapon;
      for (int slot = 0; slot < KRVCTroopPositions::kLists; ++slot) {
        way.lists[slot] = lists[slot].list;
        way.counts[slot] = lists[slot].count;
        way.classFlags[slot] = lists[slot].flag;
        way.occupantBits[slot] = lists[slot].bits;
      }
      m_markPatches.use(way);
    }
    const int selfTile = selfSlot >= 0 && selfIndex < KRVCTroopPositions::kTroopsPerList
                             ? KRVCTroopPositions::tileOf(positions.ofList(m_noList)[selfIndex])
                             : -1;
    const int targetTile = targetHex >= 0 ? KRVCTroopPositions::tileOf(static_cast<std::uint16_t>(targetHex)) : -1;
    const std::size_t mapHexes = m_pHexFlags.size();
    std::uint8_t* const flagMap = m_pHexFlags.data();
    std::uint16_t* const occupantMap = m_pOccupants.data();
    // Works out and keeps the facts that the quick way reads of each of the tile's troops it marks
    // where they are not known, as marking the troop the slow way would; whether every troop of the
    // tile is then marked the quick way (none touched in this step, whose facts are not kept).
    auto learnFacts = [&](const std::uint64_t* first, const std::uint64_t* last) {
      bool allKnown = true;
      for (const std::uint64_t* at = first; at != last; ++at) {
        const int slot = KRVCTroopPositions::slotOfEntry(*at);
        const int i = KRVCTroopPositions::indexOfEntry(*at);
        const ListMarks& marks = lists[slot];
        const std::uint32_t word = KRVCTroopPositions::factsOfEntry(*at);
        if (i >= marks.count || KRVCTroopMarkFacts::isKnownUnmarkable(word) || KRVCTroopMarkFacts::knows(word, needed, rules.stacking)) continue;
        KRVCTroopMarkFacts facts(world, marks.list, i, marks.troops[i], word);
        if (facts.isMarkable()) {
          facts.isVisibleTo(country);
          if (attacksRead) facts.canAttackKind(kind);
          if (rules.stacking) facts.domain();
        }
        positions.keepFacts(slot, i, facts.word());
        const std::uint32_t kept = positions.factsOf(slot, i);
        allKnown = allKnown && (KRVCTroopMarkFacts::isKnownUnmarkable(kept) || KRVCTroopMarkFacts::knows(kept, needed, rules.stacking));
      }
      return allKnown;
    };
    // Works out the marks of all the tile's troops in the scratch maps and takes them out into patch;
    // whether every troop of the tile is marked the quick way from then on (or not at all).
    auto workOut = [&](const std::uint64_t* first, const std::uint64_t* last, int tile, KRVCTroopMarkPatches::Patch& patch) {
      MarkWriter scratch = writer;
      scratch.flags = m_markPatches.scratchFlags(mapHexes);
      scratch.occupants = m_markPatches.scratchOccupants(mapHexes);
      const bool allKept = markEntries(first, last, true, scratch);
      KRVCTroopMarkPatches::Marks& marks = patch.marks;
      marks = KRVCTroopMarkPatches::Marks{};
      // The span's flag rows are taken out whole, and the tile's occupant rows: occupants are
      // marked on the tile's own hexes alone.
      const KRVCTroopMarkPatches::Span span = KRVCTroopMarkPatches::spanOf(tile, writer.width, writer.height);
      const auto stride = static_cast<std::size_t>(writer.width + 2);
      const unsigned flagRows = KRVCTroopMarkPatches::takeRows(scratch.flags, mapHexes, static_cast<std::size_t>(indexOf(span.col0, span.row0)), stride,
                                                               marks.flags.data(), span.row1 - span.row0 + 1, span.col1 - span.col0 + 1);
      const auto [col0, row0] = KRVCTroopMarkPatches::tileOrigin(tile);
      patch.flagHex = indexOf(span.col0, span.row0);
      patch.flagWidth = span.col1 - span.col0 + 1;
      patch.occupantHex = indexOf(col0, row0);
      patch.occupantWidth = std::min(KRVCTroopPositions::kTileSize, writer.width - col0);
      const unsigned occupantRows = KRVCTroopMarkPatches::takeRows(
          scratch.occupants, mapHexes, static_cast<std::size_t>(patch.occupantHex), stride, marks.occupants.data(),
          std::min(KRVCTroopPositions::kTileSize, writer.height - row0), patch.occupantWidth);
      if (flagRows != 0) {
        marks.firstRow = static_cast<std::uint8_t>(std::countr_zero(flagRows));
        marks.endRow = static_cast<std::uint8_t>(std::bit_width(flagRows));
      }
      if (occupantRows != 0) {
        marks.firstOccupantRow = static_cast<std::uint8_t>(std::countr_zero(occupantRows));
        marks.endOccupantRow = static_cast<std::uint8_t>(std::bit_width(occupantRows));
      }
      return allKept;
    };
    // A patch is ORed in where it says its rows go. The spans the patches reach are added to the maps
    // written once for the whole box (below): those of the tiles it meets lie in its tiles widened
    // by a hex.
    const auto markStride = static_cast<std::size_t>(writer.width + 2);
    auto apply = [&](const KRVCTroopMarkPatches::Patch& patch) __attribute__((always_inline)) {
      const KRVCTroopMarkPatches::Marks& marks = patch.marks;
      KRVCTroopMarkPatches::orRows(flagMap, mapHexes, static_cast<std::size_t>(patch.flagHex) + marks.firstRow * markStride, markStride,
                                   marks.flags.data() + marks.firstRow, marks.endRow - marks.firstRow, patch.flagWidth);
      KRVCTroopMarkPatches::orRows(occupantMap, mapHexes, static_cast<std::size_t>(patch.occupantHex) + marks.firstOccupantRow * markStride,
                                   markStride, marks.occupants.data() + marks.firstOccupantRow,
                                   marks.endOccupantRow - marks.firstOccupantRow, patch.occupantWidth);
    };
    if (quick && box.col0 <= box.col1 && box.row0 <= box.row1) {
      constexpr int kShift = KRVCTroopPositions::kTileShift;
      constexpr int kSize = KRVCTroopPositions::kTileSize;
      m_written = unite(m_written, HexBox{std::max(((box.col0 >> kShift) << kShift) - 1, 0), std::max(((box.row0 >> kShift) << kShift) - 1, 0),
                                          std::min(((box.col1 >> kShift) << kShift) + kSize, m_nWidth - 1),
                                          std::min(((box.row1 >> kShift) << kShift) + kSize, m_nHeight - 1)});
    }
    if (quick) {
      // The patches are asked for ahead of their use, all at once: the tiles the marking visits below.
      forEachTileInBox(positions, box, done, [&](const std::uint64_t*, const std::uint64_t*, bool, int tile) { m_markPatches.prefetch(tile); });
    }
    forEachTileInBox(positions, box, done, [&](const std::uint64_t* first, const std::uint64_t* last, bool whole, int tile) {
      if (!quick || tile == selfTile || tile == targetTile) {
        markEntries(first, last, whole, writer);
        return;
      }
      const int tileCol = tile % KRVCTroopPositions::kTilesPerSide;
      const int tileRow = tile / KRVCTroopPositions::kTilesPerSide;
      // A patch whose tile's version moved holds still where its entries read as before.
      const std::uint64_t version = positions.tileVersion(tileCol, tileRow);
      const std::uint64_t keptVersion = m_markPatches.versionOf(tile);
      if (keptVersion != 0 && keptVersion != version &&
          m_markPatches.placesOf(tile) == positions.tilePlacesVersion(tileCol, tileRow)) {
        // The facts forgotten since (of a troop touched in a step, say) are worked out first, where
        // the same troops stand on the same hexes (else the marks are worked out anew, which learns
        // them as it marks): the places version tells, where comparing the entries the patch read
        // waited for them to come from memory.
        const KRVCTroopMarkPatches::Patch& keptPatch = *m_markPatches.kept(tile);
#ifndef NDEBUG
        if (!m_markPatches.samePlaces(keptPatch, first, last)) {
          reportStaleCache("troop positions: the places version of tile %d missed a change of its troops' hexes\n", tile);
        }
#endif
        if (learnFacts(first, last) && m_markPatches.readsAsBefore(keptPatch, first, last)) m_markPatches.setVersion(tile, version);
      }
      if (const KRVCTroopMarkPatches::Patch* patch = m_markPatches.find(tile, version)) {
#ifndef NDEBUG
        // The patch must be what the tile's troops mark now.
        KRVCTroopMarkPatches::Patch fresh;
        workOut(first, last, tile, fresh);
        if (fresh.marks != patch->marks) {
          reportStaleCache("movement search: the kept marks of tile %d are stale (its version missed a change)\n", tile);
        }
#endif
        apply(*patch);
        return;
      }
      // Working the marks out keeps the facts of the troops whose facts were not known; the patch
      // holds from the version that gives once every troop's facts are kept (none was touched in
      // this step).
      KRVCTroopMarkPatches::Patch& patch = m_markPatches.make(tile);
      const bool allKept = workOut(first, last, tile, patch);
      apply(patch);
      m_markPatches.setVersion(tile, 0);
      if (allKept) {
        m_markPatches.setVersion(tile, positions.tileVersion(tileCol, tileRow));
        m_markPatches.setPlaces(tile, positions.tilePlacesVersion(tileCol, tileRow));
        m_markPatches.keepRead(patch, first, last);
      }
    });
    return;
  }
  forEachMarkedList(world, [&](int list, int count, std::uint8_t flag, std::uint16_t bits) {
    const KRVCTroop* troops = &world.getTroop(list, 0);
    for (int i = 0; i < count; ++i) {
      const KRVCTroop& t = troops[i];
      if (box.contains(t.m_col, t.m_row) && !done.contains(t.m_col, t.m_row)) markTroop(world, list, i, t, flag, bits);
    }
  });
}

template <typename Visit>
void KRVCOptimizeProc::forEachMarkedList(const KRVCGame& world, Visit visit) const {
  // Both lists of every side taking part, with the class its troops are marked as.
  for (int c = 0; c < KRVCGame::kCountries; ++c) {
    std::uint8_t flag = 0;
    std::uint16_t bits = 0;
    if (!classOfCountry(world, c, flag, bits)) continue;
    for (int list : {c, KRVCGame::kSecondListBase + c}) {
      const int count = world.getTroopCount(list);
      if (count > 0) visit(list, count, flag, bits);
    }
  }
}

bool KRVCOptimizeProc::classOfCountry(const KRVCGame& world, int c, std::uint8_t& flag, std::uint16_t& bits) const {
  const KRVCCountry& country = world.getCountry(c);
  if (country.m_control == KRVCCountry::NotTakingPart || country.m_playState != KRVCCountry::InPlay) return false;
  if (c == m_noCountry) {
    flag = OwnTroop;
    bits = OwnBits;
  } else if ((country.m_alliance >> m_noCountry) & 1) {
    flag = AlliedTroop;
    bits = AlliedBits;
  } else if (m_bFriendlyLockedOnly == 1) {
    return false;
  } else {
    flag = EnemyTroop;
    bits = EnemyBits;
  }
  return true;
}

bool KRVCOptimizeProc::isTargetFilled(const KRVCGame& world) {
  // Only where the window's marking takes every troop; the target lies in the first window, so a
  // troop filling it closes it there and the flood ends before it starts.
  if (m_bMarkAllTroops != 1 && m_bFriendlyLockedOnly != 1) return false;
  if (m_nTargetCol == m_nStartCol && m_nTargetRow == m_nStartRow) return false;
  // The troops holding the target's layers are marked now as the window would mark them (marking
  // twice changes nothing); any other troop standing there is marked with the window as before.
  std::vector<KRVCTroopRef> troops;
  world.listHexTroops(m_nTargetCol, m_nTargetRow, troops);
  for (const KRVCTroopRef& ref : troops) {
    const KRVCTroop* t = world.findTroop(ref.list, ref.index);
    std::uint8_t flag = 0;
    std::uint16_t bits = 0;
    // The record decides where the troop stands, as in the window's marking.
    if (t == nullptr || t->m_col != m_nTargetCol || t->m_row != m_nTargetRow || ref.index >= world.getTroopCount(ref.list) ||
        !classOfCountry(world, KRVCGame::countryOfList(ref.list), flag, bits))
      continue;
    markTroop(world, ref.list, ref.index, *t, flag, bits);
  }
  // An enemy's zone reaches the target's neighbours.
  m_written = unite(m_written, boxAround(m_nTargetCol, m_nTargetRow, 1));
  // Nothing else was marked before: the target's marks are those of its troops.
  return isFilled(markRulesOf(world), indexOf(m_nTargetCol, m_nTargetRow));
}

void KRVCOptimizeProc::completeMarks() const {
  if (!m_bMarksPending) return;
  m_bMarksPending = false;
  markAllTroops(*getGame(), wholeMap(), m_troopBox);
  m_written = wholeMap();
}

void KRVCOptimizeProc::markAdjacentTroops(const KRVCGame& world) {
  const KRVCTroop* self = world.findTroop(m_noList, m_noTroop);
  if (self == nullptr) return;
  // These marks reach two hexes from the searcher, wherever the window lies.
  m_written = unite(m_written, boxAround(self->m_col, self->m_row, 2));
  std::vector<KRVCTroopRef> troops;
  for (int d = 0; d < kHexDirections; ++d) {
    KRVCPoint n;
    world.getNeighbourHex(n, self->m_col, self->m_row, d);
    if (n.x < 0) continue;
    troops.clear();
    world.listHexTroops(n.x, n.y, troops);
    for (const KRVCTroopRef& ref : troops) {
      const KRVCTroop* t = world.findTroop(ref.list, ref.index);
      if (t == nullptr) continue;
      if (ref.country == m_noCountry) {
        markTroop(world, ref.list, ref.index, *t, OwnTroop, OwnBits);
      } else if (world.isFriendlyCountry(m_noCountry, ref.country)) {
        markTroop(world, ref.list, ref.index, *t, AlliedTroop, AlliedBits);
      } else {
        markTroop(world, ref.list, ref.index, *t, EnemyTroop, EnemyBits);
      }
    }
  }
}

const std::uint8_t* KRVCOptimizeProc::stepMinutesTable(int points) {
  // Minutes per step are the hex's cost over the movement points, at least 1; none without points.
  if (points != m_nStepMinutesPoints) {
    m_nStepMinutesPoints = points;
    for (int f = 0; f < 256; ++f) m_stepMinutes[f] = static_cast<std::uint8_t>(points > 0 ? std::max(1, f / points) : 0);
  }
  return m_stepMinutes;
}

bool KRVCOptimizeProc::canBoardAt(const KRVCGame& world, int col, int row) const {
  const KRVCWorldTables& tables = world.getTables();
  if (m_noBoardWeapon < 0 || m_noBoardWeapon >= tables.getWeaponCount()) return false;
  return tables.canTransportLoadAt(m_noBoardWeapon, col, row, m_noCountry);
}

int KRVCOptimizeProc::minutePoints(const KRVCGame& world) const {
  // Minutes per step come from the pack's (high-speed) movement points.
  const KRVCWorldTables& tables = world.getTables();
  if (m_noWeapon < 0 || m_noWeapon >= tables.getWeaponCount()) return 0;
  return m_bHighSpeed == 1 ? tables.getPackFastMovePoints(m_noWeapon, m_noPack) : tables.getPackMovePoints(m_noWeapon, m_noPack);
}

bool KRVCOptimizeProc::flood(const KRVCGame& world, Kind kind) {
  // One loop per kind of run, so that the plain range flood carries none of the others' tests.
  switch (kind) {
    case FirstMeetingKind: return floodAs<FirstMeetingKind, false>(world);
    case CheapestMeetingKind: return floodAs<CheapestMeetingKind, false>(world);
    case RangeKind: break;
  }
  if (m_bTargetRouteOnly == 1) return floodAs<RangeKind, true>(world);
  // Without movement points every reached hex takes 0 minutes: the route's loop spreads the flood,
  // and the minutes are written from the costs once it ends.
  m_bMinutesFromCosts = minutePoints(world) <= 0;
  if (!m_wantedHexes.empty()) {
    m_wantedIndexes.clear();
    for (const KRVCPoint& p : m_wantedHexes) {
      // A hex off the map is unreached whatever the flood does.
      if (contains(p.x, p.y)) m_wantedIndexes.push_back(indexOf(p.x, p.y));
    }
    return m_bMinutesFromCosts ? floodAs<RangeKind, false, true, true>(world) : floodAs<RangeKind, false, true>(world);
  }
  return m_bMinutesFromCosts ? floodAs<RangeKind, false, false, true>(world) : floodAs<RangeKind, false>(world);
}

// As the branch-free step of a flood that counts no minutes onto each neighbour in turn, two hexes at a time: a
// hex's state is one word, a better cost is written with its steps, and a hex queued (its steps
// under the limit) is marked waiting.
template <bool fits, bool wordByWord>
inline std::uint32_t KRVCOptimizeProc::stepOntoNeighbours(HexState* here, HexState* above, HexState* below, std::uint32_t cost,
                                                           int zocShift, int nextSteps) {
  using Words = std::uint64_t __attribute__((vector_size(16)));
  using Halves = std::uint32_t __attribute__((vector_size(16)));
  constexpr std::uint64_t kCostBits = 0xFFFFFFFFu;
  constexpr std::uint64_t kCostAndSteps = (std::uint64_t{1} << kMinutesShift) - 1;
  const Words steps = Words{} + (static_cast<std::uint64_t>(static_cast<std::uint16_t>(nextSteps)) << kStepsShift);
  // What a better way replaces: the cost and steps, and the minutes byte (made 0: waiting) where
  // the hex is queued, which is wherever it is bettered when the step fits under the limit.
  const Words replaced = Words{} + (fits ? kCostAndSteps | kMinutesBits : kCostAndSteps);
  const Words costs = Words{} + cost;
  auto step = [&](Words was) {
    const Words n = costs + ((was >> kTerrainShift) << zocShift);
    // Both costs are 32-bit numbers in their 64-bit lanes, so the difference is below 0 exactly when
    // the new one is the lower as unsigned numbers (unreached is the largest); its upper half is then
    // all ones, else 0.
    const auto difference = reinterpret_cast<Halves>(n - (was & kCostBits));
    const Words better = reinterpret_cast<Words>(__builtin_shufflevector(difference, difference, 1, 1, 3, 3));
    // A better cost comes with its steps (n | steps holds nothing above them).
    const Words written = (was & ~(better & replaced)) | ((n | steps) & better);
    return std::pair<Words, Words>{written, better};
  };
#if defined(__SSE2__)
  auto bits = [](Words better) { return static_cast<std::uint32_t>(_mm_movemask_pd(reinterpret_cast<__m128d>(better))); };
#else
  auto bits = [](Words better) { return static_cast<std::uint32_t>((better[0] & 1) | (better[1] & 1) << 1); };
#endif
  // Two words put together in registers. Word by word, a read never spans two hexes written apart
  // or a hex whose byte alone was just written, which could not be served from the writes still on
  // their way to the cache, and would wait for them.
#if defined(__SSE2__)
  auto read = [](const HexState* first, const HexState* second) {
    return reinterpret_cast<Words>(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first)),
                                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second))));
  };
#else
  auto read = [](const HexState* first, const HexState* second) {
    std::uint64_t words[2];
    std::memcpy(&words[0], first, 8);
    std::memcpy(&words[1], second, 8);
    return Words{words[0], words[1]};
  };
#endif
  auto write = [](HexState* first, HexState* second, Words now) {
    const std::uint64_t words[2] = {now[0], now[1]};
    std::memcpy(static_cast<void*>(first), &words[0], 8);
    std::memcpy(static_cast<void*>(second), &words[1], 8);
  };
  // The two side by side above and below as one.
  auto readPair = [&](const HexState* first) {
    if constexpr (wordByWord) {
      return read(first, first + 1);
    } else {
      Words pair;
      std::memcpy(&pair, first, sizeof pair);
      return pair;
    }
  };
  auto writePair = [&](HexState* first, Words now) {
    if constexpr (wordByWord) {
      write(first, first + 1, now);
    } else {
      std::memcpy(static_cast<void*>(first), &now, sizeof now);
    }
  };
  const auto [sidesNow, sidesBettered] = step(read(here - 1, here + 1));
  const auto [upNow, upBettered] = step(readPair(above));
  const auto [downNow, downBettered] = step(readPair(below));
  write(here - 1, here + 1, sidesNow);
  writePair(above, upNow);
  writePair(below, downNow);
  // Every hex bettered is queued when the step fits, none otherwise.
  return (bits(sidesBettered) | bits(upBettered) << 2 | bits(downBettered) << 4) & (fits ? 0x3Fu : 0u);
}

// The same step one hex at a time and without branches: in a flood that counts no minutes (a
// route's, a decision's), whether a way improves a hex and whether the hex is queued are too
// irregular to be guessed well; the decisions' whole floods took a third less time once they ran
// without the branches. A hex is read and written as one word, written back as it was when not
// improved; an entry past the tail is overwritten by the next one queued.
void KRVCOptimizeProc::stepNearTarget(int here, std::uint32_t parity, std::uint32_t cost, int zocShift, int nextSteps,
                                      int targetHex, int& limit, std::int32_t* queue, std::size_t& tail) {
  HexState* const hexes = m_hexes.data();
  const int stride = this->stride();
  auto step = [&](int there, std::uint32_t thereParity) {
    std::uint64_t was;
    std::memcpy(&was, &hexes[there], sizeof was);
    const auto f = static_cast<std::uint32_t>(was >> kTerrainShift);
    const auto n = cost + (f << zocShift);
    const bool better = n < static_cast<std::uint32_t>(was);
    const bool queued = better & (nextSteps < limit);
    // A queued hex waits (its minutes byte 0); one improved but not queued waits as it did.
    const std::uint64_t waiting = (was & kMinutesBits) & (static_cast<std::uint64_t>(queued) - 1);
    const std::uint64_t now =
        n | static_cast<std::uint64_t>(static_cast<std::uint16_t>(nextSteps)) << kStepsShift | waiting | (was & kTerrainBits);
    std::uint64_t take = 0 - static_cast<std::uint64_t>(better);
    keepUnguessed(take);
    const std::uint64_t written = (was & ~take) | (now & take);
    std::memcpy(static_cast<void*>(&hexes[there]), &written, sizeof written);
    // Once the target is queued, longer ways are of no more use.
    limit = (queued & (there == targetHex)) ? nextSteps : limit;
    queue[tail] = static_cast<std::int32_t>(static_cast<std::uint32_t>(there) | thereParity);
    tail += queued ? 1 : 0;
  };
  for (const std::uint32_t entry : neighbourEntries(here, parity, stride)) step(static_cast<int>(entry & ~kOddRow), entry & kOddRow);
}

template <KRVCOptimizeProc::Kind kind, bool routeOnly, bool untilWanted, bool waitsInMinutes>
bool KRVCOptimizeProc::floodAs(const KRVCGame& world) {
  static_assert(!routeOnly || waitsInMinutes, "a route's flood keeps its waiting hexes in the minutes byte");
  static_assert(!waitsInMinutes || kind == RangeKind, "the meeting floods count minutes and read their partner");
  const int start = indexOf(m_nStartCol, m_nStartRow);
  m_hexes[start].cost = 0;
  m_hexes[start].minutes = 0;
  m_hexes[start].steps = 0;
  if (m_noTroop >= 0) {
    const KRVCTroop* t = world.findTroop(m_noList, m_noTroop);
    if (t == nullptr || t->getMoveRange() == 0) return false;
  }

  const std::uint8_t* stepMinutes = stepMinutesTable(minutePoints(world));
  const int targetHex = contains(m_nTargetCol, m_nTargetRow) ? indexOf(m_nTargetCol, m_nTargetRow) : -1;
  // A target closed by a troop standing there is never reached: a closed hex keeps the cost 0 it
  // holds while the flood runs and is unreached afterwards.
  if (routeOnly && targetHex != start && (targetHex < 0 || m_hexes[targetHex].terrain == 0)) return false;
  const bool partnerFits = m_pPartner != nullptr && m_pPartner->m_nWidth == m_nWidth && m_pPartner->m_nHeight == m_nHeight &&
                           m_pPartner->hasMaps();
  int bestMeeting = kNoMeeting;
  const int stride = this->stride();
  HexState* const hexes = m_hexes.data();
  std::uint8_t* const changed = m_pChanged.data();
  const std::uint8_t* const flags = m_pHexFlags.data();
  // Kept in locals while the flood runs: the byte maps it writes could otherwise be taken to
  // change them at every write.
  int limit = m_nWorkStepLimit;
  if (m_queue.size() < 256) m_queue.resize(256);
  std::int32_t* queue = m_queue.data();
  std::size_t capacity = m_queue.size();
  std::size_t tail = 0;
  // The hexes that may step onto the target are its neighbours: they carry a flag while the flood
  // runs in the route's loop.
  const bool marksNextToTarget = waitsInMinutes && targetHex >= 0;
  if (marksNextToTarget) markNextToTarget(targetHex, true);

  // A hex is queued at every improvement, so it may wait in the queue more than once; only the
  // first of those entries to come up after an improvement spreads it; the others would find
  // nothing to improve. Queue order, and with it every tie, stays that of the plain relaxation.
  queue[tail++] = static_cast<std::int32_t>(static_cast<std::uint32_t>(start) | ((m_nStartRow & 1) != 0 ? kOddRow : 0));
  // A flood that counts no minutes keeps in their byte whether the hex waits to spread (the start
  // holds 0 already), so that a step reads and writes one word.
  if constexpr (!waitsInMinutes) {
    changed[start] = 1;
    m_bChangedWritten = true;
  }
  std::size_t roundEnd = 0;
  int rounds = 0;
  const int roundsToTarget =
      routeOnly ? getHexDistance(KRVCPoint(m_nStartCol, m_nStartRow), KRVCPoint(m_nTargetCol, m_nTargetRow)) + 1 : 0;
  // The queue is taken a round at a time (the entries queued before the round began), so that the
  // checks once per round cost nothing per entry; stopped ends the flood from within a round.
  std::size_t head = 0;
  bool stopped = false;
  while (!stopped && head < tail) {
    // A route alone is wanted: check once per round of the queue whether the target's cost is final.
    if constexpr (routeOnly) {
      if (isTargetSettled(targetHex, head, tail, limit)) break;
      // A round takes the flood one step further: once it has gone as far as the target lies
      // and not reached it, the target may be walled off, which the flood would only learn by
      // spreading over everything it can reach. The hexes it has reached by then lie all around,
      // so a target that is not walled off soon meets one.
      if (++rounds == roundsToTarget && hexes[targetHex].cost == kUnreachedCost && isTargetCutOff(targetHex, start)) break;
    }
    // The same for the wanted hexes: once per round, whether their costs are final.
    if constexpr (untilWanted) {
      const int settled = wantedSettledCost(head, tail, limit, waitsInMinutes);
      if (settled >= 0) {
        m_nSettledCost = settled;
        break;
      }
    }
    roundEnd = tail;
    m_nSpread += roundEnd - head;
    if constexpr (waitsInMinutes) {
      // Room for six entries per hex of the round, made once for the whole round: the spent entries
      // before head leave the queue first, so it holds the flood's front rather than every
      // improvement of the run.
      const std::size_t room = tail + kHexDirections * (tail - head) + kQueueSlack;
      if (room > capacity) {
        std::copy(queue + head, queue + tail, queue);
        tail -= head;
        roundEnd = tail;
        head = 0;
        const std::size_t needed = tail + kHexDirections * tail + kQueueSlack;
        if (needed > capacity) {
          m_queue.resize(std::max(capacity * 2, needed));
          queue = m_queue.data();
          capacity = m_queue.size();
        }
      }
      stopped = !spreadRouteRound(world, head, roundEnd, tail, limit, targetHex, start);
      continue;
    }
    for (; head < roundEnd; ++head) {
      const auto entry = static_cast<std::uint32_t>(queue[head]);
      const int here = static_cast<int>(entry & ~kOddRow);
      if (changed[here] == 0) continue;
      changed[here] = 0;
      const int e = hexes[here].cost;
      const int s = hexes[here].steps;

      if (kind != RangeKind && partnerFits) {
        const int c = colOf(here);
        const int r = rowOf(here);
        const int p = m_pPartner->m_hexes[here].cost;
        if (kind == FirstMeetingKind) {
          if (p >= 0 && canBoardAt(world, c, r)) {
            m_nWorkStepLimit = limit;
            return true;
          }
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
      // The limit only falls to the steps of a hex being spread, so it holds for all its neighbours.
      if (s + 1 > limit) continue;
      // A hex on the window's edge has neighbours outside it (none once the window is the whole map).
      if ((flags[here] & kWindowEdge) != 0) widenWindowAt<false>(world, here, targetHex, start);
      // Room for this hex's six neighbours. The entries before this one are spent: once they are at
      // least half the queue, the waiting ones move to its front instead of the queue growing, so it
      // holds the flood's front rather than every improvement of the run.
      if (tail + kHexDirections > capacity) {
        if (head >= capacity / 2) {
          std::copy(queue + head, queue + tail, queue);
          tail -= head;
          roundEnd = roundEnd > head ? roundEnd - head : 0;
          head = 0;
        } else {
          m_queue.resize(capacity * 2);
          queue = m_queue.data();
          capacity = m_queue.size();
        }
      }

      const int m = hexes[here].minutes;
      // The step out of a zone of control costs double.
      const int zocShift = (flags[here] & EnemyZoc) != 0 ? 1 : 0;
      const int nextSteps = s + 1;
      // The neighbours are stepped onto in the order that decides ties (neighbourEntries).
      const std::uint32_t parity = entry & kOddRow;
      auto relax = [&](int there, std::uint32_t parity) {
        HexState& next = hexes[there];
        const int f = next.terrain;
        const int n = e + (f << zocShift);
        // An unreached hex holds -1, above every cost as an unsigned number; a closed one holds 0.
        if (static_cast<std::uint32_t>(n) >= static_cast<std::uint32_t>(next.cost)) return;
        next.cost = n;
        next.steps = static_cast<std::uint16_t>(nextSteps);
        next.minutes = static_cast<std::uint8_t>(std::min(m + stepMinutes[f], kMaxMinutes));
        if (nextSteps >= limit) return;
        // Once the target is queued, longer ways are of no more use.
        if (there == targetHex) limit = nextSteps;
        queue[tail++] = static_cast<std::int32_t>(static_cast<std::uint32_t>(there) | parity);
        changed[there] = 1;
      };
      // Unrolled, so that the six entries stay in registers instead of going through the stack.
#pragma GCC unroll 6
      for (const std::uint32_t next : neighbourEntries(here, parity, stride)) relax(static_cast<int>(next & ~kOddRow), next & kOddRow);
    }
  }
  if (marksNextToTarget) markNextToTarget(targetHex, false);
  m_nWorkStepLimit = limit;
  m_bSpreadEveryWay = !stopped && head >= tail;
  return false;
}

template <bool routeOnly>
bool KRVCOptimizeProc::widenWindowAt(const KRVCGame& world, int here, int targetHex, int start) {
  // A flood that misses its target would go on over the whole map: before the window widens,
  // check whether the target can be reached at all.
  if constexpr (routeOnly) {
    if (m_hexes[targetHex].cost == kUnreachedCost && isTargetCutOff(targetHex, start)) return false;
  }
  // Each widening marks the troops anew, so it takes a good step at a time.
  do {
    openWindow(world, m_nWindowRadius + std::max(4, m_nWindowRadius / 2));
  } while (!m_inner.contains(colOf(here), rowOf(here)));
  // Once the window holds the whole map, every hex joined to the target is known: the last
  // chance to find it walled off before the flood spreads over everything.
  if constexpr (routeOnly) {
    if (m_exact == wholeMap() && m_hexes[targetHex].cost == kUnreachedCost && isTargetCutOff(targetHex, start)) return false;
  }
  return true;
}

namespace {

// For each answer of stepOntoNeighbours, where its six neighbours' entries go from the queue's tail:
// the queued ones in the order that decides ties, then the others, past the new tail, where the next
// entries queued overwrite them; and how many are queued. Given both ways: which entry (in memory
// order) goes to each place, for one shuffle of all six, and the place of each entry, for placing
// them one by one. One look-up instead of picking the bits apart.
using QueueLanes = std::uint32_t __attribute__((vector_size(32)));
struct alignas(8) QueueSlots {  // eight bytes: found by a shift
  std::array<std::uint8_t, kHexDirections> slot;
  std::uint8_t count;
};
struct QueueOrder {
  alignas(32) std::array<std::array<std::uint32_t, 8>, 64> from;
  std::array<QueueSlots, 64> slots;
};

template <class QueuedBitOf>
constexpr QueueOrder queueOrderTable(const QueuedBitOf& queuedBitOf) {
  QueueOrder table{};
  for (std::uint32_t queued = 0; queued < 64; ++queued) {
    QueueSlots& slots = table.slots[queued];
    for (const int bit : queuedBitOf) slots.count = static_cast<std::uint8_t>(slots.count + ((queued >> bit) & 1));
    std::uint8_t taken = 0;
    std::uint8_t after = slots.count;
    for (const int bit : queuedBitOf) {
      slots.slot[bit] = ((queued >> bit) & 1) != 0 ? taken++ : after++;
      table.from[queued][slots.slot[bit]] = static_cast<std::uint32_t>(bit);
    }
    table.from[queued][6] = 6;
    table.from[queued][7] = 7;
  }
  return table;
}

// Whether the machine runs the AVX2 clones below.
bool runsWide() {
#if KRV_HAS_AVX2_CLONE
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
#else
  return false;
#endif
}

}  // namespace

KRVCOptimizeProc::SpecialStep KRVCOptimizeProc::stepFromSpecialHex(const KRVCGame& world, std::uint32_t entry, int nextSteps,
                                                                    int targetHex, int start, int& limit, std::size_t& tail) {
  const int here = static_cast<int>(entry & ~kOddRow);
  if ((m_pHexFlags[here] & kWindowEdge) != 0) {
    // Only a route's flood looks for its target walled off; a range flood widens and goes on.
    if (m_bTargetRouteOnly == 1 ? !widenWindowAt<true>(world, here, targetHex, start) : !widenWindowAt<false>(world, here, targetHex, start)) {
      return SpecialStep::Stop;
    }
  }
  if ((m_pHexFlags[here] & kNextToTarget) == 0) return SpecialStep::Plain;
  stepNearTarget(here, entry & kOddRow, static_cast<std::uint32_t>(m_hexes[here].cost), (m_pHexFlags[here] & EnemyZoc) != 0 ? 1 : 0,
                 nextSteps, targetHex, limit, m_queue.data(), tail);
  return SpecialStep::Done;
}

KRV_WITH_AVX2_CLONE
bool KRVCOptimizeProc::spreadRouteRound(const KRVCGame& world, std::size_t& head, std::size_t end, std::size_t& tail,
                                        int& limit, int targetHex, int start) {
  // Each clone holds both ways; the machine that runs the AVX2 clone takes the wide one.
  return runsWide() ? spreadRouteRoundAs<true>(world, head, end, tail, limit, targetHex, start)
                    : spreadRouteRoundAs<false>(world, head, end, tail, limit, targetHex, start);
}

template <bool wide>
inline bool KRVCOptimizeProc::spreadRouteRoundAs(const KRVCGame& world, std::size_t& head, std::size_t end,
                                                 std::size_t& tail, int& limit, int targetHex, int start) {
  // The same steps as the loop of the floods that count minutes, in the same order: see floodAs.
  HexState* const hexes = m_hexes.data();
  const std::uint8_t* const flags = m_pHexFlags.data();
  std::int32_t* const queue = m_queue.data();
  const int stride = this->stride();
  static constexpr QueueOrder kQueueOrder = queueOrderTable(kQueuedBitOf);
  // The six neighbours' entries from a hex's, per row parity, in memory order: left, right, the two
  // above, the two below. Those of the rows above and below flip the row parity (the top bit) as
  // they are added up.
  QueueLanes offsets[2];
  for (std::uint32_t shift = 0; shift < 2; ++shift) {
    const std::uint32_t upperLeft = kOddRow - static_cast<std::uint32_t>(stride) - 1 + shift;
    const std::uint32_t lowerLeft = upperLeft + 2 * static_cast<std::uint32_t>(stride);
    offsets[shift] = QueueLanes{0u - 1u, 1u, upperLeft, upperLeft + 1, lowerLeft, lowerLeft + 1, 0u, 0u};
  }
  // Pointers rather than indexes, so that the loop's values fit in the registers.
  const std::int32_t* from = queue + head;
  const std::int32_t* const stop = queue + end;
  std::int32_t* to = queue + tail;
  int stepLimit = limit;
  bool goesOn = true;
  for (; from < stop; ++from) {
    const auto entry = static_cast<std::uint32_t>(*from);
    const int here = static_cast<int>(entry & ~kOddRow);
    HexState* const hex = hexes + here;
    std::uint64_t word;
    if constexpr (wide) {
      std::memcpy(&word, hex, sizeof word);
      if ((word & kMinutesBits) != 0) continue;  // waiting holds 0
      word |= kMinutesBits;
      std::memcpy(static_cast<void*>(hex), &word, sizeof word);
    } else {
      if (hex->minutes != kRouteWaiting) continue;
      hex->minutes = kRouteSpread;
      word = static_cast<std::uint64_t>(hex->steps) << kStepsShift | static_cast<std::uint32_t>(hex->cost);
    }
    const int nextSteps = static_cast<int>((word >> kStepsShift) & 0xFFFF) + 1;
    // The limit only falls to the steps of a hex being spread, so it holds for all its neighbours.
    if (nextSteps > stepLimit) continue;
    if ((flags[here] & (kWindowEdge | kNextToTarget)) != 0) [[unlikely]] {
      // Through copies, so that the loop's own tail and limit stay in registers.
      std::size_t nearTail = static_cast<std::size_t>(to - queue);
      int nearLimit = stepLimit;
      const SpecialStep step = stepFromSpecialHex(world, entry, nextSteps, targetHex, start, nearLimit, nearTail);
      to = queue + nearTail;
      stepLimit = nearLimit;
      if (step == SpecialStep::Stop) {
        goesOn = false;
        break;
      }
      if (step == SpecialStep::Done) continue;
    }
    // The step out of a zone of control costs double. Away from the target the limit holds for all
    // six steps: they are taken two hexes at a time.
    const auto e = static_cast<std::uint32_t>(word);
    const int zocShift = (flags[here] & EnemyZoc) != 0 ? 1 : 0;
    const int shift = static_cast<int>(entry >> 31);  // odd rows lie half a hex to the right
    HexState* const above = hex - stride - 1 + shift;
    HexState* const below = hex + stride - 1 + shift;
    if (nextSteps >= stepLimit) [[unlikely]] {
      // Nothing is queued at the limit.
      stepOntoNeighbours<false, wide>(hex, above, below, e, zocShift, nextSteps);
      continue;
    }
    const std::uint32_t queued = stepOntoNeighbours<true, wide>(hex, above, below, e, zocShift, nextSteps);
    // Queued in the order that decides ties, as one by one.
    const QueueSlots& slots = kQueueOrder.slots[queued];
    if constexpr (wide) {
      // The room for six entries per hex of the round holds the two lanes more the store writes.
      const QueueLanes entries = (QueueLanes{} + entry) + offsets[shift];
      QueueLanes order;
      std::memcpy(&order, kQueueOrder.from[queued].data(), sizeof order);
      const QueueLanes ordered = __builtin_shuffle(entries, order);
      std::memcpy(to, &ordered, sizeof ordered);
    } else {
      // The entries of the rows above and below flip the row parity (the top bit) as they are
      // added up.
      const std::uint32_t upperLeft =
          entry + (kOddRow - static_cast<std::uint32_t>(stride) - 1 + static_cast<std::uint32_t>(shift));
      const std::uint32_t lowerLeft = upperLeft + static_cast<std::uint32_t>(stride) + static_cast<std::uint32_t>(stride);
      to[slots.slot[0]] = static_cast<std::int32_t>(entry - 1);
      to[slots.slot[1]] = static_cast<std::int32_t>(entry + 1);
      to[slots.slot[2]] = static_cast<std::int32_t>(upperLeft);
      to[slots.slot[3]] = static_cast<std::int32_t>(upperLeft + 1);
      to[slots.slot[4]] = static_cast<std::int32_t>(lowerLeft);
      to[slots.slot[5]] = static_cast<std::int32_t>(lowerLeft + 1);
    }
    to += slots.count;
  }
  head = static_cast<std::size_t>(from - queue);
  tail = static_cast<std::size_t>(to - queue);
  limit = stepLimit;
  return goesOn;
}

void KRVCOptimizeProc::markNextToTarget(int targetHex, bool on) {
  // The border around the map takes the flag too; no flood spreads from there.
  const std::uint32_t parity = (rowOf(targetHex) & 1) != 0 ? kOddRow : 0;
  for (const std::uint32_t entry : neighbourEntries(targetHex, parity, stride())) {
    std::uint8_t& flag = m_pHexFlags[entry & ~kOddRow];
    flag = static_cast<std::uint8_t>(on ? flag | kNextToTarget : flag & ~kNextToTarget);
  }
}

bool KRVCOptimizeProc::mayReachTarget(const KRVCGame& world) {
  // An off-map target is never reached, nor one farther away than the step limit's steps, nor one
  // that its terrain, a watching interceptor or a bridge closes. The start is reached whatever its
  // terrain.
  if (!contains(m_nTargetCol, m_nTargetRow)) return false;
  if (m_nTargetCol == m_nStartCol && m_nTargetRow == m_nStartRow) return true;
  const int distance = getHexDistance(KRVCPoint(m_nStartCol, m_nStartRow), KRVCPoint(m_nTargetCol, m_nTargetRow));
  if (distance > m_nStepLimit) return false;
  const HexBox target{m_nTargetCol, m_nTargetRow, m_nTargetCol, m_nTargetRow};
  buildTerrainCosts(world, target, HexBox{});
  m_written = unite(m_written, target);
  return m_hexes[indexOf(m_nTargetCol, m_nTargetRow)].terrain != 0;
}

bool KRVCOptimizeProc::isTargetCutOff(int targetHex, int start) {
  // The flood writes a hex only from an open neighbour holding a value, so every hex it reaches is
  // joined to the start through open hexes. If the open hexes joined to the target are all known
  // (inside the window) and none lies next to the start, the target is never reached. Meeting an
  // open hex the flood has reached answers the same as walking on to the start would. The answer
  // does not depend on the order the hexes are met in: the walk goes deep first, which mostly meets
  // the window's edge or the flood after a few hexes.
  const int stride = this->stride();
  std::vector<std::int32_t>& joined = m_cutOffHexes;
  std::vector<std::int32_t>& pending = m_cutOffPending;
  joined.clear();
  pending.clear();
  bool cutOff = m_exact.contains(colOf(targetHex), rowOf(targetHex));
  if (cutOff) {
    joined.push_back(targetHex);
    pending.push_back(targetHex);
    m_pSeen[targetHex] = 1;
  }
  while (cutOff && !pending.empty()) {
    const int hex = pending.back();
    pending.pop_back();
    const int shift = (rowOf(hex) & 1) != 0 ? 1 : 0;
    for (const int next : {hex - 1, hex + 1, hex - stride - 1 + shift, hex + stride - 1 + shift, hex - stride + shift,
                           hex + stride + shift}) {
      if (next == start) {
        cutOff = false;
        break;
      }
      const int col = colOf(next);
      const int row = rowOf(next);
      if (!contains(col, row) || m_pSeen[next] != 0) continue;  // the border around the map is closed
      if (!m_exact.contains(col, row)) {
        // Beyond the window nothing is known yet.
        cutOff = false;
        break;
      }
      if (m_hexes[next].terrain == 0) continue;
      if (m_hexes[next].cost != kUnreachedCost) {
        cutOff = false;
        break;
      }
      m_pSeen[next] = 1;
      joined.push_back(next);
      pending.push_back(next);
    }
  }
  for (const int hex : joined) m_pSeen[hex] = 0;
  return cutOff;
}

bool KRVCOptimizeProc::isTargetSettled(int targetHex, std::size_t head, std::size_t tail, int limit) const {
  // Every cost the flood still writes comes from spreading a hex now waiting in the queue (an
  // improved hex waits again): it is above the cost of the waiting hex it starts from. So once no
  // waiting hex that may still spread (its steps below the limit, which only falls) costs less than
  // the target, no cost up to the target's can fall any more.
  const int targetCost = m_hexes[targetHex].cost;
  if (targetCost == kUnreachedCost) return false;
  constexpr std::uint32_t kIndexBits = 0x7FFFFFFFu;
  for (std::size_t k = head; k < tail; ++k) {
    const int hex = static_cast<int>(static_cast<std::uint32_t>(m_queue[k]) & kIndexBits);
    const HexState& waiting = m_hexes[hex];
    if (waiting.minutes != kRouteWaiting) continue;
    if (waiting.steps + 1 <= limit && waiting.cost < targetCost) return false;
  }
  return true;
}

int KRVCOptimizeProc::wantedSettledCost(std::size_t head, std::size_t tail, int limit, bool waitsInMinutes) const {
  // As for a target (isTargetSettled): every cost still written is above that of the waiting hex it
  // spreads from, so no cost at or below the least of those falls any more. A closed hex holds 0
  // while the flood runs and is never written.
  int largest = 0;
  for (const int hex : m_wantedIndexes) {
    const int cost = m_hexes[hex].cost;
    if (cost == kUnreachedCost) {
      // One the window knows the searcher cannot enter is never reached.
      if (m_hexes[hex].terrain == 0 && m_exact.contains(colOf(hex), rowOf(hex))) continue;
      return -1;
    }
    largest = std::max(largest, cost);
  }
  int least = kAllSettled;
  constexpr std::uint32_t kIndexBits = 0x7FFFFFFFu;
  for (std::size_t k = head; k < tail; ++k) {
    const int hex = static_cast<int>(static_cast<std::uint32_t>(m_queue[k]) & kIndexBits);
    const HexState& waiting = m_hexes[hex];
    if (waitsInMinutes ? waiting.minutes != kRouteWaiting : m_pChanged[hex] == 0) continue;
    if (waiting.steps + 1 > limit) continue;
    if (waiting.cost < largest) return -1;
    least = std::min(least, waiting.cost);
  }
  return least;
}

bool KRVCOptimizeProc::isCostFinal(int col, int row) const {
  if (m_nSettledCost == kAllSettled) return true;
  if (!hasMaps() || !contains(col, row)) return true;
  const HexState& hex = m_hexes[indexOf(col, row)];
  if (hex.cost >= 0 && hex.cost <= m_nSettledCost) return true;
  // A hex inside the window that the searcher cannot enter stays unreached.
  return hex.cost == kUnreachedCost && m_exact.contains(col, row) && hex.terrain == 0;
}

std::uint8_t KRVCOptimizeProc::getTravelMinutes(int col, int row) const {
  return hasMaps() && contains(col, row) ? m_hexes[indexOf(col, row)].minutes : kUnreachedMinutes;
}

std::uint16_t KRVCOptimizeProc::getSteps(int col, int row) const {
  return hasMaps() && contains(col, row) ? m_hexes[indexOf(col, row)].steps : kUnreachedSteps;
}

std::uint8_t KRVCOptimizeProc::getHexFlags(int col, int row) const {
  if (m_bMarksPending && !m_exact.contains(col, row)) completeMarks();
  return hasMaps() && contains(col, row) ? static_cast<std::uint8_t>(m_pHexFlags[indexOf(col, row)] & ~kWindowEdge) : 0;
}

std::uint16_t KRVCOptimizeProc::getOccupants(int col, int row) const {
  if (m_bMarksPending && !m_exact.contains(col, row)) completeMarks();
  return hasMaps() && contains(col, row) ? m_pOccupants[indexOf(col, row)] : 0;
}

bool KRVCOptimizeProc::isNextToEnemy(int col, int row) const {
  return (getHexFlags(col, row) & (EnemyZoc | NextToEnemy)) != 0;
}

void KRVCOptimizeProc::copyCosts(std::int32_t* destination) const {
  if (!hasMaps()) return;
  for (int row = 0; row < m_nHeight; ++row) {
    for (int col = 0; col < m_nWidth; ++col) *destination++ = m_hexes[indexOf(col, row)].cost;
  }
}
