// A troop's whole decision flood read at a building and around it without flooding from the troop.
// The decision flood marks no troops and counts no minutes, so every cost it gives up to the least
// entry cost times its step limit is the cheapest way's (decision_search.h), and that depends only on
// the terrain and on which bridges are closed to the searcher. A flood from the building with no step
// limit gives the cheapest way from the building to every hex; the way back from a hex to the building
// enters the same hexes but the hex itself, and the building instead: so a troop's cheapest way to the
// building is the building's entry cost plus the least such cost of a hex next to the troop (that is
// its first step). Such maps are kept per building and kind of searcher for the calling thread, and
// dropped when the terrain, the bridges or the alliances no longer match those they were flooded on.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "world/model/point.h"
#include "world/search/troop_range_scan.h"

class KRVCGame;
struct KRVCTroop;

// What the kept maps can say of one read: sure (and then the whole flood's answer) or not.
struct KRVCKeptRead {
  bool sure = false;
  std::int32_t cost = -1;  // -1 unreached; for a reach read, 0 when reached
};

class KRVCKeptBuildingDistances {
 public:
  // The maps of the calling thread (the think passes' thread keeps them from minute to minute).
  static KRVCKeptBuildingDistances& ofThisThread();

  // Drops every map when the world no longer matches what they were flooded on. Asked once before
  // the reads of a pass: nothing a pass does changes the terrain, bridges or alliances.
  void check(const KRVCGame& world);
  void forget();

  // Whether the troop's map to the hex is kept (a read of it floods nothing).
  bool isKept(const KRVCGame& world, int list, int troop, KRVCPoint target) const;
  // The cost troop (list, index) reaches (col, row) at in its whole decision flood.
  KRVCKeptRead costTo(const KRVCGame& world, int list, int troop, KRVCPoint target);
  // Whether that flood reaches hex, a hex near the building at `building`, which it reaches at
  // costToBuilding (a sure read of costTo).
  KRVCKeptRead reachesNear(const KRVCGame& world, int list, int troop, KRVCPoint building, std::int32_t costToBuilding,
                           KRVCPoint hex);

  // How many maps have been flooded since the thread began (for the tests and the measuring tools).
  std::uint64_t floodedMaps() const { return m_flooded; }

 private:
  struct DistanceMap;
  struct Searcher;
  struct WorldStamp;
  // The key of the troop's map to the hex; false when the troop cannot move (it has none).
  bool keyOf(const KRVCGame& world, int list, int troop, KRVCPoint target, std::uint64_t& key) const;
  Searcher searcherOf(const KRVCGame& world, int list, const KRVCTroop& troop) const;
  // The troop's map to the hex, flooded when not kept; null when the troop cannot move.
  const DistanceMap* mapTo(const KRVCGame& world, int list, int troop, KRVCPoint target);
  // The step limit of the troop's decision flood times the least entry cost: up to it that flood's
  // costs are the cheapest ways'.
  static long long exactBound(const KRVCTroop& troop, const DistanceMap& map);

  std::unique_ptr<WorldStamp> m_stamp;
  std::map<std::uint64_t, std::shared_ptr<const DistanceMap>> m_maps;
  std::vector<std::uint64_t> m_order;  // keys in the order they were flooded, the oldest dropped first
  std::size_t m_keptHexes = 0;
  std::uint64_t m_flooded = 0;
};

// Sure reads of a decision's flood at a few hexes, for a scan that reads no others: a hex not given
// reads as unreached. The decision flood marks no troops, so no hex lies next to an enemy for it.
class KRVCKeptDecisionReads : public KRVCTroopRangeScan::CostReads {
 public:
  void add(KRVCPoint hex, std::int32_t cost) { m_reads.push_back({hex, cost}); }
  std::int32_t getCost(int col, int row) const override;
  bool isNextToEnemy(int, int) const override { return false; }

 private:
  struct Read {
    KRVCPoint hex;
    std::int32_t cost;
  };
  std::vector<Read> m_reads;
};
