// Writes the sample map: three sides on a 24 x 18 map with land, hills, a river, a coast, roads
// between the cities, and a few troops each, so the game can be played out of the box.
// Usage: krv_make_sample_map <program folder> <output .krm>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/samplemap/map_writer_main.h"
#include "world/model/hex_geometry.h"

namespace {

using Tables = KRVCNamedTables;

void paint(KRVCMapBuilder& map, const Tables& t, int col, int row, const char* name) {
  const int land = t.land(name);
  map.terrain(col, row, land, t.image(land));
}

void buildingFor(KRVCMapBuilder& map, const Tables& t, int col, int row, const char* name, int side) {
  const int land = t.land(name);
  map.building(col, row, land, side, t.image(land));
}

// A road along a row between two columns: each hex links to its west and east neighbours.
void roadAlongRow(KRVCMapBuilder& map, int row, int from, int to) {
  for (int col = from; col <= to; ++col) map.roads(col, row, (col > from ? 1 << 0 : 0) | (col < to ? 1 << 3 : 0));
}

// A river down a column: each river hex links to the river hexes beside it, as the editor links
// the rivers it draws, so that it is drawn as one stream.
void riverDownColumn(KRVCMapBuilder& map, const Tables& t, int col, int height) {
  const int river = t.land("河川");
  for (int row = 0; row < height; ++row) paint(map, t, col, row, "河川");
  const KRVCMapSize size{map.data().info.m_width, map.data().info.m_height};
  for (int row = 0; row < height; ++row) {
    int bits = 0;
    for (int d = 0; d < kHexDirections; ++d) {
      KRVCPoint n;
      getNeighbourHex(n, col, row, d, size);
      if (n.x >= 0 && map.data().hex(n.x, n.y).land == river) bits |= 1 << d;
    }
    map.riverLines(col, row, bits);
  }
}

void makeSideTroops(KRVCMapBuilder& map, const Tables& t, int side, int col, int row) {
  map.troop(side, t.weapon("主力戦車"), col + 1, row);
  map.troop(side, t.weapon("歩兵中隊"), col, row + 1);
  map.troop(side, t.weapon("自走榴弾砲"), col - 1, row);
  map.troop(side, t.weapon("補給トラック"), col, row - 1);
  map.troop(side, t.weapon("戦闘機"), col, row, KRVCTroop::Stored);
}

KRVCMapBuilder makeSampleMap(const Tables& t) {
  const int width = 24, height = 18;
  const int plain = t.land("平地");
  KRVCMapBuilder map(width, height, plain, t.image(plain));
  map.name("サンプルマップ").dayLimit(30);
  std::strcpy(map.data().info.m_message, "三つの陣営が首都を争う練習用のマップです。");
  map.data().info.m_difficulty = 2;
  map.data().rules = t.data.ruleSets[0].values;
  map.side(0, "BLUE", 1, 0, 30000, 60).side(1, "RED", 2, 0, 30000, 60).side(2, "GREEN", 2, 0, 30000, 60);
  for (int s = 0; s < 3; ++s) map.productType(s, t.data.products.getProductType(0));

  // The coast on the east: sea with a band of shallows.
  for (int row = 0; row < height; ++row) {
    for (int col = 21; col < width; ++col) paint(map, t, col, row, col == 21 ? "浅瀬" : "海");
  }
  // A river down the middle, hills and forest on either side, mountains in the south-west.
  riverDownColumn(map, t, 11, height);
  for (int row = 2; row < 7; ++row) paint(map, t, 8, row, "森林");
  for (int row = 10; row < 15; ++row) paint(map, t, 14, row, "丘陵");
  for (int col = 1; col < 5; ++col) paint(map, t, col, 15, "山岳");
  paint(map, t, 3, 16, "森林");
  paint(map, t, 17, 8, "トーチカ");

  // BLUE in the north-west, RED in the north-east by the coast, GREEN in the south.
  buildingFor(map, t, 3, 3, "首都", 0);
  buildingFor(map, t, 6, 2, "中都市", 0);
  buildingFor(map, t, 2, 6, "工場", 0);
  buildingFor(map, t, 5, 5, "空港", 0);
  buildingFor(map, t, 18, 3, "首都", 1);
  buildingFor(map, t, 21, 5, "港", 1);
  buildingFor(map, t, 16, 1, "中都市", 1);
  buildingFor(map, t, 19, 6, "工場", 1);
  buildingFor(map, t, 10, 14, "首都", 2);
  buildingFor(map, t, 7, 12, "中都市", 2);
  buildingFor(map, t, 13, 16, "工場", 2);
  buildingFor(map, t, 12, 12, "空港", 2);
  // Neutral towns between them; the one in the centre decides the game.
  buildingFor(map, t, 11, 8, "小都市", -1);
  buildingFor(map, t, 6, 9, "小都市", -1);
  buildingFor(map, t, 16, 10, "小都市", -1);
  roadAlongRow(map, 3, 4, 17);
  roadAlongRow(map, 8, 7, 15);

  map.label(0, "青の首都", 3, 3, false).label(1, "赤の首都", 18, 3, false).label(2, "緑の首都", 10, 14, false);
  map.label(3, "中央の町", 11, 8, true);

  makeSideTroops(map, t, 0, 3, 3);
  makeSideTroops(map, t, 1, 18, 3);
  makeSideTroops(map, t, 2, 10, 14);
  const int destroyer = t.weapon("駆逐艦");
  map.troop(1, destroyer, 22, 4);
  return map;
}

}  // namespace

int main(int argc, char** argv) { return writeMapFromTables(argc, argv, "the sample map", makeSampleMap); }
