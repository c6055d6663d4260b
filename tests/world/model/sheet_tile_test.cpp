#include <gtest/gtest.h>

#include <optional>

#include "world/model/sheet_tile.h"

namespace {

// The 32 px land sheet of the sample pictures: 16 pictures, a plain row and a framed row.
constexpr int kWidth = 16 * 32, kHeight = 2 * 32;

struct TileCase {
  const char* name;
  int picture, ownPicture, row, s, width, height;
  std::optional<KRVCPoint> expected;
};

// A picture or a row beyond the sheet gives way to the terrain's own picture and row 0, each on its
// own; the last column and row still count, a partial column at the edge does not.
TEST(SheetTile, APictureOrRowBeyondTheSheetGivesWayToTheTerrainsOwnPlainPicture) {
  const TileCase cases[] = {
      {"on the sheet", 3, 5, 1, 32, kWidth, kHeight, KRVCPoint{3, 1}},
      {"last column and row", 15, 5, 1, 32, kWidth, kHeight, KRVCPoint{15, 1}},
      {"first column beyond", 16, 5, 1, 32, kWidth, kHeight, KRVCPoint{5, 1}},
      {"far beyond, a whole u16", 65535, 5, 0, 32, kWidth, kHeight, KRVCPoint{5, 0}},
      {"row beyond: row 0", 3, 5, 2, 32, kWidth, kHeight, KRVCPoint{3, 0}},
      {"owner row beyond a building sheet", 3, 5, 17, 32, kWidth, 9 * 32, KRVCPoint{3, 0}},
      {"both beyond", 40, 5, 9, 32, kWidth, kHeight, KRVCPoint{5, 0}},
      {"negative picture", -1, 5, 0, 32, kWidth, kHeight, KRVCPoint{5, 0}},
      {"a partial column is no tile", 16, 2, 0, 32, kWidth + 31, kHeight, KRVCPoint{2, 0}},
      {"16 px sheet", 20, 4, 1, 16, 16 * 16, 2 * 16, KRVCPoint{4, 1}},
      {"own picture beyond too", 16, 16, 0, 32, kWidth, kHeight, std::nullopt},
      {"sheet not loaded", 0, 0, 0, 32, 0, 0, std::nullopt},
      {"sheet lower than a tile", 0, 0, 0, 32, kWidth, 31, std::nullopt},
  };
  for (const TileCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(terrainTile(c.picture, c.ownPicture, c.row, c.s, c.width, c.height), c.expected);
  }
}

// Overlay values (roads, rivers, supply lines) are drawn only where the sheet has the tile.
TEST(SheetTile, AnOverlayTileIsOnTheSheetOnlyWhollyInside) {
  const int roadWidth = 64 * 32, roadHeight = 16 * 32;
  EXPECT_TRUE(isTileOnSheet(63, 15, 32, roadWidth, roadHeight));
  EXPECT_FALSE(isTileOnSheet(64, 0, 32, roadWidth, roadHeight));
  EXPECT_FALSE(isTileOnSheet(255, 0, 32, roadWidth, roadHeight));
  EXPECT_FALSE(isTileOnSheet(1, 16, 32, roadWidth, roadHeight));
  EXPECT_FALSE(isTileOnSheet(-1, 0, 32, roadWidth, roadHeight));
  EXPECT_FALSE(isTileOnSheet(0, 0, 0, roadWidth, roadHeight)) << "no tile size, no tile";
}

}  // namespace
