#include "ai/think/hostile_presence.h"

#include <algorithm>
#include <vector>

#include "world/model/game.h"
#include "world/model/hex_geometry.h"

bool seesHostileTroopWithin(const KRVCGame& world, int country, int col, int row, int rings) {
  if (rings < 0) return false;
  const KRVCMapSize size = world.getMapSize();
  // A hex k rings away lies at most k columns and k rows away.
  const int col0 = std::max(col - rings, 0);
  const int row0 = std::max(row - rings, 0);
  const int col1 = static_cast<int>(std::min<long long>(static_cast<long long>(col) + rings, size.width - 1));
  const int row1 = static_cast<int>(std::min<long long>(static_cast<long long>(row) + rings, size.height - 1));
  const KRVCPoint centre(col, row);
  std::vector<KRVCTroopRef> troops;
  for (int r = row0; r <= row1; ++r) {
    for (int c = col0; c <= col1; ++c) {
      // The troops a scan lists on the hex, taken as the scans that fight them take them.
      troops.clear();
      if (world.listHexTroops(c, r, troops) == 0 || getHexDistance(centre, KRVCPoint(c, r)) > rings) continue;
      for (const KRVCTroopRef& t : troops) {
        if (!world.isFriendlyCountry(country, t.country) && world.isTroopVisibleTo(country, t)) return true;
      }
    }
  }
  return false;
}
