/*
 * Answers a single tile lookup by building a KRVCSheetGrid from the sheet's size and asking it
 * once.
 */
#include "world/model/sheet_tile.h"

bool isTileOnSheet(int col, int row, int s, int width, int height) { return KRVCSheetGrid::of(s, width, height).holds(col, row); }

std::optional<KRVCPoint> terrainTile(int picture, int ownPicture, int row, int s, int width, int height) {
  return KRVCSheetGrid::of(s, width, height).terrainTile(picture, ownPicture, row);
}
