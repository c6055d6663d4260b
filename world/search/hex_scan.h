// The walk over a hexagonal area ring by ring, from the centre outwards, handing each on-map hex to
// a visit; subclasses decide what a visit collects and how the end orders or picks the results.
#pragma once

#include <cstdint>
#include <vector>

#include "world/model/point.h"
#include "world/model/troop_ref.h"

struct KRVCHexScanResult {
  std::int16_t col = 0;
  std::int16_t row = 0;
  std::int32_t value = 0;  // sort key: a cost, a distance or a score
  std::int32_t extra = 0;  // the subclass's own data (a building, a packed troop reference, ...)
};
static_assert(sizeof(KRVCHexScanResult) == 12);

class KRVCHexScan {
 public:
  KRVCHexScan() = default;
  virtual ~KRVCHexScan() = default;
  KRVCHexScan(const KRVCHexScan&) = delete;
  KRVCHexScan& operator=(const KRVCHexScan&) = delete;

  // Walks the rings 0..radius around (col, row). A centre off the map is refused: nothing is visited
  // and neither begin nor end runs.
  void run(int col, int row, int radius);

  std::vector<KRVCHexScanResult>& getResults() { return m_results; }
  const std::vector<KRVCHexScanResult>& getResults() const { return m_results; }
  bool getResultHex(int i, int& col, int& row) const;

  // Stable sorts by value; among equal values the hex met first in the walk (the nearer one) stays first.
  void sortByValue();
  void sortByValueDescending();

  int getRing() const { return m_nRing; }
  void setMinimumRing(int ring) { m_nMinimumRing = ring; }

 protected:
  virtual void visit(int col, int row) {}
  virtual void begin() {}
  virtual void end() {}
  virtual void hook(int, int) {}
  // A scan whose visits find nothing away from a few known hexes may list them here and return
  // true: the walk then visits only those, in the order, ring and place it would have met them.
  // Each hex is listed once; hexes off the map or out of range are passed over.
  virtual bool listCandidateHexes(std::vector<KRVCPoint>& hexes) const { return false; }

  void addResult(int col, int row, std::int32_t value, std::int32_t extra);
  // Picks one result at random from the shared pool into (col, row); both stay as they are when the
  // list is empty.
  void pickRandomResult(std::int32_t& col, std::int32_t& row);
  // Sorts by value, then moves about one entry in four to a random place.
  void sortAndShuffle();
  void stopWalk() { m_bStop = 1; }
  // The troops on the hex's layers as the world lists them, in a list the scan reuses from visit to
  // visit (most visits meet a troop, and each would otherwise allocate); valid until the next call.
  const std::vector<KRVCTroopRef>& listTroopsAt(int col, int row);

  std::vector<KRVCHexScanResult> m_results;
  std::int32_t m_nCentreCol = 0;
  std::int32_t m_nCentreRow = 0;
  std::int32_t m_nRadius = 0;
  std::int32_t m_nRing = 0;  // ring of the hex being visited; not reset by run, so a scan runs once
  std::int32_t m_nSide = 0;
  std::int32_t m_nStep = 0;
  std::int32_t m_nMinimumRing = 0;
  std::uint8_t m_bStop = 0;

 private:
  void visitHex(int col, int row) { visit(col, row); }
  std::vector<KRVCTroopRef> m_hexTroops;
  void walkRings(int col, int row, int radius);
  void visitCandidates(int col, int row, int radius, const std::vector<KRVCPoint>& hexes);
};
