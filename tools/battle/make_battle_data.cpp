// Writes the battle scene's data folder of our own: a unit record for every weapon of the sample
// weapon table, plain silhouettes by unit kind in KRSX sheets, weapon and effect sheets,
// explosions, ground, sea and sky backgrounds, the window masks, the frame picture and the icons.
// usage: krv_make_battle_data <weapon.dat (UTF-8)> <output folder>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "battle/skirmex_data.h"
#include "platform/core/cp932.h"
#include "tools/battle/sheet_painter.h"
#include "tools/pictures/canvas.h"
#include "tools/pictures/side_colours.h"

namespace {

namespace fs = std::filesystem;

// The silhouettes that can be drawn. A new one needs a case in both paintShape and bodyColour:
// without them the first draws nothing and the second falls back to grey.
enum class Shape { Infantry, Tank, Vehicle, Launcher, Jets, Bomber, Warhead, Helicopter, Ship, Carrier, Submarine };

// Ties a weapon's unit record to its sheet. Kind and category are copied into the record, and the
// category also picks the cell layout and the number of colour variants. In the record, effect[1]
// goes to slot 1 and effect[0] to the other slots.
struct Look {
  int category;
  int kind;  // background rule
  int effect[2];
  Shape shape;
};

// A rectangle in sheet pixels, with x and y at its top left corner.
struct Cell {
  int x, y, w, h;
};

// What a weapon looks like, chosen from its domain and unit class in the weapon table.
Look lookOf(const std::string& domain, const std::string& unitClass) {
  // The four air and sea domains are tested first, and anything else falls through to the ground
  // classes. Each branch ends in a default, so an unknown class still gets a picture: in the high
  // domain it becomes a jet without effects, on the ground a plain vehicle.
  auto is = [&](const char* name) { return unitClass == name; };
  if (domain == "高空") {
    if (is("弾頭")) return {31, 0, {0, 0}, Shape::Warhead};
    if (is("爆撃機")) return {7, 0, {13, 13}, Shape::Bomber};
    if (is("戦闘機")) return {1, 0, {36, 38}, Shape::Jets};
    if (is("要撃機")) return {1, 0, {38, 36}, Shape::Jets};
    if (is("攻撃機")) return {1, 0, {40, 36}, Shape::Jets};
    return {8, 0, {0, 0}, Shape::Jets};
  }
  // All helicopters share category 5 and second effect 16; only the first effect depends on the
  // class, with 0 for classes other than the two named.
  if (domain == "低空") return {5, 1, {is("攻撃ﾍﾘ") ? 42 : is("対潜ﾍﾘ") ? 76 : 0, 16}, Shape::Helicopter};
  if (domain == "海中") return {21, 4, {77, 77}, Shape::Submarine};
  if (domain == "海上") {
    if (is("ｲｰｼﾞｽ巡洋艦")) return {20, 2, {62, 11}, Shape::Ship};
    if (is("駆逐艦")) return {20, 2, {11, 62}, Shape::Ship};
    if (is("ﾌﾘｹﾞｰﾄ")) return {22, 2, {12, 11}, Shape::Ship};
    return {30, 2, {is("揚陸艦") ? 16 : 0, 0}, Shape::Carrier};
  }
  if (is("歩兵") || is("工作部隊")) return {0, 2, {16, 16}, Shape::Infantry};
  if (is("主力戦車")) return {2, 2, {1, 16}, Shape::Tank};
  if (is("歩兵戦闘車")) return {4, 2, {2, 16}, Shape::Tank};
  if (is("自走砲")) return {3, 2, {11, 16}, Shape::Tank};
  if (is("自走ﾛｹｯﾄ砲")) return {3, 2, {9, 16}, Shape::Launcher};
  if (is("対空車両")) return {6, 2, {21, 16}, Shape::Tank};
  if (is("自走対空ﾐｻｲﾙ")) return {6, 2, {37, 16}, Shape::Launcher};
  if (is("弾道ﾐｻｲﾙ車両")) return {6, 2, {67, 16}, Shape::Launcher};
  return {4, 2, {is("補給車") ? 0 : 17, 16}, Shape::Vehicle};
}

// The cells a sheet of the category's animation family holds.
std::vector<Cell> cellsOf(int category, int& width, int& rows) {
  // Returns the cells and sets the sheet size through the two references. Size and cells must
  // agree: in the default layout the columns add up to 160 + 136 = 296 and the rows to 80 + 44 =
  // 68 + 56 = 124.
  switch (category) {
    case 3: width = 408, rows = 124; return {{0, 0, 220, 80}, {220, 0, 188, 68}, {220, 68, 154, 56}, {0, 80, 122, 44}};
    case 5: {
      width = 496, rows = 320;
      std::vector<Cell> cells;
      // Four sizes in columns (160 + 136 + 112 + 88 = 496), each with four cells stacked from the
      // top at its own height, so the smallest start at rows 0, 44, 88 and 132. The four cells of
      // one size must stay together in the list, because the list index later serves as the rotor
      // frame.
      const Cell sizes[4] = {{0, 0, 160, 80}, {160, 0, 136, 68}, {296, 0, 112, 56}, {408, 0, 88, 44}};
      for (Cell c : sizes)
        for (int r = 0; r < 4; ++r) cells.push_back({c.x, r * c.h, c.w, c.h});
      return cells;
    }
    case 1: case 7: case 8: case 9: case 36: case 37: width = 320, rows = 120; return {{0, 0, 320, 120}};
    case 20: case 21: case 22: case 30: width = 360, rows = 160; return {{0, 0, 360, 160}};
    case 31: width = 72, rows = 18; return {{0, 0, 18, 18}, {18, 0, 18, 18}, {36, 0, 18, 18}, {54, 0, 18, 18}};
    default: width = 296, rows = 124; return {{0, 0, 160, 80}, {160, 0, 136, 68}, {160, 68, 112, 56}, {0, 80, 88, 44}};
  }
}

// Scales a point given in a 100 x 100 box to the cell.
struct Box {
  // The cell's own offset is added to positions, so one drawing works in each cell size: x(50) in
  // the cell at 160 with width 136 is 160 + 68 = 228.
  Cell c;
  int x(double u) const { return c.x + int(u * c.w / 100.0); }
  int y(double v) const { return c.y + int(v * c.h / 100.0); }
  // Sizes never fall below one pixel, so thin parts survive in small cells: 3 units of a 18 pixel
  // cell would otherwise round down to 0.
  int w(double u) const { return std::max(1, int(u * c.w / 100.0)); }
  int h(double v) const { return std::max(1, int(v * c.h / 100.0)); }
};

// Silhouettes face left: the enemy stands on the left of the defender's window.
void paintShape(SheetPainter& p, Shape shape, Cell cell, Rgb body, int frame) {
  // Draws one silhouette in units of a 100 x 100 box. Later shapes cover earlier ones, so details
  // such as wheels and windows have to follow the body. The frame number matters to the helicopter
  // alone.
  const Box b{cell};
  const Rgb dark = mix(body, {20, 20, 20}, 55), light = mix(body, {255, 255, 255}, 30);
  switch (shape) {
    case Shape::Infantry:
      // Three soldiers 28 units apart, starting at 12, 40 and 68. Each weapon begins 10 units to
      // the left of its soldier, the first at 2, still inside the box.
      for (int i = 0; i < 3; ++i) {
        const double x0 = 12 + i * 28;
        p.ellipse(b.x(x0 + 8), b.y(22), b.w(5), b.h(8), {220, 180, 140});
        p.rect(b.x(x0 + 3), b.y(32), b.w(11), b.h(38), body);
        p.rect(b.x(x0 + 3), b.y(70), b.w(4), b.h(26), dark);
        p.rect(b.x(x0 + 10), b.y(70), b.w(4), b.h(26), dark);
        p.rect(b.x(x0 - 10), b.y(42), b.w(20), b.h(4), {40, 40, 40});
      }
      break;
    case Shape::Tank:
    case Shape::Vehicle:
    case Shape::Launcher:
      // Hull, running gear and wheels are common to the three ground shapes; only the part on top
      // tells them apart.
      p.rect(b.x(8), b.y(45), b.w(84), b.h(30), body);
      p.rect(b.x(4), b.y(72), b.w(92), b.h(16), dark);
      // Wheel centres run from 12 to 87 with radius 6, so they end at 93, within the dark band
      // that spans 4 to 96.
      for (int i = 0; i < 6; ++i) p.ellipse(b.x(12 + i * 15), b.y(84), b.w(6), b.h(10), {50, 50, 50});
      if (shape == Shape::Tank) {
        p.ellipse(b.x(55), b.y(40), b.w(22), b.h(16), light);
        p.rect(b.x(0), b.y(36), b.w(40), b.h(5), dark);
      } else if (shape == Shape::Launcher) {
        p.triangle(b.x(30), b.y(45), b.x(80), b.y(45), b.x(40), b.y(8), light);
      } else {
        p.rect(b.x(15), b.y(28), b.w(40), b.h(18), light);
      }
      break;
    case Shape::Jets:
    case Shape::Bomber:
      // Three aircraft, the middle one 40 units lower. A bomber is 34 long at a spacing of 30, so
      // neighbours overlap by 4 units across and the height step keeps them apart. The last one
      // ends at 64 + 34 = 98, inside the box.
      for (int i = 0; i < 3; ++i) {
        const double ox = 4 + i * 30, oy = 12 + (i % 2) * 40;
        const double len = shape == Shape::Bomber ? 34 : 26;
        p.ellipse(b.x(ox + len / 2), b.y(oy + 10), b.w(len / 2), b.h(6), body);
        p.triangle(b.x(ox + len * 0.35), b.y(oy + 10), b.x(ox + len * 0.8), b.y(oy + 10), b.x(ox + len * 0.75),
                   b.y(oy + 34), dark);
        p.triangle(b.x(ox + len * 0.8), b.y(oy + 8), b.x(ox + len), b.y(oy + 8), b.x(ox + len), b.y(oy - 6), dark);
        p.ellipse(b.x(ox + len * 0.25), b.y(oy + 7), b.w(3), b.h(3), {120, 190, 230});
      }
      break;
    case Shape::Warhead:
      p.ellipse(b.x(50), b.y(50), b.w(40), b.h(22), body);
      p.triangle(b.x(0), b.y(50), b.x(20), b.y(30), b.x(20), b.y(70), {230, 60, 40});
      break;
    case Shape::Helicopter: {
      p.ellipse(b.x(40), b.y(55), b.w(26), b.h(18), body);
      p.rect(b.x(60), b.y(50), b.w(36), b.h(8), dark);
      p.ellipse(b.x(28), b.y(52), b.w(8), b.h(8), {120, 190, 230});
      // The rotor is 30, 40, 50 or 60 units wide and centred on 40, so it seems to turn. Each cell
      // size has four consecutive frames and therefore shows the whole cycle.
      const int blade = 30 + 10 * (frame % 4);
      p.rect(b.x(40 - blade / 2.0), b.y(30), b.w(blade), b.h(4), {40, 40, 40});
      p.rect(b.x(38), b.y(32), b.w(4), b.h(8), dark);
      p.rect(b.x(22), b.y(76), b.w(40), b.h(3), dark);
      break;
    }
    case Shape::Ship:
    case Shape::Carrier:
      // Bow and hull are shared by both ship shapes, with the bow pointing left; the
      // superstructure that follows separates warship from flat deck.
      p.triangle(b.x(0), b.y(60), b.x(14), b.y(85), b.x(14), b.y(60), body);
      p.rect(b.x(14), b.y(60), b.w(84), b.h(25), body);
      p.rect(b.x(14), b.y(80), b.w(84), b.h(5), dark);
      if (shape == Shape::Ship) {
        p.rect(b.x(40), b.y(40), b.w(26), b.h(20), light);
        p.rect(b.x(50), b.y(20), b.w(3), b.h(20), dark);
        p.rect(b.x(18), b.y(52), b.w(14), b.h(8), light);
        p.rect(b.x(6), b.y(54), b.w(14), b.h(2), dark);
      } else {
        p.rect(b.x(20), b.y(48), b.w(70), b.h(12), light);
        p.rect(b.x(70), b.y(30), b.w(14), b.h(18), light);
      }
      break;
    case Shape::Submarine:
      p.ellipse(b.x(50), b.y(62), b.w(46), b.h(12), body);
      p.rect(b.x(40), b.y(40), b.w(14), b.h(16), body);
      p.triangle(b.x(90), b.y(50), b.x(99), b.y(45), b.x(99), b.y(75), dark);
      break;
  }
}

Rgb bodyColour(Shape shape) {
  switch (shape) {
    case Shape::Infantry: return {90, 110, 60};
    case Shape::Tank: case Shape::Vehicle: case Shape::Launcher: return {110, 120, 70};
    case Shape::Jets: case Shape::Bomber: case Shape::Helicopter: return {150, 158, 170};
    case Shape::Warhead: return {200, 200, 205};
    case Shape::Ship: case Shape::Carrier: return {120, 130, 145};
    case Shape::Submarine: return {60, 66, 78};
  }
  // Reached only by a value that is none of the enumerators above, so that each path returns a
  // colour.
  return {128, 128, 128};
}

// Replaces an existing file. Binary mode keeps newline bytes in the data from being translated. If
// the file cannot be opened the stream is already in a failed state, the write does nothing and
// the result is false.
bool writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

// Weapon sheets: flashes in the top band, shells at rows 64 and 80 (one column per pose), missiles
// at row 96, 80 x 80 cells at row 140.
std::string weaponSheet() {
  SheetPainter p(480, 220);
  // Six flashes, 60 pixels apart, grow from 6 x 4 to 26 x 19 in radius and turn from pale yellow
  // to orange. The largest ends at row 47, clear of the shells at row 64.
  for (int f = 0; f < 6; ++f) p.ellipse(60 * f + 30, 28, 6 + 4 * f, 4 + 3 * f, mix({255, 250, 200}, {255, 120, 20}, 15 * f));
  // Two small flashes in the corner reach column 11 at most, left of the first large flash, which
  // begins at 24.
  p.ellipse(6, 6, 5, 3, {255, 240, 160});
  p.ellipse(6, 18, 4, 5, {255, 200, 90});
  for (int pose = 0; pose < 4; ++pose) {
    // The shell is 40, 34, 28 and 22 pixels long from pose to pose. Even the longest, with its
    // glow, ends at 10 + 40 + 6 = 56, inside its 60 pixel column.
    const int len = 40 - 6 * pose;
    for (int row : {64, 80}) {
      p.ellipse(60 * pose + 10 + len / 2, row + 8, len / 2, 3, {230, 210, 120});
      p.ellipse(60 * pose + 10 + len, row + 8, 6, row == 80 ? 5 : 3, {255, 150, 40});
    }
  }
  for (int f = 0; f < 3; ++f) {
    p.ellipse(80 * f + 36, 116, 28, 5, {225, 225, 230});
    p.triangle(80 * f + 4, 116, 80 * f + 14, 111, 80 * f + 14, 121, {220, 60, 40});
    // The exhaust grows from 8 to 12 pixels in radius; at 12 it ends exactly on the 80 pixel
    // column edge, so a larger one would run into the next missile.
    p.ellipse(80 * f + 68, 116, 8 + 2 * f, 6, {255, 160, 40});
  }
  // An upright missile for the cell at row 140: it spans rows 146 to 214 of the 140 to 220
  // available.
  p.ellipse(40, 180, 14, 34, {200, 200, 205});
  p.triangle(40, 146, 30, 160, 50, 160, {220, 60, 40});
  return p.encode();
}

std::string beamSheet() {
  // The beams lie on rows 64 and 80, where weaponSheet has its shells, and run the whole width of
  // the sheet.
  SheetPainter p(480, 220);
  p.rect(0, 64, 480, 3, {120, 255, 255});
  p.rect(0, 80, 480, 3, {200, 255, 255});
  return p.encode();
}

std::string blastSheet() {
  SheetPainter p(404, 149);
  // Drawn from the largest ellipse inwards, as each one covers the middle of the one before. The
  // radius doubles as the mixing percentage, from 70 percent orange outside to 10 percent at the
  // core.
  for (int r = 70; r > 0; r -= 10) p.ellipse(202, 75, r * 3, r, mix({255, 255, 255}, {255, 140, 30}, r));
  return p.encode();
}

std::string smokeSheet(Rgb tint) {
  SheetPainter p(800, 13);
  for (int x = 0; x < 800; ++x) {
    // The strip swells and thins every 37 columns, with a half height of 5 or 6. At 6 it fills
    // rows 0 to 12, exactly the sheet's 13 rows.
    const int half = 2 + (x % 37 < 18 ? 3 : 4);
    for (int y = 6 - half; y <= 6 + half; ++y) p.rect(x, y, 1, 1, mix(tint, {255, 255, 255}, 40 - 5 * std::abs(y - 6)));
  }
  return p.encode();
}

// Eight frames of a fireball turning to smoke, side by side.
std::string burstSheet(int w, int h) {
  SheetPainter p(8 * w, h);
  for (int f = 0; f < 8; ++f) {
    // The ball grows from 35 percent to full size by frame 4 and then stays. For a 60 pixel cell,
    // frame 2 has 0.675 * 30 = 20, less 1, so radius 19; the 1 taken off keeps full size (29)
    // within the cell.
    const double grow = 0.35 + 0.65 * std::min(f, 4) / 4.0;
    const int rx = int(w / 2.0 * grow) - 1, ry = int(h / 2.0 * grow) - 1;
    // The outside is orange up to frame 3, then greys by 25 percent a frame until it is all smoke
    // in frame 7. The bright core fades later, from frame 5, and is left out of the last frame.
    const Rgb outer = f < 4 ? Rgb{240, 110, 30} : mix({240, 110, 30}, {70, 70, 70}, (f - 3) * 25);
    const Rgb inner = f < 5 ? Rgb{255, 240, 160} : mix({255, 200, 90}, {110, 110, 110}, (f - 4) * 30);
    p.ellipse(f * w + w / 2, h / 2, rx, ry, outer);
    if (f < 7) p.ellipse(f * w + w / 2, h / 2 + ry / 6, rx * 6 / 10, ry * 6 / 10, inner);
  }
  return p.encode();
}

// The percentage stops at 100 at the horizon, and the lower bound of 1 keeps a horizon of 0 from
// dividing by zero.
Rgb skyAt(int y, Rgb top, Rgb horizon, int horizonY) { return mix(top, horizon, std::min(100, y * 100 / std::max(1, horizonY))); }

// The background of a number: ground, sea, sky or underwater. Marks along the ground show it scroll.
// The ground reaches up to y = 70 so that the back rows of a ground formation (their feet from
// y = 76 down) stand on it; ships float on a sea whose horizon lies lower, behind their hulls.
Canvas background(int number, int width, int picture) {
  Canvas c(width, 300);
  const bool underwater = number == 65, sky = number == 66 || number == 67, space = number == 68;
  const bool water = number == 6 || number == 13 || number == 26 || number == 5 || number == 62;
  // Used for plain ground only: the numbers repeat in cycles of 13, so background 27 looks like
  // theme 1. The modulus must equal the length of the colour table below.
  const int theme = number % 13;
  // The sea gradient below has 170 and the remaining 130 rows written out, so moving the water
  // horizon means changing those figures as well.
  const int horizon = water ? 170 : 70;
  for (int y = 0; y < 300; ++y) {
    Rgb row;
    if (underwater) row = mix({40, 110, 140}, {10, 40, 70}, y * 100 / 300);
    else if (space) row = mix({5, 5, 30}, {40, 30, 90}, y * 100 / 300);
    else if (sky) row = skyAt(y, {60, 110, 200}, {190, 220, 245}, 300);
    else if (y < horizon) row = skyAt(y, {80, 140, 215}, {200, 225, 240}, horizon);
    else if (water) row = mix({50, 100, 160}, {20, 50, 110}, (y - 170) * 100 / 130);
    else {
      // One colour per theme. Each darkens towards the bottom, reaching about 59 percent of the
      // dark tone in the last row.
      static const Rgb ground[13] = {{110, 160, 70}, {50, 110, 50},  {130, 140, 80}, {120, 110, 100}, {235, 240, 245},
                                     {100, 150, 80}, {60, 110, 170}, {170, 140, 90}, {120, 120, 110}, {140, 150, 90},
                                     {130, 130, 135}, {150, 150, 150}, {120, 125, 130}};
      row = mix(ground[theme], {40, 40, 30}, (y - horizon) * 60 / (300 - horizon));
    }
    c.fill(0, y, width, 1, row);
  }
  const int shift = picture * 20;
  // Marks are placed by arithmetic on x instead of random numbers, so repeated runs give the same
  // picture. In space, x = 120 puts a star at column 120 + 840 % 50 = 160 and row 1560 % 280 =
  // 160.
  for (int x = 0; x < width; x += 60) {
    if (underwater) {
      c.fill(x + shift % 60, 270, 30, 30, {90, 80, 50});
      c.fill(x + 20, 0, 4, 120 + (x % 7) * 10, {60, 140, 170});
    } else if (sky || space) {
      if (space) c.set(x + (x * 7) % 50, (x * 13) % 280, {255, 255, 255});
      else c.disc(x + (x * 7) % 40 + shift, 60 + (x * 11) % 160, 10 + (x % 5) * 3, {245, 248, 252});
    } else if (water) {
      c.fill(x + (x / 60 % 3) * 10, 190 + (x / 60 % 5) * 20, 24, 2, {200, 220, 240});
    } else {
      c.fill(x, horizon, 2, 300 - horizon, mix({40, 40, 30}, {255, 255, 255}, 15));
      // Some themes also carry something standing on the horizon: trees for 1, blocks for 9 and
      // 10, hills for 2 and 3.
      if (theme == 1) c.triangle(x + 20, horizon, x + 44, horizon, x + 32, horizon - 28, {30, 80, 30});
      if (theme == 9 || theme == 10) c.fill(x + 10, horizon - 36 + (x % 4) * 6, 30, 36 - (x % 4) * 6, {150, 145, 140});
      if (theme == 2 || theme == 3) c.triangle(x - 20, horizon, x + 80, horizon, x + 30, horizon - 34 - (x % 3) * 8, {120, 120, 100});
    }
  }
  return c;
}

std::vector<RECT> roundedMask(int width) {
  // A window with cut corners: a few narrow strips at the top and bottom, one body in between.
  std::vector<RECT> rects;
  // Row 0 is inset by 8 pixels at both sides and row 7 by 1, and the bottom rows mirror them. RECT
  // excludes its right and bottom edges, so strips cover rows 0 to 7 and 292 to 299 and the body
  // fits between without overlap: 17 rectangles in all.
  for (int i = 0; i < 8; ++i) {
    const int inset = 8 - i;
    rects.push_back(RECT{inset, i, width - inset, i + 1});
    rects.push_back(RECT{inset, 299 - i, width - inset, 300 - i});
  }
  rects.push_back(RECT{0, 8, width, 292});
  return rects;
}

// Splits at each comma without regard to quotes, so a field cannot contain one. A blank line gives
// a row without fields, which the caller must be ready to skip.
std::vector<std::vector<std::string>> readCsv(const char* path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    // With CRLF line ends the carriage return would stay on the last field, and a name there would
    // no longer match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::stringstream s(line);
    std::string f;
    // The table is kept as UTF-8; the names compared with it are CP932 like every text here.
    while (std::getline(s, f, ',')) fields.push_back(cp932::fromUtf8(f));
    rows.push_back(fields);
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: krv_make_battle_data <weapon.dat> <output folder>\n");
    return 2;
  }
  const fs::path out = argv[2];
  // Creates missing parent folders too and accepts a folder that already exists, so the tool can
  // be run again over its own output.
  fs::create_directories(out);
  bool ok = true;
  // The write stands before `&& ok` on purpose: the other way round, one failure would skip the
  // writes that follow. `ok` ends up false if one of them failed.
  auto save = [&](const std::string& name, const std::string& bytes) { ok = writeBytes(out / name, bytes) && ok; };

