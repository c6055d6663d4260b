#include "game_map_pictures.h"
#include "side_colours.h"
#include "connection_tile.h"

#include <algorithm>
#include <cmath>

namespace {

Rgb night(Rgb p) { return {static_cast<std::uint8_t>(p.r * 45 / 100), static_cast<std::uint8_t>(p.g * 50 / 100), static_cast<std::uint8_t>(p.b * 75 / 100)}; }
Rgb dim(Rgb p) { return mix(p, {60, 60, 60}, 50); }
template <class F>
Canvas recoloured(Canvas c, F f) {
  c.transform([&](Rgb p) { return (p.r | p.g | p.b) ? f(p) : p; });  // black stays the key
  return c;
}

// Road sheet of the game: rows 0-3 road, river, deep river, frozen river; 4-7 the same framed;
// 8-15 the same darkened.
Canvas roadSheet(int s, bool atNight) {
  Canvas c(64 * s, 16 * s);
  const Rgb colours[4] = {{150, 120, 80}, {70, 130, 220}, {30, 80, 190}, {200, 225, 245}};
  const int widths[4] = {s / 8, s / 5, s / 4, s / 5};
  for (int row = 0; row < 16; ++row)
    for (int bits = 0; bits < 64; ++bits) {
      Rgb colour = colours[row % 4];
      if (row >= 8) colour = dim(colour);
      if (atNight) colour = night(colour);
      connectionTile(c, bits, bits * s, row * s, s, std::max(widths[row % 4], 2), colour);
      if ((row % 8) >= 4) c.frame(bits * s, row * s, s, s, {60, 60, 60});
    }
  return c;
}

// Bridges over water: column = image offset (0..3), row owner + 1, rows 9.. destroyed.
Canvas bridgeSheet(int s) {
  Canvas c(4 * s, 18 * s);
  for (int row = 0; row < 18; ++row)
    for (int i = 0; i < 4; ++i) {
      const int x = i * s, y = row * s;
      const Rgb deck = row >= 9 ? Rgb{90, 70, 50} : Rgb{170, 140, 100};
      c.fill(x + 1, y + s / 3, s - 2, s / 3, deck);
      c.fill(x + 1, y + s / 3, s - 2, 2, kSides[row % 9]);
      c.fill(x + 1, y + 2 * s / 3 - 2, s - 2, 2, kSides[row % 9]);
      if (row >= 9) c.fill(x + s / 2 - 2, y + s / 3, 4, s / 3, {30, 30, 30});
    }
  return c;
}

// Shore edges: column = edge direction 0..5; row 0 plain, row 1 framed.
Canvas beachSheet(int s) {
  Canvas c(6 * s, 2 * s);
  for (int row = 0; row < 2; ++row)
    for (int d = 0; d < 6; ++d) {
      const int x = d * s, y = row * s, cx = x + s / 2, cy = y + s / 2;
      const int ex = cx + kReach[d][0] * s / 32, ey = cy + kReach[d][1] * s / 32;
      c.disc((cx + 2 * ex) / 3, (cy + 2 * ey) / 3, s / 6, {230, 215, 160});
    }
  return c;
}

// Hex marks (effect sheet): 9 columns x 5 rows of tiles.
Canvas effectSheet(int s) {
  Canvas c(9 * s, 5 * s);
  auto ring = [&](int col, int row, Rgb colour, int inset) {
    for (int k = 0; k < 2; ++k) c.frame(col * s + inset + k, row * s + inset + k, s - 2 * (inset + k), s - 2 * (inset + k), colour);
  };
  auto dot = [&](int col, int row, Rgb colour, int r) { c.disc(col * s + s / 2, row * s + s / 2, r, colour); };
  // Reach: a light dotted edge, so that the map stays readable under a wide range.
  auto dotted = [&](int col, int row, Rgb colour) {
    for (int k = 2; k < s - 2; k += 3) {
      c.set(col * s + k, row * s + 1, colour);
      c.set(col * s + k, row * s + s - 2, colour);
      c.set(col * s + 1, row * s + k, colour);
      c.set(col * s + s - 2, row * s + k, colour);
    }
  };
  dotted(0, 0, {250, 230, 60});             // reach
  dotted(6, 0, {250, 150, 40});             // reach, high speed
  dotted(0, 4, {170, 170, 120});            // late reach
  dotted(1, 4, {190, 140, 100});            // late reach, high speed
  ring(4, 0, {255, 255, 255}, 0);           // blink
  ring(3, 0, {240, 40, 200}, 2);            // target of the pending order
  dot(7, 3, {120, 200, 255}, s / 5);        // end of a queued normal route
  dot(6, 3, {120, 200, 255}, s / 10);       // queued normal route
  dot(7, 4, {255, 170, 80}, s / 5);         // end of a queued fast route
  dot(6, 4, {255, 170, 80}, s / 10);        // queued fast route
  ring(2, 0, {255, 40, 40}, 2);             // command target
  dot(8, 0, {255, 255, 120}, s / 6);        // entered path
  c.fill(8 * s, 2 * s, s, s, {20, 24, 32}); // off the map
  c.frame(8 * s, 2 * s, s, s, {20, 24, 33});
  thickLine(c, 5 * s + 2, 2, 6 * s - 3, s - 3, 2, {40, 40, 40});  // destroyed building
  thickLine(c, 5 * s + 2, s - 3, 6 * s - 3, 2, 2, {40, 40, 40});
  return c;
}

// Jamming (rows 0-1) and interception (rows 2-3) ranges, one column per edge bit 0..27 of a hex in
// a range. Bit 0 marks a hex inside the range and draws nothing, so that a range shows as its
// outline rather than as a grid of strokes over every hex. Bits 1-6 are the two edges that a hex on
// one side of the ring turns outwards; bits 7-11 the edge that a corner hex of an inner boundary
// turns inwards. Bit 12 stands for both an outer corner and an inner one, so it draws
// nothing, like the bits no range sets.
Canvas rangeSheet(int s) {
  Canvas c(28 * s, 4 * s);
  const Rgb own[2] = {{255, 120, 255}, {120, 255, 255}}, enemy[2] = {{255, 60, 60}, {255, 160, 40}};
  // Hex edges by direction (0 west, 1 south-west, 2 south-east, 3 east, 4 north-east, 5 north-west).
  // The map shows each hex as the upper three quarters of its box, the rest being covered by the
  // next row, which stands half a hex aside: so an edge is a side of that brick, the upper and lower
  // ones split at the middle, and the outline of a range runs on without gaps.
  auto edge = [&](int x, int y, int d, Rgb colour) {
    const int right = s - 1, half = s / 2, bottom = s * 3 / 4 - 1;
    const int ends[6][4] = {{0, 0, 0, bottom},          {0, bottom, half - 1, bottom}, {half, bottom, right, bottom},
                            {right, 0, right, bottom},  {half, 0, right, 0},           {0, 0, half - 1, 0}};
    c.line(x + ends[d][0], y + ends[d][1], x + ends[d][2], y + ends[d][3], colour);
  };
  // The directions of the ring's sides' outward edges, side by side, and of its corners.
  const int sideEdges[6][2] = {{0, 1}, {0, 5}, {5, 4}, {4, 3}, {3, 2}, {2, 1}};
  const int cornerDirection[6] = {0, 5, 4, 3, 2, 1};
  const int outerBitSide[7] = {-1, 1, 2, 3, 4, 5, 0};  // bit 1..6 -> side
  for (int row = 0; row < 4; ++row)
    for (int i = 1; i <= 11; ++i) {
      const Rgb colour = (row % 2 == 0) ? own[row / 2] : enemy[row / 2];
      const int x = i * s, y = row * s;
      if (i <= 6) {
        for (const int d : sideEdges[outerBitSide[i]]) edge(x, y, d, colour);
      } else {
        edge(x, y, (cornerDirection[i - 7] + 3) % 6, colour);
      }
    }
  return c;
}

Canvas supplySheet(int s) {
  Canvas c(64 * s, s);
  for (int bits = 0; bits < 64; ++bits) connectionTile(c, bits, bits * s, 0, s, std::max(s / 10, 1), {255, 230, 0});
  return c;
}

Canvas actionMarks() {
  // 22 marks of 10 x 10: 0 waiting, 1-18 order codes 4-21, 20 move, 21 fast move.
  Canvas c(220, 10);
  for (int m = 0; m < 22; ++m) {
    const Rgb face = m == 0 ? Rgb{120, 120, 120} : m >= 20 ? Rgb{60, 170, 255} : Rgb{240, 200, 40};
    c.fill(10 * m, 0, 10, 10, face);
    c.frame(10 * m, 0, 10, 10, {20, 20, 20});
    if (m >= 20) c.triangle(10 * m + 2, 2, 10 * m + 2, 8, 10 * m + 8, 5, m == 21 ? Rgb{255, 255, 255} : Rgb{20, 40, 80});
    else for (int k = 0; k < (m % 5) + 1; ++k) c.set(10 * m + 2 + k, 5, {20, 20, 20});
  }
  return c;
}

Canvas productionMark() {
  Canvas c(24, 12);
  c.disc(6, 6, 5, {255, 220, 0});
  c.disc(18, 6, 5, {255, 120, 0});
  return c;
}

// Explosion and bomb frames: 32 px rows y = 0 (explosion) and y = 32 (bomb); 16 px in row y = 64,
// explosion from x = 0, bomb from x = 128.
Canvas bombSheet() {
  Canvas c(256, 80);
  auto burst = [&](int x, int y, int s, int k) {
    const int r = 2 + k * s / 16;
    c.disc(x + s / 2, y + s / 2, std::min(r, s / 2 - 1), k < 5 ? Rgb{255, 200, 40} : Rgb{150, 140, 130});
    c.disc(x + s / 2, y + s / 2, std::max(r / 2, 1), k < 5 ? Rgb{255, 250, 220} : Rgb{110, 100, 90});
  };
  auto bomb = [&](int x, int y, int s, int k) {
    if (k < 2) c.disc(x + s / 2, y + s / 4 + k * s / 4, s / 8 + 1, {40, 40, 40});
    else burst(x, y, s, k);
  };
  for (int k = 0; k < 8; ++k) {
    burst(32 * k, 0, 32, k);
    bomb(32 * k, 32, 32, k);
    burst(16 * k, 64, 16, k);
    bomb(128 + 16 * k, 64, 16, k);
  }
  return c;
}

Canvas megaBomb(int s) {
  Canvas c(8 * s, s);
  for (int k = 0; k < 8; ++k) c.disc(k * s + s / 2, s / 2, std::min(2 + k * s / 14, s / 2 - 1), k < 6 ? Rgb{255, 120, 30} : Rgb{120, 110, 100});
  return c;
}

Canvas paletteBackground(Rgb face, const char* pattern) {
  Canvas c(152, 216);
  c.fill(0, 0, 144, 208, face);
  c.bevel(0, 0, 144, 208, false, face);
  c.fill(6, 32, 132, 2, mix(face, {255, 255, 255}, 40));
  (void)pattern;
  for (int y = 8; y < 216; ++y)
    for (int x = 144; x < 152; ++x)
      if ((x + y) % 2 == 0) c.set(x, y, {16, 16, 16});
  for (int y = 208; y < 216; ++y)
    for (int x = 8; x < 144; ++x)
      if ((x + y) % 2 == 0) c.set(x, y, {16, 16, 16});
  return c;
}

}  // namespace

