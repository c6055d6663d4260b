// Draws every picture the programs load at start-up into the program folder: terrain and building
// tiles (day, night and the darkened forms), unit icon sheets, the mini-map sheets, digits, the
// skin sheets and the palette; and a contact sheet of tiles and icons for people to look at.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "canvas.h"
#include "side_colours.h"
#include "sheet_text.h"
#include "editor_map_pictures.h"
#include "game_map_pictures.h"

namespace {

const Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kGrey{128, 128, 128};
// Pure black is the key colour that the maps and the terrain windows leave transparent: whatever
// is meant to show black on a tile, an icon or a mark is drawn in this near black instead. It stays
// above zero in the night and darkened forms too.
const Rgb kNearBlack{8, 8, 8};

// Base terrain images 0..15, in the order land.dat gives them.
const Rgb kBaseColours[16] = {{150, 200, 100}, {70, 130, 220}, {30, 80, 190},  {40, 120, 50},
                              {170, 170, 90},  {140, 110, 80}, {230, 230, 240}, {190, 220, 245},
                              {240, 245, 250}, {110, 180, 230}, {40, 90, 170}, {180, 160, 110},
                              {170, 170, 170}, {120, 120, 100}, {200, 180, 130}, {150, 200, 100}};
constexpr int kBaseImages = 16;
// The mini-map strips' second colour scheme shows the first indices light.
constexpr int kMiniMapLightIndices = 16;

int failures = 0;
std::string g_bin;

void save(const Canvas& canvas, const std::string& relative) {
  std::string path = g_bin + "/" + relative;
  if (!canvas.writeBmp24(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    ++failures;
  }
}

// One terrain tile at (x, y) of size s.
void drawBaseTile(Canvas& c, int image, int x, int y, int s) {
  Rgb base = kBaseColours[image];
  c.fill(x, y, s, s, base);
  Rgb dark = mix(base, kBlack, 35), light = mix(base, kWhite, 45);
  int u = s / 8;
  switch (image) {
    case 1: case 2: case 7:  // rivers: a pool in the middle; the connection sheet draws the course
      c.fill(x, y, s, s, kBaseColours[0]);
      c.disc(x + s / 2, y + s / 2, image == 2 ? 3 * u / 2 : u + u / 4, base);
      break;
    case 3:  // forest: trees
      for (int i = 0; i < 3; ++i) c.triangle(x + u + 2 * i * u + u, y + u + (i % 2) * 3 * u, x + 2 * i * u, y + 4 * u + (i % 2) * 3 * u, x + 2 * i * u + 2 * u, y + 4 * u + (i % 2) * 3 * u, dark);
      break;
    case 4:  // hills: bumps
      c.disc(x + 2 * u, y + 5 * u, 2 * u, dark);
      c.disc(x + 5 * u, y + 4 * u, 2 * u, light);
      break;
    case 5: case 6:  // mountains
      c.triangle(x + 4 * u, y + u, x + u / 2, y + 7 * u, x + 7 * u, y + 7 * u, dark);
      c.triangle(x + 4 * u, y + u, x + 3 * u, y + 3 * u, x + 5 * u, y + 3 * u, kWhite);
      break;
    case 8:  // snowfield: flakes
      for (int i = 1; i < 8; i += 3) c.set(x + i * u, y + ((i * 5) % 7 + 1) * u, kGrey);
      break;
    case 9: case 10:  // shallows and sea: waves
      for (int row = 2; row < 8; row += 3) c.line(x + u, y + row * u, x + 3 * u, y + row * u - u / 2, light), c.line(x + 3 * u, y + row * u - u / 2, x + 6 * u, y + row * u, light);
      break;
    case 11:  // wasteland: stones
      c.disc(x + 2 * u, y + 2 * u, u / 2 + 1, dark), c.disc(x + 6 * u, y + 5 * u, u / 2 + 1, dark);
      break;
    case 12:  // road
      c.fill(x, y, s, s, kBaseColours[0]);
      c.fill(x, y + 3 * u, s, 2 * u, base);
      break;
    case 13:  // pillbox
      c.fill(x, y, s, s, kBaseColours[0]);
      c.disc(x + s / 2, y + s / 2, 2 * u, base);
      c.fill(x + s / 2, y + s / 2 - u / 4, 3 * u, u / 2 + 1, kNearBlack);
      break;
    case 14:  // village
      c.fill(x, y, s, s, kBaseColours[0]);
      c.fill(x + 2 * u, y + 4 * u, 2 * u, 2 * u, base), c.fill(x + 5 * u, y + 3 * u, 2 * u, 2 * u, base);
      break;
    default: break;
  }
}

// What a column of the building sheets shows. land.dat gives each building terrain its first
// column: a port takes four columns (its quay facing each way) and a bridge three (its deck along
// each of the three hex axes), so the terrain after either starts that many columns on.
enum class BuildPicture { Capital, LargeCity, MiddleCity, SmallCity, Airport, Port, Factory, Base, Bridge, Village,
                          OilField, PowerPlant, MissileBase, ArmsFactory, Dam, Tunnel, Fortress };
struct BuildColumn {
  BuildPicture picture;
  int variant;  // the port's or the bridge's direction
};
// The village is a structure drawn from this sheet by the editor and the terrain tables, and from
// the base sheet by the game's map: it has the same column in both.
constexpr BuildColumn kBuildColumns[] = {
    {BuildPicture::Capital, 0},     {BuildPicture::LargeCity, 0},   {BuildPicture::MiddleCity, 0},
    {BuildPicture::SmallCity, 0},   {BuildPicture::Airport, 0},     {BuildPicture::Port, 0},
    {BuildPicture::Port, 1},        {BuildPicture::Port, 2},        {BuildPicture::Port, 3},
    {BuildPicture::Factory, 0},     {BuildPicture::Base, 0},        {BuildPicture::Bridge, 0},
    {BuildPicture::Bridge, 1},      {BuildPicture::Bridge, 2},      {BuildPicture::Village, 0},
    {BuildPicture::OilField, 0},    {BuildPicture::PowerPlant, 0},  {BuildPicture::MissileBase, 0},
    {BuildPicture::ArmsFactory, 0}, {BuildPicture::Dam, 0},         {BuildPicture::Tunnel, 0},
    {BuildPicture::Fortress, 0}};
constexpr int kBuildImages = static_cast<int>(std::size(kBuildColumns));
static_assert(kBuildColumns[14].picture == BuildPicture::Village, "the village's column is 14 in both sheets");

// One building tile: owner colour ground, the building's own symbol, cracks when destroyed.
void drawBuildTile(Canvas& c, BuildColumn column, int owner, bool destroyed, int x, int y, int s) {
  Rgb ground = mix(kBaseColours[0], kSides[owner], owner ? 45 : 0);
  c.fill(x, y, s, s, ground);
  c.frame(x, y, s, s, owner ? kSides[owner] : kGrey);
  int u = s / 8;
  // Pure black is the key colour that the maps leave transparent: the drawings use a near black.
  const Rgb kInk{20, 20, 20};
  Rgb wall{230, 225, 210}, roof = owner ? mix(kSides[owner], kBlack, 30) : Rgb{110, 110, 110};
  const Rgb water = kBaseColours[10], deck{150, 120, 90};
  switch (column.picture) {
    case BuildPicture::Capital:  // a star above a hall
      c.fill(x + 2 * u, y + 4 * u, 4 * u, 3 * u, wall);
      c.triangle(x + 4 * u, y + u / 2, x + 2 * u, y + 4 * u, x + 6 * u, y + 4 * u, {250, 210, 0});
      break;
    case BuildPicture::LargeCity:
    case BuildPicture::MiddleCity:
    case BuildPicture::SmallCity: {  // towers by size
      const int towers = column.picture == BuildPicture::LargeCity ? 3 : column.picture == BuildPicture::MiddleCity ? 2 : 1;
      for (int i = 0; i < towers; ++i) c.fill(x + u + 2 * i * u, y + (2 + i % 2) * u, 2 * u - 1, (5 - i % 2) * u, wall), c.frame(x + u + 2 * i * u, y + (2 + i % 2) * u, 2 * u - 1, (5 - i % 2) * u, roof);
      break;
    }
    case BuildPicture::Airport:  // runway
      c.fill(x + u, y + 3 * u, 6 * u, 2 * u, {90, 90, 90});
      c.fill(x + 2 * u, y + 4 * u - u / 4, 4 * u, u / 2 + 1, kWhite);
      break;
    case BuildPicture::Port:  // a quay with a crane, the water below, left, above or right of it
      switch (column.variant) {
        case 0: c.fill(x, y + 5 * u, s, 3 * u, water), c.fill(x + u, y + 2 * u, 3 * u, 3 * u, wall), c.fill(x + 5 * u, y + u, u, 4 * u, roof); break;
        case 1: c.fill(x, y, 3 * u, s, water), c.fill(x + 4 * u, y + u, 3 * u, 3 * u, wall), c.fill(x + 3 * u, y + 5 * u, 4 * u, u, roof); break;
        case 2: c.fill(x, y, s, 3 * u, water), c.fill(x + u, y + 4 * u, 3 * u, 3 * u, wall), c.fill(x + 5 * u, y + 3 * u, u, 4 * u, roof); break;
        default: c.fill(x + 5 * u, y, 3 * u, s, water), c.fill(x + u, y + u, 3 * u, 3 * u, wall), c.fill(x + u, y + 5 * u, 4 * u, u, roof); break;
      }
      break;
    case BuildPicture::Factory:
    case BuildPicture::ArmsFactory:  // chimneys; the arms factory's hall carries a shell
      c.fill(x + u, y + 4 * u, 6 * u, 3 * u, wall);
      c.fill(x + 2 * u, y + u, u, 3 * u, roof), c.fill(x + 5 * u, y + 2 * u, u, 2 * u, roof);
      if (column.picture == BuildPicture::ArmsFactory) c.fill(x + 3 * u, y + 5 * u, 2 * u, u, kInk);
      break;
    case BuildPicture::Base:  // a flag
      c.fill(x + 2 * u, y + u, u / 2 + 1, 6 * u, kInk), c.fill(x + 2 * u, y + u, 4 * u, 2 * u, roof);
      break;
    case BuildPicture::Bridge: {  // a deck over a river that crosses it, the deck along the hex
                                  // axis south-west to north-east, north-west to south-east, or
                                  // west to east
      const double half = (s - 1) / 2.0;
      for (int j = 0; j < s; ++j)
        for (int i = 0; i < s; ++i) {
          const double dx = i - half, dy = j - half;
          // Distance from the deck's axis, and from the river's, which crosses it at right angles.
          const double fromDeck = column.variant == 0 ? std::abs(dx + dy) * 0.7071 : column.variant == 1 ? std::abs(dx - dy) * 0.7071 : std::abs(dy);
          const double fromRiver = column.variant == 0 ? std::abs(dx - dy) * 0.7071 : column.variant == 1 ? std::abs(dx + dy) * 0.7071 : std::abs(dx);
          if (fromDeck <= 1.25 * u) c.set(x + i, y + j, fromDeck > 0.9 * u ? kInk : deck);
          else if (fromRiver <= 1.75 * u) c.set(x + i, y + j, kBaseColours[1]);
        }
      break;
    }
    case BuildPicture::Village:  // a few houses, as on the base sheet
      c.fill(x + 2 * u, y + 4 * u, 2 * u, 2 * u, kBaseColours[14]), c.fill(x + 5 * u, y + 3 * u, 2 * u, 2 * u, kBaseColours[14]);
      break;
    case BuildPicture::OilField:  // derrick
      c.triangle(x + 4 * u, y + u, x + 2 * u, y + 7 * u, x + 6 * u, y + 7 * u, kInk);
      break;
    case BuildPicture::PowerPlant:  // dome
      c.disc(x + 4 * u, y + 5 * u, 3 * u, wall);
      break;
    case BuildPicture::MissileBase:  // a missile
      c.fill(x + 4 * u - u / 2, y + u, u, 6 * u, wall), c.triangle(x + 4 * u, y, x + 3 * u, y + 2 * u, x + 5 * u, y + 2 * u, {220, 40, 40});
      break;
    case BuildPicture::Dam:
      c.fill(x, y, s, 3 * u, kBaseColours[1]), c.fill(x, y + 3 * u, s, 2 * u, wall);
      break;
    case BuildPicture::Tunnel:
      c.fill(x, y, s, s, kBaseColours[5]), c.disc(x + 4 * u, y + 6 * u, 2 * u, kInk);
      break;
    case BuildPicture::Fortress:
      c.fill(x + u, y + 3 * u, 6 * u, 4 * u, {150, 150, 150});
      for (int i = 0; i < 3; ++i) c.fill(x + u + 2 * i * u + (i == 2 ? u : 0), y + 2 * u, u, u, {150, 150, 150});
      break;
  }
  if (destroyed) {
    for (int j = 0; j < s; ++j)
      for (int i = 0; i < s; ++i)
        if ((i + j) % 3 == 0) c.set(x + i, y + j, mix(c.at(x + i, y + j), kBlack, 55));
    c.line(x + u, y + u, x + 7 * u, y + 7 * u, kInk), c.line(x + 7 * u, y + u, x + u, y + 7 * u, kInk);
  }
}

// A unit symbol for a class, in a side's colour. Air, helicopter, sea and underwater classes have
// their silhouettes; ground classes the box of a map symbol with a mark by arm of service.
void drawUnit(Canvas& c, int unitClass, int side, int x, int y, int s) {
  Rgb colour = side >= 0 ? kSides[side + 1] : kGrey;
  int u = s / 8;
  Rgb ink = kWhite;
  auto box = [&]() { c.fill(x + u, y + 2 * u, 6 * u, 4 * u, colour), c.frame(x + u, y + 2 * u, 6 * u, 4 * u, kNearBlack); };
  if (unitClass <= 12 || unitClass == 34) {  // aircraft and warheads
    if (unitClass == 34) {
      c.triangle(x + 4 * u, y + u, x + 2 * u, y + 6 * u, x + 6 * u, y + 6 * u, colour);
      return;
    }
    bool big = unitClass == 5 || unitClass == 10 || unitClass == 11 || unitClass == 7;
    c.fill(x + 4 * u - u / 2, y + u, u + 1, 6 * u, colour);
    c.triangle(x + 4 * u, y + 2 * u, x + (big ? 0 : u), y + 5 * u, x + (big ? 8 * u - 1 : 7 * u), y + 5 * u, colour);
    c.fill(x + 3 * u, y + 6 * u, 2 * u + 1, u, colour);
    c.set(x + 4 * u, y + 3 * u, unitClass < 5 ? kWhite : kNearBlack);
    return;
  }
  if (unitClass <= 18) {  // helicopters
    c.disc(x + 3 * u, y + 4 * u, 2 * u, colour);
    c.fill(x + 4 * u, y + 4 * u - u / 4, 3 * u, u / 2 + 1, colour);
    c.fill(x, y + 2 * u - 1, s, u / 2 + 1, kNearBlack);
    return;
  }
  if (unitClass >= 40 && unitClass <= 53) {  // ships
    c.triangle(x, y + 4 * u, x + 8 * u - 1, y + 4 * u, x + 6 * u, y + 6 * u, colour);
    c.fill(x + u, y + 4 * u, 5 * u, 2 * u, colour);
    c.fill(x + 3 * u, y + 2 * u, 2 * u, 2 * u, mix(colour, kBlack, 30));
    if (unitClass == 48 || unitClass == 49 || unitClass == 50) c.fill(x, y + 3 * u, s, u, mix(colour, kWhite, 40));
    return;
  }
  if (unitClass >= 54) {  // submarines
    c.fill(x + u, y + 4 * u, 6 * u, 2 * u, colour), c.disc(x + u, y + 5 * u, u, colour), c.disc(x + 7 * u, y + 5 * u, u, colour);
    c.fill(x + 3 * u, y + 3 * u, u + 1, u, colour);
    return;
  }
  box();
  int l = x + u, t = y + 2 * u, w = 6 * u, h = 4 * u;
  switch (unitClass) {
    case 37: case 38:  // infantry: crossed lines; engineers add a bar
      c.line(l, t, l + w - 1, t + h - 1, ink), c.line(l + w - 1, t, l, t + h - 1, ink);
      if (unitClass == 38) c.fill(l + u, t + h / 2 - 1, w - 2 * u, 2, kNearBlack);
      break;
    case 19: case 20: case 23:  // armour: track oval
      c.frame(l + u, t + u, w - 2 * u, h - 2 * u, ink);
      if (unitClass == 20) c.line(l, t, l + w - 1, t + h - 1, ink);
      break;
    case 24: case 25: case 26: case 27:  // artillery: dots
      c.disc(l + w / 2, t + h / 2, u, ink);
      if (unitClass == 26 || unitClass == 27) c.disc(l + w / 4, t + h / 2, u / 2 + 1, ink), c.disc(l + 3 * w / 4, t + h / 2, u / 2 + 1, ink);
      break;
    case 28: case 29: case 30: case 31:  // air defence: an arch
      c.triangle(l + w / 2, t + 1, l + u, t + h - 1, l + w - u, t + h - 1, ink);
      break;
    case 36:  // supply: a bar
      c.fill(l, t + h - 2 * u, w, u, ink);
      break;
    case 21: case 22:  // transport and recon: a slash
      c.line(l, t + h - 1, l + w - 1, t, ink);
      break;
    default:  // missiles, radar, headquarters: a diamond
      c.triangle(l + w / 2, t, l + u, t + h / 2, l + w - u, t + h / 2, ink);
      c.triangle(l + w / 2, t + h - 1, l + u, t + h / 2, l + w - u, t + h / 2, ink);
      break;
  }
}

Rgb night(Rgb p) { return {static_cast<std::uint8_t>(p.r * 45 / 100), static_cast<std::uint8_t>(p.g * 50 / 100), static_cast<std::uint8_t>(p.b * 75 / 100)}; }
Rgb dim(Rgb p) { return mix(p, {60, 60, 60}, 50); }

template <typename F>
Canvas recoloured(Canvas c, F f) {
  c.transform(f);
  return c;
}

// Saves a terrain sheet in its four forms: day, night ("n"), darkened ("_d") and darkened night.
void saveFourForms(const Canvas& day, const std::string& stem) {
  save(day, "bmp/" + stem + ".bmp");
  save(recoloured(day, night), "bmp/" + stem + "n.bmp");
  save(recoloured(day, dim), "bmp/" + stem + "_d.bmp");
  save(recoloured(recoloured(day, dim), night), "bmp/" + stem + "_dn.bmp");
}

Canvas baseSheet(int s) {
  // Row 0 plain, row 1 with the hex frame.
  Canvas c(s * kBaseImages, 2 * s);
  for (int i = 0; i < kBaseImages; ++i) {
    drawBaseTile(c, i, i * s, 0, s);
    drawBaseTile(c, i, i * s, s, s);
    c.frame(i * s, s, s, s, mix(kBaseColours[i], kBlack, 40));
  }
  return c;
}

Canvas buildSheet(int s) {
  // Row owner + 1 (0 none), and the same nine rows again destroyed.
  Canvas c(s * kBuildImages, 18 * s);
  for (int row = 0; row < 18; ++row)
    for (int i = 0; i < kBuildImages; ++i) drawBuildTile(c, kBuildColumns[i], row % 9, row >= 9, i * s, row * s, s);
  return c;
}

Canvas unitSheet(int s) {
  // Cell of icon i for side c at column i / 16 + 4c, row i mod 16; icons 0..63.
  Canvas c(s * 32, s * 16);
  for (int side = 0; side < 8; ++side)
    for (int icon = 0; icon < 64; ++icon) {
      int x = s * (icon / 16 + 4 * side), y = s * (icon % 16);
      // Icons 57..63 are the deployed forms of classes 25, 27, 29, 31, 32, 33, 35; 64 and 65 civilians.
      static const int deployedOf[7] = {25, 27, 29, 31, 32, 33, 35};
      int unitClass = icon < 57 ? icon : deployedOf[icon - 57];
      drawUnit(c, unitClass, side, x, y, s);
      if (icon >= 57) c.frame(x, y, s, s, kWhite);
    }
  return c;
}

// Outlines every drawn shape of the cell in near-black so that the picture stands out on any
// terrain; the key colour (pure black) around it stays transparent.
void outline(Canvas& c, int x, int y, int s) {
  const Rgb kOutline{24, 24, 24};
  auto isKey = [&](int i, int j) {
    const Rgb p = c.at(x + i, y + j);
    return p.r == 0 && p.g == 0 && p.b == 0;
  };
  std::vector<std::pair<int, int>> edge;
  for (int j = 0; j < s; ++j)
    for (int i = 0; i < s; ++i) {
      if (!isKey(i, j)) continue;
      const bool touches = (i > 0 && !isKey(i - 1, j)) || (i + 1 < s && !isKey(i + 1, j)) ||
                           (j > 0 && !isKey(i, j - 1)) || (j + 1 < s && !isKey(i, j + 1));
      if (touches) edge.emplace_back(i, j);
    }
  for (const auto& [i, j] : edge) c.set(x + i, y + j, kOutline);
}

// The sides' unit picture sheets of the map (setting ShowUnitIcon): "munit/unit01_<side>.bmp", one
// row of 32-pixel cells counted from 1, so that icon number 100 + n shows cell n. The sample weapons
// number their pictures 100 + their unit class, so cell n pictures class n (57 to 63 the deployed
// forms, as in the icon sheet).
void saveUnitPictureSheets() {
  static const int deployedOf[7] = {25, 27, 29, 31, 32, 33, 35};
  constexpr int kCells = 63;
  for (int side = 0; side < 8; ++side) {
    Canvas sheet(32 * kCells, 32);
    for (int cell = 1; cell <= kCells; ++cell) {
      const int x = 32 * (cell - 1);
      drawUnit(sheet, cell < 57 ? cell : deployedOf[cell - 57], side, x, 0, 32);
      outline(sheet, x, 0, 32);
    }
    char name[32];
    std::snprintf(name, sizeof name, "munit/unit01_%d.bmp", side + 1);
    save(sheet, name);
  }
}

// The weapon detail windows' pictures: "unit/%03d.bmp" for every picture number that weapon.dat
// (already in the program folder, CP932) names, showing the weapon's unit picture large on the
// black key colour, which the windows draw as transparent. Only the number columns are read.
void saveWeaponPictures() {
  constexpr int kPictureColumn = 115, kUnitPictureColumn = 117, kSize = 128;
  const std::string path = g_bin + "/weapon.dat";
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    ++failures;
    return;
  }
  std::vector<bool> drawn(1000);
  char line[4096];
  while (std::fgets(line, sizeof line, file)) {
    std::vector<std::string> fields(1);
    for (const char* p = line; *p && *p != '\r' && *p != '\n'; ++p) {
      if (*p == ',') fields.emplace_back();
      else fields.back() += *p;
    }
    // Heading and comment lines have no weapon number in their first field.
    if (fields.size() <= kUnitPictureColumn || fields[0].empty() || !std::isdigit(static_cast<unsigned char>(fields[0][0]))) continue;
    const int picture = std::atoi(fields[kPictureColumn].c_str());
    const int unitClass = std::atoi(fields[kUnitPictureColumn].c_str());
    if (picture < 0 || picture >= static_cast<int>(drawn.size()) || drawn[picture]) continue;
    drawn[picture] = true;
    Canvas c(kSize + 64, kSize + 16);
    drawUnit(c, std::clamp(unitClass, 0, 56), 0, 32, 8, kSize);
    outline(c, 32, 8, kSize);
    char name[32];
    std::snprintf(name, sizeof name, "unit/%03d.bmp", picture);
    save(c, name);
  }
  std::fclose(file);
}

// Skin sheet with bevelled cells: rows lists (y, kind) with kind 0 normal, 1 pressed, 2 disabled.
struct SkinRow {
  int y, kind;
};
// The labels the button and header sheets carry, by sheet and column; a column without one keeps
// index dots that tell it apart. The editor's tool buttons are too small for their names, so they
// carry a sign of one or two characters and their tooltips say the rest.
struct SheetLabel {
  const char* sheet;
  int column;
  const char* text;
};
constexpr SheetLabel kSheetLabels[] = {
    // The editor's tool window (20 x 20): edit modes, view switches, windows, pens and draw modes.
    {"btn20x20", 0, "地"},  {"btn20x20", 1, "隊"},  {"btn20x20", 3, "札"},  {"btn20x20", 4, "枠"},
    {"btn20x20", 5, "拡"},  {"btn20x20", 6, "広"},  {"btn20x20", 7, "名"},  {"btn20x20", 8, "駒"},
    {"btn20x20", 9, "HQ"},  {"btn20x20", 10, "色"}, {"btn20x20", 11, "兵"}, {"btn20x20", 12, "建"},
    {"btn20x20", 13, "表"}, {"btn20x20", 14, "器"}, {"btn20x20", 15, "覧"}, {"btn20x20", 16, "情"},
    {"btn20x20", 17, "移"}, {"btn20x20", 18, "輸"}, {"btn20x20", 19, "単"}, {"btn20x20", 20, "多"},
    {"btn20x20", 21, "下"}, {"btn20x20", 22, "図"}, {"btn20x20", 23, "透"}, {"btn20x20", 29, "勝"},
    {"btn20x20", 31, "避"},
    // The troop palette's domain switches: high air, low air, ground, sea surface, underwater.
    {"btn20x20", 24, "高"}, {"btn20x20", 25, "低"}, {"btn20x20", 26, "陸"}, {"btn20x20", 27, "海"},
    {"btn20x20", 28, "潜"},
    // Its terrain and troop tools (26 x 26) and the panel switch (16 x 16).
    {"btn26x26", 0, "描"}, {"btn26x26", 1, "線"}, {"btn26x26", 2, "箱"}, {"btn26x26", 3, "塗"},
    {"btn26x26", 4, "写"}, {"btn26x26", 5, "削"}, {"btn26x26", 6, "移"}, {"btn26x26", 7, "消"},
    {"btn16x16", 0, "▼"},  {"btn16x16", 1, "▲"},
    // The label list's column headers.
    {"btn32x20", 3, "No."}, {"btn90x20", 0, "地形"},   {"btn230x20", 0, "ラベル名"}, {"btn55x20", 0, "所属"},
    {"btn55x20", 1, "座標"}, {"btn70x20", 0, "勝敗"},
    // The troop list's column headers.
    {"btn24x20", 0, "No"},    {"btn24x20", 1, "種"},     {"btn48x20", 4, "状態"}, {"btn48x20", 5, "座標"},
    {"btn228x20", 0, "兵器名"}, {"btn228x20", 1, "部隊名"}, {"btn32x20", 0, "機数"}, {"btn28x20", 0, "Lv"},
    {"btn32x20", 1, "疲労"},   {"btn32x20", 2, "燃料"},
    // The troop list's buttons under the rows.
    {"btn48x16", 0, "詳細"}, {"btn48x16", 2, "表示"}, {"btn48x16", 3, "解散"}, {"btn48x16", 6, "名前"},
    // The HQ map's two colour schemes.
    {"btn48x20", 1, "配色1"}, {"btn48x20", 2, "配色2"},
};

const char* sheetLabel(const std::string& sheet, int column) {
  for (const SheetLabel& l : kSheetLabels)
    if (sheet == l.sheet && column == l.column) return l.text;
  return nullptr;
}

void skinCells(Canvas& c, int x0, int w, int h, int count, std::vector<SkinRow> rows, Rgb face, const std::string& sheet = "") {
  for (int i = 0; i < count; ++i)
    for (const SkinRow& r : rows) {
      int x = x0 + i * w;
      // Kind 3 is disabled and pressed (the editor's four-state buttons).
      Rgb f = r.kind >= 2 ? mix(face, kGrey, 60) : face;
      const bool sunken = r.kind == 1 || r.kind == 3;
      c.bevel(x, r.y, w, h, sunken, f);
      const Rgb ink = r.kind == 3 ? Rgb{96, 96, 96} : r.kind == 2 ? Rgb{120, 120, 120} : kBlack;
      if (const char* label = sheetLabel(sheet, i)) {
        // A pressed face shows its label one pixel lower and to the right.
        const int shift = sunken ? 1 : 0;
        // The disabled and pressed face is the darkest: its label is etched, a light copy under
        // a dark one, or it would vanish into the face.
        if (r.kind == 3)
          drawSheetLabel(c, x + 2 + shift, r.y + 2 + shift, w - 2, h - 2, label, Rgb{210, 210, 210}, h >= 20 ? 12 : 10);
        drawSheetLabel(c, x + 1 + shift, r.y + 1 + shift, w - 2, h - 2, label, ink, h >= 20 ? 12 : 10);
        continue;
      }
      // A mark that tells the cells apart: index dots.
      for (int d = 0; d <= i % 6; ++d) c.set(x + 4 + 3 * d, r.y + h / 2, r.kind == 2 ? kGrey : kBlack);
    }
}

// A rank badge: a framed plate with the rank's letter, the lowest rank as plainly a badge as the
// highest; the plates run from bronze to gold, the top rank a gold star on red.
void rankBadge(Canvas& c, int x, int y, int rank) {
  static const char* const letters[6] = {"Ｅ", "Ｄ", "Ｃ", "Ｂ", "Ａ", "★"};
  static const Rgb plates[6] = {{150, 100, 60}, {110, 130, 150}, {60, 130, 70}, {50, 90, 180}, {220, 180, 40}, {190, 30, 30}};
  static const Rgb inks[6] = {kWhite, kWhite, kWhite, kWhite, kBlack, {255, 225, 60}};
  c.fill(x, y, 16, 16, plates[rank]);
  c.frame(x, y, 16, 16, kBlack);
  c.frame(x + 1, y + 1, 14, 14, mix(plates[rank], kWhite, 45));
  drawSheetLabel(c, x + 2, y + 2, 12, 12, letters[rank], inks[rank]);
}

// The edit sheet also holds the strips that the rule list, the production-type list and the
// production-type editor draw behind the selected slot or row; the white text of the slot goes
// over them, so they are dark, and blue so that they stand out from the dark slot rows.
constexpr int kEditSheetWidth = 640, kEditSheetHeight = 340;
struct Strip {
  int x, y, w, h;
};
constexpr Strip kSelectionStrips[] = {
    {0, 144, 318, 18},  // the editor's left list
    {0, 162, 392, 18},  // the editor's right list
    {0, 280, 464, 20},  // the production-type list
    {0, 320, 232, 20},  // the rule list
};

void selectionStrip(Canvas& c, const Strip& s) {
  c.fill(s.x, s.y, s.w, s.h, {44, 70, 110});
  c.frame(s.x, s.y, s.w, s.h, {120, 160, 220});
}

// The arms change window's pack panels, 264 x 192: the others in row 0, the chosen one in row 192.
// The window writes white values on them, so both are dark; the chosen one is lighter and framed in
// gold. Captions name the values.
void drawPackPanels(Canvas& c) {
  const Rgb caption{150, 180, 230};
  for (int p = 0; p < 4; ++p)
    for (int chosen = 0; chosen < 2; ++chosen) {
      const int x = 264 * p, y = 192 * chosen;
      c.fill(x, y, 264, 192, chosen ? Rgb{40, 66, 96} : Rgb{24, 30, 46});
      c.frame(x, y, 264, 192, chosen ? Rgb{240, 200, 80} : Rgb{90, 104, 140});
      if (chosen) c.frame(x + 1, y + 1, 262, 190, {240, 200, 80});
      const char* titles[4] = {"PACK1", "PACK2", "PACK3", "PACK4"};
      drawSheetLabel(c, x + 8, y + 8, 248, 16, titles[p], chosen ? Rgb{255, 220, 120} : caption);
      drawSheetLabel(c, x + 8, y + 33, 96, 14, "武装", caption);
      drawSheetLabel(c, x + 208, y + 33, 52, 14, "弾数", caption);
      drawSheetLabel(c, x + 8, y + 131, 64, 14, "耐久", caption);
      drawSheetLabel(c, x + 132, y + 131, 50, 14, "燃料", caption);
      drawSheetLabel(c, x + 8, y + 151, 64, 14, "移動力", caption);
      drawSheetLabel(c, x + 140, y + 151, 70, 14, "高速移動", caption);
      drawSheetLabel(c, x + 8, y + 171, 64, 14, "回避", caption);
    }
  // The armament table's row strips under the chosen pack's loaded slots, also dark for white text.
  for (int i = 0; i < 5; ++i) {
    c.fill(0, 384 + 16 * i, 704, 16, {44, 70, 110});
    c.frame(0, 384 + 16 * i, 704, 16, {70, 100, 150});
  }
}

void drawSkins() {
  const Rgb face{200, 196, 184};
  struct Simple {
    const char* name;
    int w, h, count, normalY, pressedY, disabledY;
  };
  const Simple simple[] = {
      {"btn24x20", 24, 20, 16, 0, 20, 20},   {"com_btn", 24, 24, 16, 0, 24, 48},   {"btn28x20", 28, 20, 16, 0, 20, 20},
      {"btn32x20", 32, 20, 16, 0, 20, 20},   {"btn48x16", 48, 16, 12, 0, 16, 32},  {"btn48x20", 48, 20, 12, 0, 20, 40},
      {"btn42x20", 42, 20, 12, 0, 20, 20},   {"env_btn", 80, 24, 8, 0, 24, 24},    {"btn96x20", 96, 20, 6, 0, 20, 20},
      {"btn228x20", 228, 20, 3, 0, 20, 20},  {"btn231x20", 231, 20, 3, 0, 20, 20}, {"tool_btn", 56, 20, 16, 0, 20, 0},
      {"end_btn", 88, 32, 4, 0, 32, 64},     {"list_weap", 472, 24, 1, 0, 24, 24}, {"butai_btn", 168, 20, 1, 0, 20, 20}};
  for (const Simple& s : simple) {
    int height = std::max({s.normalY, s.pressedY, s.disabledY}) + s.h;
    Canvas c(s.w * s.count, height, face);
    skinCells(c, 0, s.w, s.h, s.count, {{s.normalY, 0}, {s.pressedY, 1}, {s.disabledY, 2}}, face, s.name);
    save(c, std::string("bmp/") + s.name + ".bmp");
  }
  {  // the editor's sheets: four-state tool buttons (normal, pressed, disabled, disabled and pressed)
    // and the label list's column headers
    struct FourState {
      const char* name;
      int size, count;
    };
    for (const FourState& s : {FourState{"btn16x16", 16, 2}, FourState{"btn20x20", 20, 32}, FourState{"btn26x26", 26, 8}}) {
      Canvas c(s.size * s.count, 4 * s.size, face);
      skinCells(c, 0, s.size, s.size, s.count, {{0, 0}, {s.size, 1}, {2 * s.size, 2}, {3 * s.size, 3}}, face, s.name);
      save(c, std::string("bmp/") + s.name + ".bmp");
    }
    const Simple headers[] = {{"btn55x20", 55, 20, 2, 0, 20, 40}, {"btn70x20", 70, 20, 1, 0, 20, 20},
                              {"btn90x20", 90, 20, 1, 0, 20, 20}, {"btn230x20", 230, 20, 1, 0, 20, 20}};
    for (const Simple& s : headers) {
      Canvas c(s.w * s.count, std::max(s.pressedY, s.disabledY) + s.h, face);
      skinCells(c, 0, s.w, s.h, s.count, {{s.normalY, 0}, {s.pressedY, 1}, {s.disabledY, 2}}, face, s.name);
      save(c, std::string("bmp/") + s.name + ".bmp");
    }
  }
  {  // side marks: pressed row 0, normal row 1, one cell per side
    Canvas c(18 * 9, 28, face);
    for (int side = 0; side < 9; ++side) {
      c.bevel(18 * side, 0, 18, 14, true, kSides[(side + 1) % 10]);
      c.bevel(18 * side, 14, 18, 14, false, kSides[(side + 1) % 10]);
    }
    save(c, "bmp/cmark18_14.bmp");
  }
  {  // auto buttons: 64-wide halves in row 0, 128-wide cells in the rows below
    Canvas c(384, 24 * 9, face);
    skinCells(c, 0, 64, 24, 6, {{0, 0}}, face);
    for (int r = 1; r < 9; ++r) {
      c.bevel(0, 24 * r, 128, 24, false, face), c.bevel(128, 24 * r, 128, 24, true, face);
      c.bevel(256, 24 * r, 128, 24, false, mix(face, kGrey, 60));
    }
    save(c, "bmp/auto_btn.bmp");
  }
  {  // change buttons (four packs, confirm, cancel) live in rows 480..560, the four pack panels of
     // 264 pixels above them
    Canvas c(264 * 4, 560, face);
    skinCells(c, 0, 144, 40, 6, {{480, 0}, {520, 1}}, face);
    drawPackPanels(c);
    save(c, "bmp/change_btn.bmp");
  }
  {  // edit buttons: three families, and the strips behind a selected slot or list row
    Canvas c(kEditSheetWidth, kEditSheetHeight, face);
    skinCells(c, 0, 64, 32, 5, {{0, 0}, {32, 1}}, face);
    // Only the first two rows of 72-wide buttons are used; a third would run into the 96-wide row.
    for (int r = 0; r < 2; ++r) skinCells(c, 424, 72, 24, 3, {{72 * r, 0}, {72 * r + 24, 1}, {72 * r + 48, 2}}, face);
    skinCells(c, 0, 96, 32, 5, {{180, 0}, {212, 1}, {244, 2}}, face);
    for (const Strip& s : kSelectionStrips) selectionStrip(c, s);
    skinCells(c, 0, 118, 20, 1, {{64, 0}, {84, 1}, {104, 0}, {124, 1}}, face);
    skinCells(c, 118, 200, 20, 1, {{64, 0}, {84, 1}, {104, 0}, {124, 1}}, face);
    skinCells(c, 318, 44, 20, 1, {{104, 0}, {124, 1}}, face);
    skinCells(c, 362, 30, 20, 1, {{104, 0}, {124, 1}}, face);
    save(c, "bmp/edit_btn.bmp");
  }
  {  // the panel sheet: buttons, rank badges, domain frames, action icons, the loss cross
    Canvas c(728, 504, {96, 96, 104});
    Rgb panel{170, 176, 190};
    skinCells(c, 0, 64, 20, 6, {{0, 0}, {20, 1}}, panel);
    skinCells(c, 0, 24, 12, 10, {{48, 0}, {60, 1}}, panel);
    for (int r = 0; r < 3; ++r) skinCells(c, 560, 32, 20, 2, {{16 + 20 * r, 0}}, panel), skinCells(c, 624, 32, 20, 2, {{16 + 20 * r, 1}}, panel);
    skinCells(c, 480, 20, 20, 1, {{72, 0}, {92, 2}, {112, 1}}, panel);
    skinCells(c, 320, 80, 24, 2, {{72, 0}, {96, 1}, {120, 2}}, panel);
    skinCells(c, 500, 56, 18, 4, {{116, 0}, {134, 1}}, panel);
    skinCells(c, 0, 72, 24, 3, {{176, 0}, {200, 1}}, panel);
    skinCells(c, 216, 56, 24, 3, {{176, 0}, {200, 1}}, panel);
    skinCells(c, 392, 48, 16, 4, {{264, 0}, {280, 1}}, panel);
    skinCells(c, 568, 48, 22, 3, {{392, 0}, {414, 1}}, panel);
    for (int rank = 0; rank < 6; ++rank) rankBadge(c, 16 * (34 - rank), 16, rank);
    for (int d = 0; d < 5; ++d) c.frame(500 + 40 * d, 76, 40, 40, kSides[d + 1]), c.frame(501 + 40 * d, 77, 38, 38, kSides[d + 1]);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 2; ++j) {  // action icons, 64 x 16
        c.fill(64 * i, 136 + 16 * j, 64, 16, mix(kSides[i % 8 + 1], kWhite, 30));
        c.frame(64 * i, 136 + 16 * j, 64, 16, kBlack);
      }
    // The fight windows' slot highlight strips (defender at x 0, attacker at x 284) and the
    // critical-hit badge.
    for (int j = 0; j < 5; ++j)
      for (int x : {0, 284}) {
        c.fill(x, 392 + 22 * j, 284, 22, {44, 70, 110});
        c.frame(x, 392 + 22 * j, 284, 22, {120, 160, 220});
      }
    c.fill(352, 56, 76, 16, {200, 40, 40});
    c.frame(352, 56, 76, 16, {255, 220, 0});
    for (int k = 0; k < 5; ++k) c.fill(360 + 12 * k, 60, 8, 8, {255, 220, 0});
    c.fill(428, 56, 16, 16, kBlack);
    c.line(429, 57, 442, 70, {255, 40, 40}), c.line(442, 57, 429, 70, {255, 40, 40});
    // The rank progress bar: the filled part in the row from 32, the empty rest in the row from 44.
    c.fill(352, 32, 100, 12, {30, 90, 30}), c.fill(352, 33, 100, 10, {60, 160, 60});
    c.fill(352, 44, 100, 12, {24, 24, 30}), c.fill(352, 45, 100, 10, {56, 56, 64});
    save(c, "bmp/panel_btn.bmp");
  }
}