  // Record 0 belongs to no weapon; record n shows weapon index n - 1.
  std::string table = encodeSkirmexUnitRecord(KRVCSkirmexUnitData{});
  for (const auto& row : readCsv(argv[1])) {
    // Passes over headings, blank lines and rows too short for row[6]. The cast matters because
    // isdigit is undefined for negative values, which CP932 bytes can be where char is signed.
    if (row.size() < 7 || row[0].empty() || !std::isdigit(static_cast<unsigned char>(row[0][0]))) continue;
    const int number = std::stoi(row[0]);
    const Look look = lookOf(row[3], row[6]);
    KRVCSkirmexUnitData record;
    record.kind = look.kind;
    record.category = look.category;
    // A main battle tank with effects {1, 16} gets 1, 16, 1, 1, 1 in its five slots.
    for (int s = 0; s < 5; ++s) record.slots[s] = {look.effect[s == 1 ? 1 : 0], 6, 30};
    record.sprite = number;
    // Records are found by position, while sheets are named after the number in the row. The two
    // agree only if the table's numbers run 1, 2, 3 and so on without gaps.
    table += encodeSkirmexUnitRecord(record);

    int width = 0, rows = 0;
    const std::vector<Cell> cells = cellsOf(look.category, width, rows);
    char name[16];
    // Sheets with their own attacker and defender forms carry the side colours.
    const int variants = look.category == 5 || look.category == 38 || look.category == 39 ? 3 : 1;
    // Variant 0 is the plain sheet, 1 leans to red and 2 to blue. For a helicopter numbered 12 the
    // names are 0012.dat, 0012a.dat and 0012b.dat.
    for (int v = 0; v < variants; ++v) {
      SheetPainter sheet(width, rows);
      Rgb body = bodyColour(look.shape);
      if (v == 1) body = mix(body, {200, 60, 50}, 45);
      if (v == 2) body = mix(body, {50, 90, 210}, 45);
      // The cell's place in the list is passed as the frame, which is why cellsOf has to keep a
      // fixed order.
      for (std::size_t i = 0; i < cells.size(); ++i) paintShape(sheet, look.shape, cells[i], body, int(i));
      if (v == 0) std::snprintf(name, sizeof name, "%04d.dat", number);
      else std::snprintf(name, sizeof name, "%04d%c.dat", number, 'a' + v - 1);
      save(name, sheet.encode());
    }
  }
  save("unitdata.dat", table);

