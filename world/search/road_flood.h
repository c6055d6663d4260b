// A side's road network: floods from a hex along road links and through the side's and its allies'
// intact buildings, then unreaches the branches that end blind back to the nearest junction or
// building. The supply lines are drawn from what it reaches.
#pragma once

#include <cstdint>
#include <vector>

class KRVCGame;

class KRVCRoadFlood {
 public:
  explicit KRVCRoadFlood(int country);
  KRVCRoadFlood(const KRVCRoadFlood&) = delete;
  KRVCRoadFlood& operator=(const KRVCRoadFlood&) = delete;

  // Floods and prunes from one start hex; later floods build on the distances of earlier ones. A
  // start off the map is refused and changes nothing.
  void floodFrom(int col, int row);

  // The queries read off-map hexes as unreached.
  bool isReached(int col, int row) const { return getDistance(col, row) != -1; }
  std::uint8_t getRoadBits(int col, int row) const;
  std::int32_t getDistance(int col, int row) const;
  void setDistance(int col, int row, std::int32_t distance);
  void setRoadBits(int col, int row, std::uint8_t bits);

 private:
  enum StepResult { NotEntered = 0, Entered = 1, DeadEnd = 2 };
  struct DeadEndRecord {
    std::int16_t col;
    std::int16_t row;
    std::int16_t direction;  // the way back into the network
  };

  StepResult stepOnto(const KRVCGame& world, int col, int row, int distance, int requiredBit);
  void prune(const KRVCGame& world, const DeadEndRecord& end);
  bool contains(int col, int row) const { return col >= 0 && row >= 0 && col < m_nWidth && row < m_nHeight; }
  int indexOf(int col, int row) const { return col + row * m_nWidth; }

  std::int32_t m_noCountry;
  int m_nWidth;
  int m_nHeight;
  std::vector<std::int32_t> m_distance;  // road steps from the nearest start; -1 unreached
  std::vector<std::uint8_t> m_roadBits;  // road bits kept after pruning
  std::vector<std::int32_t> m_queue;
  std::vector<DeadEndRecord> m_deadEnds;
  std::vector<std::uint32_t> m_pruneVisit;  // the number of the prune walk that last entered the hex
  std::uint32_t m_nPruneWalk = 0;
};