// 3 x 5 digits for the number sheet.
const char* const kDigits[10] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
                                 "111100111001111", "111100111101111", "111001001001001", "111101111101111", "111101111001111"};

void drawDigit(Canvas& c, int digit, int x, int y, Rgb colour) {
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 3; ++i)
      if (kDigits[digit][j * 3 + i] == '1') c.fill(x + 2 * i, y + j * 2 - (j > 2 ? 1 : 0), 2, 1 + (j != 2), colour);
}

void drawNumbers() {
  // Cells of 8 x 9: n (1..10) at x = 8n - 8; row 0 plain, row 1 for carriers.
  Canvas c(96, 18);
  for (int row = 0; row < 2; ++row)
    for (int n = 1; n <= 10; ++n) {
      int x = 8 * n - 8, y = 9 * row;
      c.fill(x, y, 8, 9, row ? Rgb{200, 120, 0} : Rgb{30, 30, 30});
      if (n < 10) {
        drawDigit(c, n, x + 1, y + 1, kWhite);
      } else {  // "10", the "1" one pixel wide so that both fit in the cell
        c.fill(x, y + 1, 1, 8, kWhite);
        drawDigit(c, 0, x + 2, y + 1, kWhite);
      }
    }
  c.fill(80, 0, 16, 18, {200, 120, 0});
  save(c, "bmp/exnum.bmp");
  Canvas mark(16, 16);
  mark.fill(0, 0, 10, 10, {250, 210, 0});
  mark.frame(0, 0, 10, 10, kNearBlack);
  save(mark, "bmp/exnum_c.bmp");
}

