#include "world/data/land.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A land.dat line with the given name and category and everything else empty.
std::string landLine(const std::string& name, const std::string& category, const std::string& rest = "") {
  return name + ",0," + category + rest;
}

KRVCLand parse(std::string line) { return parseLandRow(line.data()); }

TEST(Land, ReadsColumnsAndTreatsServiceAndFlagYesDifferently) {
  std::string line = "首都,3,首都";
  for (int c = 3; c <= 76; ++c) {
    line += ",";
    if (c == 3) line += "2";
    else if (c == 41) line += "○補給";  // service column: beginning with the mark is enough
    else if (c == 45) line += "○";
    else if (c == 67) line += "300";
    else if (c == 70) line += "○";
    else if (c == 71) line += "○あり";  // flag column: must be exactly the mark
    else line += "0";
  }
  KRVCLand land = parse(line);
  EXPECT_STREQ(land.name, "首都");
  EXPECT_EQ(land.sceneNumber, 3);
  EXPECT_EQ(land.category, KRVCLandCapital);
  EXPECT_EQ(land.moveCost[0], 2);
  EXPECT_EQ(land.refuelMask, 0x11);
  EXPECT_EQ(land.income, 300);
  EXPECT_EQ(land.flags, KRVCLandConcealing);
  EXPECT_TRUE(land.isBuilding());
  // A short line reads its missing columns as empty, an unknown category as 0.
  KRVCLand shortLand = parse("丘,1,丘陵地帯");
  EXPECT_EQ(shortLand.category, 0);
  EXPECT_EQ(shortLand.income, 0);
}

TEST(Land, SpecialIndicesFollowFileOrder) {
  std::vector<KRVCLand> lands = {parse(landLine("海0", "海")),   parse(landLine("橋a", "橋")),
                                 parse(landLine("海1", "海")),   parse(landLine("橋b", "橋")),
                                 parse(landLine("海2", "海")),   parse(landLine("山岳地", "基本地形")),
                                 parse(landLine("雪山岳", "基本地形"))};
  lands[3].image = 9;
  KRVCSpecialLands special = findSpecialLands(lands);
  EXPECT_EQ(special.bridge, 3);  // the later bridge
  EXPECT_EQ(special.bridgeImage, 9);
  EXPECT_EQ(special.sea, 2);     // index 0 is replaced by the next sea, which then stays
  EXPECT_EQ(special.largeCity, -1);
  EXPECT_EQ(special.mountain, 5);
  EXPECT_EQ(special.snowyMountain, 6);
}

TEST(Land, RoadOverlayGivesTheCheaperPassableCost) {
  KRVCLand road{}, terrain{};
  road.moveCost[9] = 2;
  struct Case {
    int terrainCost, category;
    bool hasRoad;
    int expected;
  } cases[] = {{0, 0, true, 2}, {3, 0, true, 2}, {1, 0, true, 1}, {3, 0, false, 3}, {3, KRVCLandStructure, true, 3},
               {0, KRVCLandCapital, true, 0}};
  for (const auto& c : cases) {
    terrain.moveCost[9] = static_cast<std::uint8_t>(c.terrainCost);
    terrain.category = static_cast<std::uint8_t>(c.category);
    EXPECT_EQ(combineMoveCost(terrain, c.hasRoad, road, 9), c.expected) << c.terrainCost << " " << c.category;
  }
}

}  // namespace
