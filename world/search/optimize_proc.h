// The movement search: from a start hex it floods the map and records, per hex, the cheapest movement
// cost, the steps on that way and the travel minutes. Troops standing on the map can block hexes, and
// hexes next to visible enemies form zones of control whose exit costs double. The flood is a
// first-in first-out relaxation in a fixed neighbour order, not a best-first search: peers run it in
// lockstep, so its results, ties included, are part of the game.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "world/model/point.h"
#include "world/search/terrain_cost_rows.h"
#include "world/search/troop_mark_patches.h"

class KRVCGame;
class KRVCTroop;
class KRVCTroopMarkFacts;

class KRVCOptimizeProc {
 public:
  enum HexFlag : std::uint8_t {
    StartHex = 0x01,
    EnemyTroop = 0x02,
    OwnTroop = 0x04,
    AlliedTroop = 0x08,
    EnemyZoc = 0x10,      // the step out of the hex costs double
    NextToEnemy = 0x20,   // next to an enemy whose zone of control does not count
  };
  // Occupant bits per class, shifted left by the marked troop's layer while stacking is on.
  enum OccupantBits : std::uint16_t { EnemyBits = 0x01, OwnBits = 0x20, AlliedBits = 0x400 };
  static constexpr int kUnreachedCost = -1;
  static constexpr std::uint8_t kUnreachedMinutes = 255;
  static constexpr std::uint16_t kUnreachedSteps = 65535;
  static constexpr int kMaxMinutes = 200;

  // A troop's search: country, start hex, move type, layer and target kind come from the troop.
  KRVCOptimizeProc(int list, int troop);
  // A side's search from an explicit hex; k is both the layer and the target kind.
  KRVCOptimizeProc(int list, int startCol, int startRow, int moveType, int k);
  KRVCOptimizeProc(const KRVCOptimizeProc&) = delete;
  KRVCOptimizeProc& operator=(const KRVCOptimizeProc&) = delete;

  void reset();
  // Makes this the search of another troop, as the troop form builds it, with every switch back at
  // its default; the maps' memory is kept for the next run, which starts from a clean state.
  void setTroop(int list, int troop);
  // Takes the troop's weapon, so that travel minutes are counted.
  void refreshWeapon();

  // The three kinds of run. A start hex off the map is refused: nothing is reached.
  void searchRange();
  bool searchFirstMeetingHex(const KRVCOptimizeProc* partner, int boardWeapon);
  void findCheapestMeetingHex(KRVCPoint& out, const KRVCOptimizeProc* partner, int boardWeapon);

  // Per-hex results; a hex off the map or a search that never ran reads as unreached.
  // In line: the route's descent reads it for every neighbour of every hex on its way.
  std::int32_t getCost(int col, int row) const {
    return hasMaps() && contains(col, row) ? m_hexes[indexOf(col, row)].cost : kUnreachedCost;
  }
  std::uint8_t getTravelMinutes(int col, int row) const;
  std::uint16_t getSteps(int col, int row) const;
  bool isNextToEnemy(int col, int row) const;
  std::uint8_t getHexFlags(int col, int row) const;
  std::uint16_t getOccupants(int col, int row) const;
  void copyCosts(std::int32_t* destination) const;

  // The order entry's range marks.
  void markStepRange(int low, int high, int bits) const;
  void markRemainingMoves(int minutes) const;
  // Clears the reach marks (3) on hexes holding troops the searching troop can neither act on nor
  // attack.
  void clearBlockedTargetMarks() const;

  // The route from the start to (col, row) by steepest descent of the cost map, without the start
  // hex; false and an empty route when the hex is unreached.
  bool tracePath(int col, int row, std::vector<KRVCPoint>& route) const;

