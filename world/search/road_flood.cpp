#include "world/search/road_flood.h"

#include <bit>

#include "world/model/game.h"

namespace {

// The flood leaves a hex in this order.
constexpr int kRoadOrder[kHexDirections] = {DirLeft, DirRight, DirUpperLeft, DirLowerLeft, DirUpperRight, DirLowerRight};

constexpr int roadBit(int direction) { return 1 << direction; }

// The direction of a set holding exactly one road bit, else -1.
int singleDirection(std::uint8_t bits) {
  const unsigned roads = bits & 0x3Fu;
  return std::has_single_bit(roads) ? std::countr_zero(roads) : -1;
}

}  // namespace

KRVCRoadFlood::KRVCRoadFlood(int country) : m_noCountry(country) {
  const KRVCMapSize size = getGame()->getMapSize();
  m_nWidth = size.width;
  m_nHeight = size.height;
  const std::size_t hexes = static_cast<std::size_t>(m_nWidth) * m_nHeight;
  m_distance.assign(hexes, -1);
  m_roadBits.assign(hexes, 0);
  m_pruneVisit.assign(hexes, 0);
}

std::uint8_t KRVCRoadFlood::getRoadBits(int col, int row) const {
  return contains(col, row) ? m_roadBits[indexOf(col, row)] : 0;
}

std::int32_t KRVCRoadFlood::getDistance(int col, int row) const {
  return contains(col, row) ? m_distance[indexOf(col, row)] : -1;
}

void KRVCRoadFlood::setDistance(int col, int row, std::int32_t distance) {
  if (contains(col, row)) m_distance[indexOf(col, row)] = distance;
}

void KRVCRoadFlood::setRoadBits(int col, int row, std::uint8_t bits) {
  if (contains(col, row)) m_roadBits[indexOf(col, row)] = bits;
}

void KRVCRoadFlood::floodFrom(int col, int row) {
  const KRVCGame& world = *getGame();
  if (!contains(col, row) || !world.isOnMap(col, row)) return;
  const int start = indexOf(col, row);
  m_distance[start] = 0;
  m_roadBits[start] = world.getCell(col, row).m_roads;
  m_queue.clear();
  m_deadEnds.clear();
  m_queue.push_back(start);
  for (std::size_t head = 0; head < m_queue.size(); ++head) {
    const int c = m_queue[head] % m_nWidth;
    const int r = m_queue[head] / m_nWidth;
    const int v = m_distance[m_queue[head]];
    const std::uint8_t roads = world.getCell(c, r).m_roads;
    const bool building = world.findBuildingAt(c, r) != nullptr;
    for (int direction : kRoadOrder) {
      // A building is left in every direction; a road hex only along its own roads.
      if (!building && (roads & roadBit(direction)) == 0) continue;
      const KRVCPoint next = stepHex(c, r, direction);
      const int back = oppositeDirection(direction);
      const StepResult result = stepOnto(world, next.x, next.y, v, roadBit(back));
      if (result == Entered) m_queue.push_back(indexOf(next.x, next.y));
      if (result == DeadEnd && !building) {
        m_deadEnds.push_back({static_cast<std::int16_t>(next.x), static_cast<std::int16_t>(next.y), static_cast<std::int16_t>(back)});
      }
    }
    const int only = singleDirection(roads);
    if (!building && only >= 0) {
      m_deadEnds.push_back({static_cast<std::int16_t>(c), static_cast<std::int16_t>(r), static_cast<std::int16_t>(only)});
    }
  }
  for (const DeadEndRecord& end : m_deadEnds) prune(world, end);
}

KRVCRoadFlood::StepResult KRVCRoadFlood::stepOnto(const KRVCGame& world, int col, int row, int distance, int requiredBit) {
  if (!contains(col, row)) return NotEntered;
  const int hex = indexOf(col, row);
  // Unreached (-1) counts as infinitely far.
  if (static_cast<std::uint32_t>(m_distance[hex]) <= static_cast<std::uint32_t>(distance + 1)) return NotEntered;
  const KRVCBuilding* b = world.findBuildingAt(col, row);
  if (b != nullptr) {
    if (b->m_owner == 0 || b->m_destroyed != 0 || !world.isFriendlyCountry(m_noCountry, b->m_owner - 1)) return DeadEnd;
  } else if ((world.getCell(col, row).m_roads & requiredBit) == 0) {
    return DeadEnd;
  }
  // A friendly intact building is entered whatever its own road byte says.
  m_distance[hex] = distance + 1;
  m_roadBits[hex] = world.getCell(col, row).m_roads;
  return Entered;
}

void KRVCRoadFlood::prune(const KRVCGame& world, const DeadEndRecord& end) {
  // Road bytes need not agree between neighbours: one-way links can lead a walk round a loop of
  // single-road hexes forever, so a walk ends when it would go on from a hex it has already entered.
  ++m_nPruneWalk;
  int col = end.col;
  int row = end.row;
  int direction = end.direction;
  while (contains(col, row)) {
    const int hex = indexOf(col, row);
    if (m_pruneVisit[hex] == m_nPruneWalk) return;
    m_pruneVisit[hex] = m_nPruneWalk;
    m_distance[hex] = -1;
    const KRVCPoint next = stepHex(col, row, direction);
    if (!contains(next.x, next.y)) return;
    col = next.x;
    row = next.y;
    std::uint8_t& bits = m_roadBits[indexOf(col, row)];
    bits = static_cast<std::uint8_t>(bits & ~roadBit(oppositeDirection(direction)));
    if (world.findBuildingAt(col, row) != nullptr) return;
    direction = singleDirection(bits);
    if (direction < 0) return;
  }
}