void drawMiniMapSheets() {
  for (int p = 1; p <= 2; ++p) {
    Canvas terrain(32 * p, 2 * p);
    for (int i = 0; i < 32; ++i) {
      terrain.fill(i * p, 0, p, p, kBaseColours[i % kBaseImages]);
      terrain.fill(i * p, p, p, p, i < kMiniMapLightIndices ? Rgb{235, 235, 220} : kBaseColours[i % kBaseImages]);
    }
    save(terrain, "bmp/hq" + std::to_string(p) + ".bmp");
    Canvas sides(9 * p, p);
    for (int s = 0; s < 9; ++s) sides.fill(s * p, 0, p, p, s < 8 ? kSides[s + 1] : kSides[0]);
    save(sides, "bmp/hqc" + std::to_string(p) + ".bmp");
  }
}

// The map editor's icon for its version box: a green island hex on the sea with a red flag.
void drawEditorIcon() {
  Canvas c(32, 32, kBaseColours[10]);
  c.frame(0, 0, 32, 32, kBlack);
  c.fill(8, 6, 16, 20, kBaseColours[0]);
  c.triangle(8, 6, 16, 1, 24, 6, kBaseColours[0]);
  c.triangle(8, 26, 16, 31, 24, 26, kBaseColours[0]);
  c.fill(15, 8, 2, 14, kBlack);
  c.fill(17, 8, 8, 6, {220, 40, 40});
  save(c, "bmp/mapeditor_icon.bmp");
}

