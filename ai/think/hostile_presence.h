// Where a side sees troops it may fight: the hexes holding a troop of a side not friendly to it that
// it sees, kept as sums over the map's rectangles. A try that looks for such troops within some rings
// of a hex can so tell at once that there is none: a hex k rings away lies at most k columns and k
// rows away. Nothing a think pass does moves a troop or changes what a side sees, so one table serves
// a whole pass.
#pragma once

#include <cstdint>
#include <vector>

class KRVCGame;

class KRVCHostilePresence {
 public:
  KRVCHostilePresence(const KRVCGame& world, int country);

  // False only when no hostile troop the side sees stands within `rings` of (col, row).
  bool mayBeWithin(int col, int row, int rings) const;

 private:
  // Hostile hexes in columns [0, col) and rows [0, row).
  std::int32_t sumBefore(int col, int row) const {
    return m_sums[static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width + 1) + static_cast<std::size_t>(col)];
  }

  int m_width = 0;
  int m_height = 0;
  std::vector<std::int32_t> m_sums;  // (width + 1) x (height + 1)
};
