#include <gtest/gtest.h>

#include <vector>

#include "editor/windows/map/map_geometry.h"

namespace {

TEST(MapGeometry, HexLinesConnectNeighbours) {
  struct LineCase {
    KRVCPoint from, to;
    std::vector<KRVCPoint> expected;
  };
  const LineCase cases[] = {
      {{2, 2}, {6, 3}, {{2, 2}, {3, 2}, {4, 2}, {5, 2}, {5, 3}, {6, 3}}},
      {{1, 1}, {3, 6}, {{1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {3, 6}}},
      {{4, 4}, {4, 4}, {{4, 4}}},
      {{5, 2}, {2, 2}, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
      {{3, 5}, {3, 2}, {{3, 5}, {3, 4}, {3, 3}, {3, 2}}},
  };
  for (const LineCase& c : cases) EXPECT_EQ(hexLine(c.from, c.to), c.expected);
  // Any line: starts and ends where asked, and each step reaches a neighbour.
  for (KRVCPoint to : {KRVCPoint{9, 1}, KRVCPoint{0, 9}, KRVCPoint{8, 8}, KRVCPoint{1, 0}, KRVCPoint{7, 3}}) {
    const std::vector<KRVCPoint> line = hexLine({4, 4}, to);
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.front(), KRVCPoint(4, 4));
    EXPECT_EQ(line.back(), to);
    for (std::size_t i = 1; i < line.size(); ++i)
      EXPECT_EQ(getHexDistance(line[i - 1], line[i]), 1) << to.x << "," << to.y << " step " << i;
  }
}

// The direction from a cell towards the previous one is the neighbour direction that leads there.
TEST(MapGeometry, LineDirectionPointsAtThePreviousCell) {
  for (KRVCPoint c : {KRVCPoint{4, 4}, KRVCPoint{4, 5}})
    for (int d = 0; d < kHexDirections; ++d) {
      const KRVCPoint p = stepHex(c.x, c.y, d);
      EXPECT_EQ(lineDirection(c, p), d) << c.y << " " << d;
    }
}

TEST(MapGeometry, PasteRowsKeepTheHexShape) {
  // Selection starting on an odd row pasted at an even anchor row: odd rows start one to the left.
  EXPECT_EQ(pasteRowStart(5, 4, 3, 0), 5);
  EXPECT_EQ(pasteRowStart(5, 4, 3, 1), 4);
  // Even selection onto an odd anchor row: one to the right.
  EXPECT_EQ(pasteRowStart(5, 3, 2, 1), 6);
  // Same parity: unchanged.
  EXPECT_EQ(pasteRowStart(5, 3, 1, 1), 5);
}

}  // namespace
