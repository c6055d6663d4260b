// Writes a full-size map for measuring the game at scale: 128 x 128 hexes of mixed terrain, eight
// sides each with a capital, a city and 999 ground troops (the most a side's troop limit allows) spread
// over the map. Built a second time with KRV_TROOPS_PER_SIDE 250 as the medium map: the same
// map with a quarter of the troops, spread as thinly over the whole of it.
// Usage: krv_make_full_map <program folder> <output .krm>
//        krv_make_medium_map <program folder> <output .krm>
#include "tools/samplemap/map_writer_main.h"

#ifndef KRV_TROOPS_PER_SIDE
#define KRV_TROOPS_PER_SIDE 999
#endif

namespace {

constexpr int kSize = 128;
constexpr int kSides = 8;
constexpr int kTroopsPerSide = KRV_TROOPS_PER_SIDE;
static_assert(kTroopsPerSide >= 1 && kTroopsPerSide <= 999, "a side's troop limit is 999");
// Troops stand on every kSpacing-th hex from the second: every other hex on the full map.
constexpr int kSpacing = kSize * kSize / (kSides * kTroopsPerSide);
static_assert(kSpacing >= 2, "every troop has a hex of its own");

using Tables = KRVCNamedTables;

KRVCMapBuilder makeFullMap(const Tables& t) {
  const int plain = t.land("平地"), forest = t.land("森林"), hills = t.land("丘陵");
  const int capital = t.land("首都"), city = t.land("中都市");
  KRVCMapBuilder map(kSize, kSize, plain, t.data.lands[plain].image);
  map.name(kTroopsPerSide == 999 ? "全面マップ" : "中規模マップ").dayLimit(30);
  map.data().rules = t.data.ruleSets[0].values;
  static const char* const kNames[kSides] = {"BLUE", "RED", "GREEN", "YELLOW", "WHITE", "BLACK", "PURPLE", "ORANGE"};
  for (int s = 0; s < kSides; ++s) {
    map.side(s, kNames[s], s == 0 ? 1 : 2, 0, 30000, kTroopsPerSide);
    map.productType(s, t.data.products.getProductType(0));
  }
  // Patches of forest and hills so that moves cost differently across the map.
  for (int row = 0; row < kSize; ++row) {
    for (int col = 0; col < kSize; ++col) {
      int pattern = (col / 7 + row / 5) % 6;
      int land = pattern == 0 ? forest : pattern == 3 ? hills : plain;
      if (land != plain) map.terrain(col, row, land, t.data.lands[land].image);
    }
  }
  // The sides' capitals and cities on a ring of 4 x 2 blocks.
  for (int s = 0; s < kSides; ++s) {
    const int col = 16 + (s % 4) * 32, row = 32 + (s / 4) * 64;
    map.building(col, row, capital, s, t.data.lands[capital].image);
    map.building(col + 4, row + 4, city, s, t.data.lands[city].image);
  }
  // One troop a hex: side s takes every eighth troop hex, so the sides are mixed all over the map.
  const int infantry = t.weapon("歩兵中隊"), tank = t.weapon("主力戦車");
  for (int s = 0; s < kSides; ++s) {
    for (int i = 0; i < kTroopsPerSide; ++i) {
      const int hex = (i * kSides + s) * kSpacing + 1;
      map.troop(s, i % 2 ? tank : infantry, hex % kSize, hex / kSize);
    }
  }
  return map;
}

}  // namespace

int main(int argc, char** argv) { return writeMapFromTables(argc, argv, "the full map", makeFullMap); }