// The building count table: a dark sheet with a field box for every number the editor writes.
void drawBuildCountSheet() {
  Canvas c(646, 278, {40, 48, 64});
  for (int r = 0; r < 10; ++r) {
    const int x = r < 9 ? 58 + 59 * r : 590;
    c.fill(x - 2, 2, 57, 16, r < 8 ? kSides[r + 1] : kSides[0]);
    // The two grey columns: buildings without an owner, and the total.
    if (r >= 8) drawSheetLabel(c, x - 2, 2, 57, 16, r == 8 ? "中立" : "合計", kBlack);
    for (int k = 0; k <= 12; ++k) {
      const int y = k < 4 ? 26 + 28 * k : k < 12 ? 82 + 14 * k : 251;
      c.frame(x - 1, y - 1, 55, 14, {120, 120, 140});
      if (k < 4 || k == 12) c.frame(x - 1, y + 13, 55, 14, {90, 90, 110});
    }
  }
  // The row titles: the building kinds in the window's order, each count row's income under it.
  static const char* const kKinds[] = {"首都", "大都市", "中都市", "小都市", "空港", "港", "橋",
                                       "油田", "工場", "基地", "原発", "その他", "合計"};
  for (int k = 0; k <= 12; ++k) {
    const int y = k < 4 ? 26 + 28 * k : k < 12 ? 82 + 14 * k : 251;
    drawSheetLabel(c, 2, y, 52, 12, kKinds[k], {230, 230, 230});
    if (k < 4 || k == 12) drawSheetLabel(c, 2, y + 14, 52, 12, "収入", {170, 180, 200});
  }
  drawSheetLabel(c, 2, 2, 52, 16, "陣営", {230, 230, 230});
  save(c, "bmp/buildcnt.bmp");
}

