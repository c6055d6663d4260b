#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "world/model/hex_geometry.h"

namespace {

struct NeighbourCase {
  int col, row, direction, width, height;
  KRVCPoint expected;
};

TEST(HexGeometry, NeighboursOnOddAndEvenRowsAndAtTheEdges) {
  const NeighbourCase cases[] = {
      {0, 0, 1, 10, 10, {-1, -1}},  // lower left of the corner is off the map
      {0, 1, 1, 10, 10, {0, 2}},    // an odd row's lower left stays in column 0
      {3, 4, 4, 10, 10, {3, 3}},
      {3, 4, 0, 10, 10, {2, 4}},
      {3, 4, 1, 10, 10, {2, 5}},
      {3, 4, 2, 10, 10, {3, 5}},
      {3, 4, 3, 10, 10, {4, 4}},
      {3, 4, 5, 10, 10, {2, 3}},
      {3, 5, 1, 10, 10, {3, 6}},
      {3, 5, 2, 10, 10, {4, 6}},
      {3, 5, 4, 10, 10, {4, 4}},
      {3, 5, 5, 10, 10, {3, 4}},
      {9, 3, 2, 10, 10, {-1, -1}},  // odd row at the right edge
      {9, 3, 3, 10, 10, {-1, -1}},
      {9, 2, 2, 10, 10, {9, 3}},
      {5, 0, 4, 10, 10, {-1, -1}},  // top edge
      {5, 9, 1, 10, 10, {-1, -1}},  // bottom edge
      {4, 4, 6, 10, 10, {4, 4}},    // no direction: the hex itself
      {4, 4, -1, 10, 10, {4, 4}},
      {10, 4, 7, 10, 10, {-1, -1}},  // ...only when it is on the map
  };
  for (const auto& c : cases) {
    KRVCPoint out;
    getNeighbourHex(out, c.col, c.row, c.direction, {c.width, c.height});
    EXPECT_EQ(out, c.expected) << c.col << "," << c.row << " dir " << c.direction;
  }
}

TEST(HexGeometry, DistanceCases) {
  struct Case {
    KRVCPoint a, b;
    int expected;
  } const cases[] = {
      {{2, 1}, {3, 3}, 2}, {{2, 2}, {3, 4}, 2}, {{2, 2}, {4, 4}, 3}, {{5, 5}, {5, 5}, 0},
      {{0, 0}, {9, 0}, 9}, {{0, 0}, {0, 9}, 9}, {{3, 3}, {0, 0}, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(getHexDistance(c.a, c.b), c.expected);
}

// The closed formula agrees with a walk over the neighbour rule on every pair of a small map.
TEST(HexGeometry, DistanceEqualsStepsAlongNeighbours) {
  const KRVCMapSize size{11, 12};
  for (int start = 0; start < size.width * size.height; ++start) {
    const KRVCPoint a(start % size.width, start / size.width);
    std::vector<int> steps(size.width * size.height, -1);
    std::deque<KRVCPoint> queue{a};
    steps[start] = 0;
    while (!queue.empty()) {
      const KRVCPoint p = queue.front();
      queue.pop_front();
      for (int d = 0; d < kHexDirections; ++d) {
        KRVCPoint n;
        getNeighbourHex(n, p.x, p.y, d, size);
        if (n.x < 0 || steps[hexIndex(n.x, n.y, size)] >= 0) continue;
        steps[hexIndex(n.x, n.y, size)] = steps[hexIndex(p.x, p.y, size)] + 1;
        queue.push_back(n);
      }
    }
    for (int i = 0; i < size.width * size.height; ++i) {
      const KRVCPoint b(i % size.width, i / size.width);
      ASSERT_EQ(getHexDistance(a, b), steps[i]) << a.x << "," << a.y << " to " << b.x << "," << b.y;
      ASSERT_EQ(getHexDistance(b, a), steps[i]);
    }
  }
}

TEST(HexGeometry, NeighbourAndOppositeDirectionReturn) {
  const KRVCMapSize size{8, 8};
  for (int d = 0; d < kHexDirections; ++d) {
    for (const KRVCPoint p : {KRVCPoint(3, 3), KRVCPoint(4, 4)}) {
      KRVCPoint n, back;
      getNeighbourHex(n, p.x, p.y, d, size);
      getNeighbourHex(back, n.x, n.y, oppositeDirection(d), size);
      EXPECT_EQ(back, p) << "direction " << d;
    }
  }
}

}  // namespace
