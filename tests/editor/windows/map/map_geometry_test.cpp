#include <gtest/gtest.h>

#include <vector>

#include "editor/windows/map/map_geometry.h"

namespace {

struct HitCase {
  const char* name;
  int hexSize;
  KRVCPoint origin;
  int x, y;
  KRVCPoint expected;
};

// Points inside boxes, in the band where two rows interlock, at its corners, on odd and even rows,
// with even and odd origin rows.
TEST(MapGeometry, PixelToHexOnOddAndEvenRows) {
  const HitCase cases[] = {
      {"centre of (0,0)", 32, {0, 0}, 16, 16, {0, 0}},
      {"centre of odd row (0,1)", 32, {0, 0}, 32, 24 + 16, {0, 1}},
      {"left half of odd row belongs to the row's column -1", 32, {0, 0}, 10, 24 + 16, {-1, 1}},
      {"band top-right corner of (0,1) goes to upper-right (1,0)", 32, {0, 0}, 16 + 31, 24, {1, 0}},
      {"band rx = s-1 always upper", 32, {0, 0}, 16 + 31, 24 + 7, {1, 0}},
      {"band rx = 0 always upper-left", 32, {0, 0}, 16, 24 + 7, {0, 0}},
      {"band near the middle stays", 32, {0, 0}, 16 + 16, 24 + 1, {0, 1}},
      {"even row band, upper-left of (1,2)", 32, {0, 0}, 32, 48, {0, 1}},
      {"even row band, upper-right of (1,2)", 32, {0, 0}, 32 + 31, 48, {1, 1}},
      {"odd origin row flips parity", 32, {5, 3}, 10, 16, {4, 3}},
      {"odd origin row, shifted hex", 32, {5, 3}, 32, 16, {5, 3}},
      {"wide view", 16, {0, 0}, 8 + 8, 12 + 8, {0, 1}},
      {"wide view band upper-right", 16, {2, 2}, 23, 12, {3, 2}},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const KRVMECViewGeometry g{c.hexSize, c.origin};
    EXPECT_EQ(g.pixelToHex(c.x, c.y), c.expected);
  }
}

// Every hex box's centre maps back to its own cell, at both sizes and with scrolled origins.
TEST(MapGeometry, BoxCentresRoundTrip) {
  for (int s : {16, 32})
    for (KRVCPoint origin : {KRVCPoint{0, 0}, KRVCPoint{3, 1}, KRVCPoint{-2, -3}})
      for (int row = origin.y; row < origin.y + 6; ++row)
        for (int col = origin.x; col < origin.x + 6; ++col) {
          const KRVMECViewGeometry g{s, origin};
          const KRVCPoint p = g.hexToPixel(col, row);
          if (p.x < 0 || p.y < 0) continue;
          EXPECT_EQ(g.pixelToHex(p.x + s / 2, p.y + s / 2), KRVCPoint(col, row)) << s << " " << col << "," << row;
        }
}

TEST(MapGeometry, VisibleSizeAndMapArea) {
  const KRVMECViewGeometry big{32, {0, 0}}, wide{16, {0, 0}};
  EXPECT_EQ(big.visibleSize(800, 600), KRVCPoint((800 - 16) / 32, (600 - 8) / 24));
  EXPECT_EQ(wide.visibleSize(800, 600), KRVCPoint((800 - 8) / 16, (600 - 4) / 12));
  EXPECT_EQ(mapPixelSize(64, 64, 32), KRVCPoint(2064, 1544));
  EXPECT_EQ(mapPixelSize(64, 64, 16), KRVCPoint(1032, 772));
}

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