  for (int effect = 0; effect < kSkirmexWeaponSheetCount; ++effect) {
    const std::string name = skirmexWeaponSheetFileName(effect);
    // Numbers with an empty file name have no sheet. Two effects get special sheets; the rest
    // share the same drawing.
    if (!name.empty()) save(name, effect == 82 ? beamSheet() : effect == 83 ? blastSheet() : weaponSheet());
  }
  save("wp34.dat", weaponSheet());
  // Effect sheets: smoke strips, bursts, and the explosions in the cell sizes the families read.
  const struct {
    // The size is that of one frame and the sheet is eight frames wide, so number 13 becomes 1120
    // x 160. Numbers 7 to 25 are bursts and follow on from the smoke strips 0 to 6.
    int number, w, h;
  } bursts[] = {{7, 60, 60},   {8, 34, 29},   {9, 60, 60},   {10, 70, 48},  {11, 72, 75},  {12, 60, 60},
                {13, 140, 160}, {14, 110, 120}, {15, 70, 70},  {16, 156, 88}, {17, 100, 47}, {18, 76, 105},
                {19, 136, 110}, {20, 200, 120}, {21, 152, 95}, {22, 138, 48}, {23, 58, 60},  {24, 100, 47},
                {25, 28, 28}};
  for (int n = 0; n <= 6; ++n) save(skirmexEffectSheetFileName(n), smokeSheet(mix({150, 150, 150}, {255, 220, 180}, n * 8)));
  for (const auto& b : bursts) save(skirmexEffectSheetFileName(b.number), burstSheet(b.w, b.h));

