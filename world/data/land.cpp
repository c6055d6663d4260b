/*
 * Turns terrain rows into records, finds the terrains that rules need by index, and works out
 * movement costs. Parsing handles one row at a time, while findSpecialLands needs the finished
 * table because its results are row positions. Reordering the table therefore calls for a new
 * search.
 */
#include "world/data/land.h"

#include <cstring>

#include "world/data/text_reader.h"

KRVCLand parseLandRow(char* line) {
  KRVCCsvRow row(line);
  // Zeroed first, as the flag bits below are only ever added.
  KRVCLand land{};
  row.copyText(0, land.name, sizeof land.name);
  land.sceneNumber = static_cast<std::uint8_t>(row.number(1));
  land.category = static_cast<std::uint8_t>(findNameIndex(kLandCategoryNames, row.text(2)));
  // The two blocks start 18 columns apart, at 3 and 21, so a move type count above 18 would make
  // them overlap.
  for (int m = 0; m < KRVC_MOVE_TYPE_COUNT; ++m) {
    land.moveCost[m] = static_cast<std::uint8_t>(row.number(3 + m));
    land.avoidance[m] = static_cast<std::uint8_t>(row.number(21 + m));
  }
  land.durability = static_cast<std::uint8_t>(row.number(39));
  land.occupationStrength = static_cast<std::uint8_t>(row.number(40));
  // Service columns accept any field that begins with the yes mark.
  auto serviceMask = [&row](int first) {
    // One bit per service group: yes in columns first and first + 3 gives 0x01 | 0x08 = 0x09.
    std::uint16_t mask = 0;
    for (int g = 0; g < 5; ++g)
      if (row.beginsWithYes(first + g)) mask |= static_cast<std::uint16_t>(1u << g);
    return mask;
  };
  land.refuelMask = serviceMask(41);
  land.rearmMask = serviceMask(46);
  land.replenishMask = serviceMask(51);
  land.fourthServiceMask = serviceMask(56);
  for (int layer = 0; layer < 5; ++layer) land.layerReach[layer] = static_cast<std::uint8_t>(row.number(61 + layer));
  land.capacity = static_cast<std::uint8_t>(row.number(66));
  land.income = static_cast<std::uint16_t>(row.number(67));
  land.pictureKind = static_cast<std::uint16_t>(row.number(68));
  land.image = static_cast<std::uint16_t>(row.number(69));
  for (int bit = 0; bit < 7; ++bit)
    if (row.yes(70 + bit)) land.flags |= static_cast<std::uint8_t>(1u << bit);
  return land;
}

KRVCSpecialLands findSpecialLands(const std::vector<KRVCLand>& lands) {
  KRVCSpecialLands special;
  bool seaFound = false;
  for (int i = 0; i < static_cast<int>(lands.size()); ++i) {
    const KRVCLand& land = lands[i];
    switch (land.category) {
      // For the kinds assigned directly like this, the last matching row wins.
      case KRVCLandRoad: special.road = i; break;
      case KRVCLandLargeCity: special.largeCity = i; break;
      case KRVCLandPillbox: special.pillbox = i; break;
      case KRVCLandWasteland: special.wasteland = i; break;
      case KRVCLandBridge: special.bridge = i; break;
      case KRVCLandSnowfield: special.snowfield = i; break;
      case KRVCLandRiver: special.river = i; break;
      case KRVCLandDeepRiver: special.deepRiver = i; break;
      case KRVCLandFrozenRiver: special.frozenRiver = i; break;
      case KRVCLandShallows: special.shallows = i; break;
      case KRVCLandMissileBase: special.missileBase = i; break;
      case KRVCLandSea:
        // The first sea wins, but index 0 is no valid answer: a later sea replaces it.
        if (!seaFound || special.sea == 0) {
          special.sea = i;
          // With seas at rows 0, 4 and 9, row 0 is stored but not marked as found, row 4 replaces
          // it and row 9 is ignored.
          seaFound = i != 0;
        }
        break;
      default:
        // Mountains have no category of their own here, so the start of the name decides; the
        // snowy name begins differently and cannot match the plain one.
        if (std::strncmp(land.name, "山岳", std::strlen("山岳")) == 0) special.mountain = i;
        if (std::strncmp(land.name, "雪山岳", std::strlen("雪山岳")) == 0) special.snowyMountain = i;
        break;
    }
  }
  // Runs after the loop, when the bridge index is final; an empty table keeps image 0.
  if (special.bridge < static_cast<int>(lands.size())) special.bridgeImage = lands.empty() ? 0 : lands[special.bridge].image;
  return special;
}

int combineMoveCost(const KRVCLand& terrain, bool hasRoad, const KRVCLand& road, int moveType) {
  int cost = terrain.moveCost[moveType];
  // The comparison shuts out the road for every category from KRVCLandStructure up, cities and
  // bridges included.
  int roadCost = hasRoad && terrain.category < KRVCLandStructure ? road.moveCost[moveType] : 0;
  // Zeros are settled before the comparison, since an impassable 0 would otherwise win as the
  // smaller cost. Terrain 4 with road 1 gives 1; terrain 0 with road 2 gives 2.
  if (cost == 0) return roadCost;
  if (roadCost == 0) return cost;
  return roadCost < cost ? roadCost : cost;
}
