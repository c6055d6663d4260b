#include "world/rules/ring_stencils.h"

#include <limits>

#include "world/model/game.h"
#include "world/search/hex_scan.h"

namespace {

class RecordingScan : public KRVCHexScan {
 public:
  explicit RecordingScan(std::vector<KRVCRingHex>& hexes) : m_hexes(hexes) {}

 protected:
  void visit(int col, int row) override {
    m_hexes.push_back({static_cast<std::int16_t>(col - m_nCentreCol), static_cast<std::int16_t>(row - m_nCentreRow),
                       static_cast<std::uint8_t>(m_nRing), static_cast<std::uint8_t>(m_nSide),
                       static_cast<std::uint8_t>(m_nStep)});
  }

 private:
  std::vector<KRVCRingHex>& m_hexes;
};

}  // namespace

const std::vector<KRVCRingHex>* KRVCRingStencils::find(int radius, int rowParity) {
  const KRVCGame* world = getGame();
  if (radius < 0 || radius > std::numeric_limits<std::uint8_t>::max() || world == nullptr) return nullptr;
  std::vector<Learnt>& byRadius = m_learnt[rowParity & 1];
  if (static_cast<int>(byRadius.size()) <= radius) byRadius.resize(radius + 1);
  Learnt& learnt = byRadius[radius];
  if (!learnt.tried) {
    // The walk clips the area to the map, so it is learnt around a centre whose whole area lies on it.
    const KRVCMapSize size = world->getMapSize();
    const int col = radius;
    const int row = radius + ((radius & 1) != (rowParity & 1) ? 1 : 0);
    learnt.whole = col + radius < size.width && row + radius < size.height;
    if (learnt.whole) {
      RecordingScan scan(learnt.hexes);
      scan.run(col, row, radius);
    }
    // A map too small now stays too small: a new map comes with new side maps and their stencils.
    learnt.tried = true;
  }
  return learnt.whole ? &learnt.hexes : nullptr;
}