  for (int n = 0; n < kSkirmexBackgroundCount; ++n) {
    const std::string name = skirmexBackgroundFileName(n);
    if (name.empty()) continue;
    // An animated background holds three 500 pixel pictures side by side, hence 1500; the others
    // are one picture 960 wide.
    const bool animated = n == 27 || n == 60 || n == 61 || n == 63 || n == 64;
    Canvas picture(animated ? 1500 : 960, 300);
    if (animated)
      for (int i = 0; i < 3; ++i) picture.blit(background(n, 500, i), 500 * i, 0);
    else picture = background(n, 960, 0);
    ok = picture.writeBmp24((out / name).string()) && ok;
  }
  // The mask widths match those of the backgrounds, 500 for a single picture and 960 for the wide
  // one.
  save("bg_mask1.dat", encodeSkirmexMaskList(roundedMask(500)));
  save("bg_mask2.dat", encodeSkirmexMaskList(roundedMask(960)));

  Canvas frame(500, 300, {24, 28, 40});
  // The border leaves 6 pixels free on each side: 6 + 488 + 6 = 500 and 6 + 288 + 6 = 300.
  frame.frame(6, 6, 488, 288, {120, 130, 160});
  frame.disc(250, 130, 46, {70, 80, 110});
  frame.fill(242, 190, 16, 16, {70, 80, 110});
  ok = frame.writeBmp24((out / "frame2.dat").string()) && ok;

  // Icons: a column per unit class, a row per country (0 BLUE to 7 MAGENTA) in its side colour, the
  // colour the map and the panel give that side.
  Canvas icons(57 * 16, 8 * 16, {0, 0, 0});
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 57; ++col) {
      // Filling 14 of 16 pixels leaves a black line round each icon. The shift by one means row 0
      // takes entry 1 of kSides.
      icons.fill(col * 16 + 1, row * 16 + 1, 14, 14, kSides[row + 1]);
      // The white mark shifts with col % 3 and shortens with col % 4, so the pattern repeats every
      // 12 columns: column 5 has it at offset 8 and 7 pixels high.
      icons.fill(col * 16 + 4 + col % 3 * 2, row * 16 + 4, 6, 8 - col % 4, {255, 255, 255});
    }
  ok = icons.writeBmp24((out / "category.dat").string()) && ok;
  if (!ok) std::fprintf(stderr, "krv_make_battle_data: a file could not be written\n");
  // Returns 1 if a write failed, though the remaining output was still attempted; 2 is kept for
  // wrong arguments.
  return ok ? 0 : 1;
}