  // Configuration, set between construction and a run.
  std::int32_t m_noList = 0;
  std::int32_t m_noCountry = 0;
  std::int32_t m_noTroop = -1;
  std::int32_t m_nStepLimit = 0;
  std::int32_t m_noMoveType = 0;
  std::int32_t m_noDomain = 0;
  std::int32_t m_noTargetKind = 0;
  std::int32_t m_nStartCol = 0;
  std::int32_t m_nStartRow = 0;
  std::uint8_t m_bMarkAllTroops = 0;
  std::uint8_t m_bTargetTroopBlocks = 1;
  std::uint8_t m_bMarkAdjacentTroops = 0;
  std::uint8_t m_bFriendlyLockedOnly = 0;
  std::uint8_t m_bAvoidInterception = 0;
  std::int32_t m_nTargetCol = -1;
  std::int32_t m_nTargetRow = -1;
  std::int32_t m_nWorkStepLimit = 0;
  std::int32_t m_noWeapon = -1;  // weapon index whose points count the minutes; -1 until refreshWeapon
  // Only the route to the target is wanted (a run of kind 0 with a target): the flood is skipped
  // when the target cannot be reached at all, cut short once the target is found walled off from
  // the start, and stops once no way still to be spread can lower a cost that is not above the
  // target's. The target's cost and every cost not above it, which is all that tracePath to the
  // target reads, are then those of the whole flood; other hexes may hold values the whole flood
  // would still have lowered, and steps are not final. No minutes are counted.
  std::uint8_t m_bTargetRouteOnly = 0;
  std::uint8_t m_bHighSpeed = 0;
  std::int32_t m_noPack = 0;
  // Hexes whose costs alone are wanted (a range run, not route-only): the flood stops once each of
  // them is reached and no way still to be spread can lower a cost not above the largest of theirs.
  // Every cost up to getSettledCost(), with its steps and minutes, is then that of the whole flood.
  std::vector<KRVCPoint> m_wantedHexes;

  // The cost up to which the last run's costs are final (kAllSettled when it spread every way).
  static constexpr std::int32_t kAllSettled = 0x7FFFFFFF;
  std::int32_t getSettledCost() const { return m_nSettledCost; }
  // Whether the last run's flood went on until no way was left to spread: neither refused before it
  // began nor stopped early (a route-only run whose target's cost was settled, or that found it
  // walled off). Such a run can still have reached its target on the last rounds, which cut its
  // limit to the target's steps; only one that did so and never reached its target kept its limit,
  // and its costs are then those of a range run with the same settings.
  bool spreadEveryWay() const { return m_bSpreadEveryWay; }
  // Whether the hex's cost is that of the whole flood: at or below the settled cost, or a hex that
  // the window knows closed.
  bool isCostFinal(int col, int row) const;

 private:
  enum Kind { RangeKind = 0, FirstMeetingKind = 1, CheapestMeetingKind = 2 };
  // A rectangle of columns and rows, both ends included.
  struct HexBox {
    int col0 = 0, row0 = 0, col1 = -1, row1 = -1;
    bool contains(int col, int row) const { return col >= col0 && col <= col1 && row >= row0 && row <= row1; }
    bool operator==(const HexBox&) const = default;
  };

