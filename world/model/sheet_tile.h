// Which tile of a picture sheet a hex's values name, shared by the game's and the editor's map
// windows. Sheets are grids of square tiles of the hex size. A map or saved game may give a hex a
// picture, owner or overlay value beyond its sheet; a copy from there draws nothing and would leave
// what was drawn at that place before, so the windows ask here first.
#pragma once

#include <optional>

#include "world/model/point.h"

// A sheet counted in whole tiles, for a caller that looks up many hexes on one sheet: the answers
// are those of the functions below for the sheet and tile size it was made from.
struct KRVCSheetGrid {
  int columns = 0, rows = 0;

  static KRVCSheetGrid of(int s, int width, int height) {
    return s > 0 && width >= 0 && height >= 0 ? KRVCSheetGrid{width / s, height / s} : KRVCSheetGrid{};
  }
  bool holds(int col, int row) const { return col >= 0 && row >= 0 && col < columns && row < rows; }
  // Inline: the mini-map asks it for every hex of each redraw.
  std::optional<KRVCPoint> terrainTile(int picture, int ownPicture, int row) const {
    if (!holds(picture, 0)) picture = ownPicture;
    if (!holds(0, row)) row = 0;
    if (!holds(picture, row)) return std::nullopt;
    return KRVCPoint{picture, row};
  }
};

// Whether tile (col, row) of size s lies wholly inside a sheet of width x height pixels.
bool isTileOnSheet(int col, int row, int s, int width, int height);

// The tile a hex's terrain is drawn from: (picture, row) when it is on the sheet. A picture beyond
// the sheet gives way to the terrain's own picture and a row beyond it (an owner, the frame) to row 0,
// unowned and plain; none when even that is not on the sheet.
std::optional<KRVCPoint> terrainTile(int picture, int ownPicture, int row, int s, int width, int height);
