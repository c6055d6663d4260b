/*
 * Checks the arithmetic between view pixels and hex cells for boxes of 32 and 16 pixels. A table
 * fixes the cell for chosen pixels, a second test turns cells into boxes and back, and the last
 * one works out view and map sizes. They share one layout: rows lie three quarters of a box apart,
 * and odd map rows are shifted right by half a box.
 */
#include <gtest/gtest.h>

#include "world/model/view_geometry.h"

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
TEST(ViewGeometry, PixelToHexOnOddAndEvenRows) {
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
    const KRVCViewGeometry g{c.hexSize, c.origin};
    EXPECT_EQ(g.pixelToHex(c.x, c.y), c.expected);
  }
}

// Every hex box's centre maps back to its own cell, at both sizes and with scrolled origins.
TEST(ViewGeometry, BoxCentresRoundTrip) {
  for (int s : {16, 32})
    for (KRVCPoint origin : {KRVCPoint{0, 0}, KRVCPoint{3, 1}, KRVCPoint{-2, -3}})
      for (int row = origin.y; row < origin.y + 6; ++row)
        for (int col = origin.x; col < origin.x + 6; ++col) {
          const KRVCViewGeometry g{s, origin};
          const KRVCPoint p = g.hexToPixel(col, row);
          // Boxes that start left of or above the view are passed over, so only pixels inside it
          // are asked about.
          if (p.x < 0 || p.y < 0) continue;
          EXPECT_EQ(g.pixelToHex(p.x + s / 2, p.y + s / 2), KRVCPoint(col, row)) << s << " " << col << "," << row;
        }
}

TEST(ViewGeometry, VisibleSizeAndMapArea) {
  const KRVCViewGeometry big{32, {0, 0}}, wide{16, {0, 0}};
  // Half a box and a quarter box come off before the division: 784 / 32 gives 24 columns and 592 /
  // 24 gives 24 rows, the remainders dropped.
  EXPECT_EQ(big.visibleSize(800, 600), KRVCPoint((800 - 16) / 32, (600 - 8) / 24));
  EXPECT_EQ(wide.visibleSize(800, 600), KRVCPoint((800 - 8) / 16, (600 - 4) / 12));
  // 64 * 32 + 16 = 2064 and 64 * 24 + 8 = 1544: the shifted rows and the last row stick out.
  EXPECT_EQ(mapPixelSize(64, 64, 32), KRVCPoint(2064, 1544));
  EXPECT_EQ(mapPixelSize(64, 64, 16), KRVCPoint(1032, 772));
}

}  // namespace