  void resetSettings();
  bool run(Kind kind);
  HexBox boxAround(int col, int row, int radius) const;
  HexBox wholeMap() const { return {0, 0, m_nWidth - 1, m_nHeight - 1}; }
  static HexBox unite(const HexBox& a, const HexBox& b) {
    if (a.col1 < a.col0 || a.row1 < a.row0) return b;
    if (b.col1 < b.col0 || b.row1 < b.row0) return a;
    return {std::min(a.col0, b.col0), std::min(a.row0, b.row0), std::max(a.col1, b.col1), std::max(a.row1, b.row1)};
  }
  // Resets the flags and occupants of marks, and the costs, steps, minutes, terrain and
  // improvement marks of states.
  void resetMaps(const HexBox& marks, const HexBox& states);
  // Widens the window around the start to radius steps: terrain, marks and closed hexes for the
  // hexes it adds. Hexes already inside keep what they have, which no troop further out changes.
  void openWindow(const KRVCGame& world, int radius);
  // Sets (or clears) kWindowEdge on the hexes of exact outside inner.
  void markWindowEdge(const HexBox& exact, const HexBox& inner, bool on);
  // The terrain of the hexes of box not in done; closed are those the searcher cannot enter and
  // those a troop fills, as the marks say (the troops standing there are marked before).
  void buildTerrainCosts(const KRVCGame& world, const HexBox& box, const HexBox& done);
  void closeBridges(const KRVCGame& world, const HexBox& box, const HexBox& done);
  void closeHex(int index);
  // Gives the closed hexes of box, which hold cost 0 while the flood runs, the unreached cost; with
  // reachedTakeNoMinutes every reached hex of it 0 minutes.
  void unreachClosedHexes(const HexBox& box, bool reachedTakeNoMinutes);
  // Places count hexes of a map row from index firstIndex on: their costs, 0 (closed) where watched
  // is set when it is given and where the marks say a troop fills the hex (isFilled).
  struct MarkRules;
  void copyTerrainRow(const std::uint8_t* costs, const std::uint8_t* watched, int firstIndex, int count, const MarkRules& rules);
  // The troops standing in box but not in done.
  void markAllTroops(const KRVCGame& world, const HexBox& box, const HexBox& done) const;
  void markAdjacentTroops(const KRVCGame& world);
  // The rules the marks follow, read once for a run of marks.
  struct MarkRules {
    bool stacking = false;
    bool zoc = false;
    bool zocNeedsWeapon = false;
  };
  static MarkRules markRulesOf(const KRVCGame& world);
  // Marks a troop standing on (col, row), from what its facts say. With kept facts (a troop pass's
  // copy keeps them for its searches) every fact the quick way of markAllTroops reads is asked.
  struct MarkWriter;
  template <bool keptFacts = false>
  void markTroop(const MarkRules& rules, KRVCTroopMarkFacts& facts, int list, int index, int col, int row,
                 std::uint8_t classFlag, std::uint16_t occupantBits, const MarkWriter& out) const;
  // Whether a search leaves a troop on (col, row) unmarked whatever its facts: the searcher itself,
  // one off the map, or one on the target where troops there are not to block it.
  bool passesOver(int list, int index, int col, int row) const {
    return (list == m_noList && index == m_noTroop) || !contains(col, row) ||
           (m_bMarkAdjacentTroops == 0 && m_bTargetTroopBlocks == 0 && col == m_nTargetCol && row == m_nTargetRow);
  }
  // Writes the marks of troops once their facts are read. It holds copies of what it needs, so that
  // they stay in registers while the byte maps are written (a byte store may alias anything).
  struct MarkWriter {
    std::uint8_t* flags;
    std::uint16_t* occupants;
    int width;
    int height;
    int ownLayerBits;  // the occupant bits of the searcher's layer
    bool stacking;
    // seen: an enemy the searcher does not see leaves no mark; zocCounts matters only for an enemy.
    void write(int list, int col, int row, std::uint8_t classFlag, std::uint16_t occupantBits, bool seen, int layer,
               bool zocCounts) const;
  };
  MarkWriter markWriter(const MarkRules& rules) const;
  // Whether the marks say that a troop fills the hex: without stacking any troop marked there does
  // (its class flag is set), with it one whose occupant bit lies on the searcher's layer.
  bool isFilled(const MarkRules& rules, int index) const {
    return rules.stacking ? (m_pOccupants[index] & ownLayerBits()) != 0
                          : (m_pHexFlags[index] & (EnemyTroop | OwnTroop | AlliedTroop)) != 0;
  }
  int ownLayerBits() const { return (EnemyBits | OwnBits | AlliedBits) << m_noDomain; }
  // The same from the troop's record alone.
  void markTroop(const KRVCGame& world, int list, int index, const KRVCTroop& t, std::uint8_t classFlag,
                 std::uint16_t occupantBits) const;
  // A windowed run marks only the troops near the start; the first question about a hex beyond
  // that window marks the rest (marks only ever add bits, so marking a troop twice changes nothing).
  void completeMarks() const;
  bool flood(const KRVCGame& world, Kind kind);
  // The movement points a step's minutes are counted from; 0 when none are counted.
  int minutePoints(const KRVCGame& world) const;
  // waitsInMinutes: the flood counts no minutes and spreads in the route's branch-free loop, which
  // keeps in the minutes byte whether a hex waits to spread (a route's flood always does).
  template <Kind kind, bool routeOnly, bool untilWanted = false, bool waitsInMinutes = routeOnly>
  bool floodAs(const KRVCGame& world);
  // For a run with wanted hexes: the least cost of a way still to be spread from the queue's
  // [head, tail) under the step limit once every wanted hex is reached at no more than it, else -1.
  int wantedSettledCost(std::size_t head, std::size_t tail, int limit, bool waitsInMinutes) const;
  // For a route-only run: whether the flood may reach the target at all, asked before any troop
  // is marked, and whether its cost and every cost below it are final with the queue holding
  // [head, tail) under the step limit.
  bool mayReachTarget(const KRVCGame& world);
  // For a route-only run that marks every troop: whether a troop fills the target, which closes it.
  bool isTargetFilled(const KRVCGame& world);
  // How the troops of a country are marked; false when they are not marked at all.
  bool classOfCountry(const KRVCGame& world, int country, std::uint8_t& flag, std::uint16_t& bits) const;
  template <typename Visit>
  void forEachMarkedList(const KRVCGame& world, Visit visit) const;
  bool isTargetSettled(int targetHex, std::size_t head, std::size_t tail, int limit) const;
  // For a route-only run whose target is not reached yet: whether no way can ever reach it.
  bool isTargetCutOff(int targetHex, int start);
  const std::uint8_t* stepMinutesTable(int points);
  bool isForeignOwner(const KRVCGame& world, int owner) const;
  bool canBoardAt(const KRVCGame& world, int col, int row) const;
  bool hasMaps() const { return !m_hexes.empty(); }
  bool contains(int col, int row) const { return col >= 0 && row >= 0 && col < m_nWidth && row < m_nHeight; }
  // The maps keep a border of closed hexes around the map, so the flood never tests the edges.
  int stride() const { return m_nWidth + 2; }
  int indexOf(int col, int row) const { return col + 1 + (row + 1) * stride(); }
  // The column and row of an index, looked up rather than divided out in the flood's loop.
  int colOf(int index) const { return static_cast<int>((*m_places)[index] & 0xFFFF) - 1; }
  int rowOf(int index) const { return static_cast<int>((*m_places)[index] >> 16) - 1; }
  // The places of a map size depend on nothing else: every search of that size shares one table.
  using PlaceTable = std::vector<std::uint32_t>;
  static std::shared_ptr<const PlaceTable> placesFor(int width, int height);

