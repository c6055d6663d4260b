/*
 * Composes the editor's sheets in memory and passes each with its relative path to the caller's
 * save function, which decides where it goes. Connection and mark sheets are drawn at cell sizes
 * 16 and 32 by the same code, with measures derived from the size.
 */
#include "editor_map_pictures.h"
#include "connection_tile.h"

#include <algorithm>

namespace {

Canvas connectionSheet(int s) {
  // Columns: connection bits 0..63. Rows: road, river, deep river, frozen river; then the same four
  // with the hex frame.
  Canvas c(64 * s, 8 * s);
  const Rgb colours[4] = {{150, 120, 80}, {70, 130, 220}, {30, 80, 190}, {200, 225, 245}};
  const int widths[4] = {s / 8, s / 5, s / 4, s / 5};
  for (int row = 0; row < 8; ++row)
    for (int bits = 0; bits < 64; ++bits) {
      // Column 0 has no bits, so no band is drawn there. For s = 16 the widths are 2, 3, 4 and 3.
      connectionTile(c, bits, bits * s, row * s, s, std::max(widths[row % 4], 2), colours[row % 4]);
      // Comes after the tile so that the frame lies over the band ends.
      if (row >= 4) c.frame(bits * s, row * s, s, s, {60, 60, 60});
    }
  return c;
}

Canvas markSheet(int s) {
  // 0 tool preview, 1 label marker, 2 off the map, 3 picked or blinking.
  Canvas c(4 * s, s);
  const Rgb preview{250, 230, 60}, label{255, 255, 255}, picked{240, 40, 40};
  c.frame(0, 0, s, s, preview);
  // A second frame one pixel further in makes the border two pixels thick.
  c.frame(1, 1, s - 2, s - 2, preview);
  c.fill(s + s / 2 - 1, s / 8, 2, s / 2, label);
  c.fill(s + s / 2 + 1, s / 8, s / 4, s / 6, {240, 60, 60});
  c.fill(2 * s, 0, s, s, {40, 44, 56});
  c.frame(3 * s, 0, s, s, picked);
  c.frame(3 * s + 1, 1, s - 2, s - 2, picked);
  return c;
}

Canvas layerSquares() {
  Canvas c(20, 4);
  const Rgb colours[5] = {{240, 240, 240}, {120, 200, 80}, {80, 160, 240}, {240, 200, 40}, {240, 80, 80}};
  for (int i = 0; i < 5; ++i) c.fill(4 * i, 0, 4, 4, colours[i]);
  return c;
}

}  // namespace

void drawEditorMapSheets(const std::function<void(const Canvas&, const std::string&)>& save) {
  save(connectionSheet(16), "bmp/road_16.bmp");
  save(connectionSheet(32), "bmp/road_32.bmp");
  save(markSheet(16), "bmp/markhex_16.bmp");
  save(markSheet(32), "bmp/markhex_32.bmp");
  save(layerSquares(), "bmp/maplayer.bmp");
}