void drawPalette() {
  // The 256-colour application palette: a colour cube with greys, the side colours first.
  std::vector<Rgb> palette;
  for (const Rgb& side : kSides) palette.push_back(side);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) palette.push_back({static_cast<std::uint8_t>(r * 51), static_cast<std::uint8_t>(g * 51), static_cast<std::uint8_t>(b * 51)});
  while (palette.size() < 256) {
    std::uint8_t v = static_cast<std::uint8_t>((palette.size() - 226) * 8);
    palette.push_back({v, v, v});
  }
  std::vector<std::uint8_t> indices(16 * 16);
  for (int i = 0; i < 256; ++i) indices[i] = static_cast<std::uint8_t>(i);
  if (!writeBmp8(g_bin + "/pal.bmp", 16, 16, palette, indices)) ++failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s program-folder [contact-sheet.bmp]\n", argv[0]);
    return 2;
  }
  g_bin = argv[1];
  Canvas base32 = baseSheet(32), build32 = buildSheet(32), units32 = unitSheet(32);
  saveFourForms(baseSheet(16), "land16_base");
  saveFourForms(base32, "land32_base");
  saveFourForms(buildSheet(16), "land16_build");
  saveFourForms(build32, "land32_build");
  save(units32, "bmp/unit32.bmp");
  Canvas units16 = unitSheet(16);
  save(units16, "bmp/unit16.bmp");
  save(units16, "bmp/unit16_e.bmp");
  {  // unit icons by class, 16 x 16: column = icon code (0..65), row = side + 1 (row 0 no side)
    Canvas category(16 * 66, 16 * 9);
    for (int row = 0; row < 9; ++row)
      for (int icon = 0; icon < 66; ++icon) {
        static const int deployedOf[9] = {25, 27, 29, 31, 32, 33, 35, 37, 21};
        drawUnit(category, icon < 57 ? icon : deployedOf[icon - 57], row - 1, 16 * icon, 16 * row, 16);
      }
    save(category, "bmp/category.bmp");
  }
  saveUnitPictureSheets();
  saveWeaponPictures();
  drawMiniMapSheets();
  drawBuildCountSheet();
  drawEditorIcon();
  {  // civilian pictures of the editor's troop preview: map icons 100 and up
    Canvas civilians(32 * 2, 32);
    drawUnit(civilians, 0, -1, 0, 0, 32);
    drawUnit(civilians, 1, -1, 32, 0, 32);
    save(civilians, "bmp/minkan32.bmp");
  }
  drawNumbers();
  drawSkins();
  drawPalette();
  drawEditorMapSheets(save);
  drawGameMapSheets(save);
  if (argc >= 3) {  // contact sheet: terrain day and night, buildings of every side, unit icons
    // The building sheet, by day and by night, is wider than the terrain rows: side by side.
    Canvas sheet(std::max(1024, 2 * build32.width()), 64 + 64 + 576 + 16 + 512, {255, 255, 255});
    sheet.blit(base32, 0, 0);
    sheet.blit(recoloured(base32, night), 512, 0);
    sheet.blit(recoloured(base32, dim), 0, 64);
    sheet.blit(build32, 0, 128);
    sheet.blit(recoloured(build32, night), build32.width(), 128);
    sheet.blit(units32, 0, 64 + 64 + 576 + 16);
    if (!sheet.writeBmp24(argv[2])) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