  // Per-hex maps of the last run, (width + 2) x (height + 2) each. Beyond the last run's window
  // they hold their unreached values; the flags and occupants there are filled in when first asked.
  int m_nWidth = 0;
  int m_nHeight = 0;
  // What the flood reads and writes of a hex, together in one place.
  struct HexState {
    std::int32_t cost = kUnreachedCost;
    std::uint16_t steps = kUnreachedSteps;
    std::uint8_t minutes = kUnreachedMinutes;
    std::uint8_t terrain = 0;  // entry cost for this run, 0 where the searcher cannot enter
  };
  // The flood reads and writes a hex as one little-endian word: cost, steps, minutes, terrain.
  static constexpr int kStepsShift = 32;
  static constexpr int kMinutesShift = 48;
  static constexpr int kTerrainShift = 56;
  static_assert(sizeof(HexState) == 8 && offsetof(HexState, steps) == kStepsShift / 8 &&
                offsetof(HexState, minutes) == kMinutesShift / 8 && offsetof(HexState, terrain) == kTerrainShift / 8);
  static_assert(std::endian::native == std::endian::little);
  static constexpr std::uint64_t kMinutesBits = std::uint64_t{0xFF} << kMinutesShift;
  static constexpr std::uint64_t kTerrainBits = std::uint64_t{0xFF} << kTerrainShift;
  // A flood that counts no minutes keeps in their byte whether the hex waits to spread its values.
  static constexpr std::uint8_t kRouteWaiting = 0;
  static constexpr std::uint8_t kRouteSpread = kUnreachedMinutes;
  // A flood that counts no minutes steps from a hex of the given cost onto its six neighbours at
  // once, each of them nextSteps from the start and queued only where fits (under the limit, which
  // holds for all six: the target is none of them; known before the step, which then carries no
  // test of it). The
  // neighbours: left and right of here, the two above side by side from above, the two below side
  // by side from below. Returns the queued ones as bits in the order they lie in memory: left,
  // right, upper left, upper right, lower left, lower right (taking them apart into the order that
  // decides ties cost more than picking them out of this one). Always in line: as a call, at -O2,
  // its loads and stores of the neighbours' words went through the stack. Word by word reads and
  // writes each hex as a word of its own; otherwise the two hexes side by side above and below are
  // read and written as one (see spreadRouteRoundAs).
  template <bool fits, bool wordByWord>
  [[gnu::always_inline]] static std::uint32_t stepOntoNeighbours(HexState* here, HexState* above, HexState* below,
                                                                 std::uint32_t cost, int zocShift, int nextSteps);
  // The bit of stepOntoNeighbours' answer for each neighbour in the order that decides ties.
  static constexpr std::array<int, 6> kQueuedBitOf = {0, 1, 2, 4, 3, 5};
  // Spreads a flood that counts no minutes (a route's or a range's) from the queue entries
  // [head, end), queuing at tail, which has room for six entries per hex spread; false once the
  // flood is to stop (a route's target found walled off).
  // Kept out of line, so that the loop has the registers to itself.
  [[gnu::noinline]] bool spreadRouteRound(const KRVCGame& world, std::size_t& head, std::size_t end, std::size_t& tail,
                                          int& limit, int targetHex, int start);
  // Its loop, in the way that runs faster on the machine: with AVX2 (wide) each hex is read and
  // written as a word of its own and a hex's six neighbours are queued with one shuffle; without
  // it the compiler would take those apart into more instructions than the narrow way's.
  template <bool wide>
  [[gnu::always_inline]] bool spreadRouteRoundAs(const KRVCGame& world, std::size_t& head, std::size_t end,
                                                 std::size_t& tail, int& limit, int targetHex, int start);
  // The step from a hex on the window's edge or next to the target: the window widens first; a hex
  // next to the target then takes the step that may reach it (Done), any other the plain step.
  enum class SpecialStep { Plain, Done, Stop };
  [[gnu::noinline, gnu::cold]] SpecialStep stepFromSpecialHex(const KRVCGame& world, std::uint32_t entry, int nextSteps,
                                                              int targetHex, int start, int& limit, std::size_t& tail);
  // Widens the window for a hex on its edge about to spread; false when a route's flood finds its
  // target walled off instead.
  template <bool routeOnly>
  [[gnu::noinline, gnu::cold]] bool widenWindowAt(const KRVCGame& world, int here, int targetHex, int start);
  // The same for a hex whose neighbours may hold the target, one neighbour at a time in that order
  // (the limit falls to nextSteps once the target is queued), queuing at tail. Seldom asked: kept
  // out of line, away from the registers of the flood's loop.
  [[gnu::noinline, gnu::cold]] void stepNearTarget(int here, std::uint32_t parity, std::uint32_t cost, int zocShift, int nextSteps,
                                                   int targetHex, int& limit, std::int32_t* queue, std::size_t& tail);
  std::vector<HexState> m_hexes;
  mutable std::vector<std::uint8_t> m_pHexFlags;
  // A flag the flood alone reads: the hex lies on the window's edge (in m_exact, not in m_inner),
  // so that it widens the window before spreading from there. The flood reads a hex's flags anyway,
  // which makes this cheaper than testing the hex's column and row against the inner box.
  static constexpr std::uint8_t kWindowEdge = 0x80;
  // Another the branch-free loop alone reads, set on the target's neighbours while it runs: a hex that
  // may step onto the target takes the slow step, found by the same test as the window's edge.
  static constexpr std::uint8_t kNextToTarget = 0x40;
  static_assert(((kWindowEdge | kNextToTarget) & (StartHex | EnemyTroop | OwnTroop | AlliedTroop | EnemyZoc | NextToEnemy)) == 0);
  // Sets (or clears) kNextToTarget on the target's neighbours.
  void markNextToTarget(int targetHex, bool on);
  mutable std::vector<std::uint16_t> m_pOccupants;
  std::vector<std::uint8_t> m_pChanged;  // improved since the hex last spread its values
  // Whether a flood has written m_pChanged since it was last cleared: one that counts no minutes
  // never does.
  bool m_bChangedWritten = false;
  std::vector<std::int32_t> m_queue;     // hex index, row parity in the top bit; kept for its room
  static constexpr std::uint32_t kOddRow = 0x80000000u;  // a queue entry's row parity
  // The route's flood writes a hex's six neighbours' entries as one store of eight: the queue keeps
  // room for the two more.
  static constexpr std::size_t kQueueSlack = 2;
  static_assert(kOddRow == 1u << 31, "the route's flood reads the parity as the entry's top bit");
  // The queue entries of a hex's six neighbours in the order that decides ties: left, right, upper
  // left, lower left, upper right, lower right; odd rows lie half a hex to the right.
  static std::array<std::uint32_t, 6> neighbourEntries(int here, std::uint32_t parity, int stride) {
    const int shift = parity != 0 ? 1 : 0;
    const std::uint32_t other = parity ^ kOddRow;
    return {static_cast<std::uint32_t>(here - 1) | parity,
            static_cast<std::uint32_t>(here + 1) | parity,
            static_cast<std::uint32_t>(here - stride - 1 + shift) | other,
            static_cast<std::uint32_t>(here + stride - 1 + shift) | other,
            static_cast<std::uint32_t>(here - stride + shift) | other,
            static_cast<std::uint32_t>(here + stride + shift) | other};
  }
  std::vector<std::uint8_t> m_pSeen;     // hexes met by the target's reach check, cleared after it
  std::vector<std::int32_t> m_cutOffHexes;   // the hexes the target's check has met
  std::vector<std::int32_t> m_cutOffPending;  // those of them whose neighbours it has still to look at
  // The marks of the compact copy's tiles, kept from one run of a troop pass to the next.
  mutable KRVCTroopMarkPatches m_markPatches;
  std::shared_ptr<const PlaceTable> m_places;  // per index: (row + 1) << 16 | (col + 1)

