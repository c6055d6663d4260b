#include "world/model/sheet_tile.h"

bool isTileOnSheet(int col, int row, int s, int width, int height) {
  return s > 0 && col >= 0 && row >= 0 && col < width / s && row < height / s;
}

std::optional<KRVCPoint> terrainTile(int picture, int ownPicture, int row, int s, int width, int height) {
  if (!isTileOnSheet(picture, 0, s, width, height)) picture = ownPicture;
  if (!isTileOnSheet(0, row, s, width, height)) row = 0;
  if (!isTileOnSheet(picture, row, s, width, height)) return std::nullopt;
  return KRVCPoint{picture, row};
}