void drawGameMapSheets(const std::function<void(const Canvas&, const std::string&)>& save) {
  for (const int s : {16, 32}) {
    const std::string n = std::to_string(s);
    // The day sheet keeps the editor's first eight rows and adds the darkened ones.
    save(roadSheet(s, false), "bmp/road_" + n + ".bmp");
    save(roadSheet(s, true), "bmp/road_" + n + "n.bmp");
    const Canvas bridge = bridgeSheet(s), beach = beachSheet(s);
    save(bridge, "bmp/bridge" + n + ".bmp");
    save(recoloured(bridge, night), "bmp/bridge" + n + "n.bmp");
    save(recoloured(bridge, dim), "bmp/bridge" + n + "_d.bmp");
    save(recoloured(recoloured(bridge, dim), night), "bmp/bridge" + n + "_dn.bmp");
    save(beach, "bmp/beach" + n + ".bmp");
    save(recoloured(beach, night), "bmp/beach" + n + "n.bmp");
    save(recoloured(beach, dim), "bmp/beach" + n + "_d.bmp");
    save(recoloured(recoloured(beach, dim), night), "bmp/beach" + n + "_dn.bmp");
    save(effectSheet(s), "bmp/effect_" + n + ".bmp");
    save(rangeSheet(s), "bmp/ecmint" + n + ".bmp");
    save(megaBomb(s), "bmp/megabomb_" + n + ".bmp");
  }
  save(supplySheet(32), "bmp/HOKYUBIG.BMP");
  save(supplySheet(16), "bmp/HOKYUMDL.BMP");
  save(actionMarks(), "bmp/actionmark.bmp");
  save(productionMark(), "bmp/seisan.bmp");
  save(bombSheet(), "bmp/bomb.bmp");
  Canvas bg(64, 64, {36, 40, 52});
  for (int y = 0; y < 64; y += 8)
    for (int x = (y / 8 % 2) * 8; x < 64; x += 16) bg.fill(x, y, 8, 8, {42, 46, 60});
  save(bg, "bmp/bg.bmp");
  Canvas quick(226, 96, {24, 32, 56});
  quick.bevel(0, 0, 226, 96, false, {24, 32, 56});
  for (int row = 0; row < 5; ++row) quick.fill(8, 18 * row + 3, 210, 17, {34, 44, 74});
  save(quick, "bmp/quicktroop.bmp");
  save(paletteBackground({56, 68, 92}, "com"), "bmp/com_bg.bmp");
  {  // the merge and split dialog: two troop panels, the unit strips and the value boxes
    Canvas merge(438, 127, {206, 210, 218});
    for (const int x : {4, 234}) merge.bevel(x, 4, 200, 66, true, {226, 230, 238});
    merge.fill(8, 72, 160, 16, {180, 186, 198});
    merge.fill(270, 72, 160, 16, {180, 186, 198});
    for (const int b : {72, 286}) {
      merge.frame(b - 1, 26, 24, 14, {120, 126, 140});
      merge.frame(b + 56, 26, 24, 14, {120, 126, 140});
    }
    save(merge, "bmp/merge.bmp");
  }
  save(paletteBackground({68, 60, 92}, "auto"), "bmp/auto_bg.bmp");
}