  // What the last run wrote (the next run resets it), where its terrain and marks are complete,
  // the troops it has marked and the hexes whose neighbours all lie in the window.
  mutable HexBox m_written;
  HexBox m_stateWritten;  // where the last run wrote the hexes' states: its terrain boxes and the start
  HexBox m_exact;
  HexBox m_troopBox;
  HexBox m_inner;
  int m_nWindowRadius = 0;
  mutable bool m_bMarksPending = false;
  KRVCLandCosts m_landCosts;  // asked afresh in each run outside a troop pass
  std::vector<std::uint8_t> m_rowCosts;  // a map row's costs from them, as copyTerrainRow reads them
  bool m_bLandCostsFresh = false;
  std::uint8_t m_stepMinutes[256];
  int m_nStepMinutesPoints = -1;

  std::int32_t m_nSettledCost = kAllSettled;
  std::uint64_t m_nSpread = 0;  // the queue entries the last run took, for the flood counts
  bool m_bSpreadEveryWay = false;
  // The last run's flood counted no minutes and kept its waiting hexes in their byte: the minutes
  // are written from the costs once it ends.
  bool m_bMinutesFromCosts = false;
  std::vector<std::int32_t> m_wantedIndexes;

  const KRVCOptimizeProc* m_pPartner = nullptr;
  std::int32_t m_nResultCol = -1;
  std::int32_t m_nResultRow = -1;
  std::int32_t m_noBoardWeapon = 0;
};
