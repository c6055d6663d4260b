// The terrain table (land.dat): what each terrain is, what moving through it costs and what a
// building on it gives.
#pragma once

#include <cstdint>
#include <vector>

#include "world/data/names.h"

enum KRVCLandCategory : std::uint8_t {
  KRVCLandPlain = 0, KRVCLandRiver = 1, KRVCLandDeepRiver = 2, KRVCLandFrozenRiver = 3,
  KRVCLandSnowfield = 4, KRVCLandShallows = 5, KRVCLandSea = 6, KRVCLandPillbox = 7,
  KRVCLandWasteland = 8, KRVCLandRoad = 9, KRVCLandStructure = 10, KRVCLandCapital = 11,
  KRVCLandLargeCity = 12, KRVCLandMiddleCity = 13, KRVCLandSmallCity = 14, KRVCLandAirport = 15,
  KRVCLandPort = 16, KRVCLandFactory = 17, KRVCLandBase = 18, KRVCLandBridge = 19,
  KRVCLandOilField = 20, KRVCLandPowerPlant = 21, KRVCLandMissileBase = 22,
  KRVCLandArmsFactory = 23, KRVCLandDam = 24, KRVCLandTunnel = 25, KRVCLandFortress = 26,
};

// Service groups: the bit index in the terrain's service masks.
enum KRVCServiceGroup { KRVCServiceAircraft = 0, KRVCServiceVtol = 1, KRVCServiceHelicopter = 2,
                        KRVCServiceGround = 3, KRVCServiceNaval = 4 };

// Terrain flag bits (land.dat columns 70..76).
enum KRVCLandFlag : std::uint8_t {
  KRVCLandConcealing = 0x01,
  KRVCLandTransportAircraftLoad = 0x02,
  KRVCLandVtolLoad = 0x04,
  KRVCLandHelicopterLoad = 0x08,
  KRVCLandAirUnload = 0x10,
  KRVCLandBridgeBuildable = 0x20,
  KRVCLandPillboxBuildable = 0x40,
};

constexpr int KRVC_LAND_NAME_SIZE = 14;
constexpr int KRVC_LAND_COLUMN_COUNT = 77;
// A terrain index is a byte in map cells and buildings.
constexpr int KRVC_MAX_LANDS = 256;

struct KRVCLand {
  char name[KRVC_LAND_NAME_SIZE];
  std::uint8_t sceneNumber;
  std::uint8_t category;  // KRVCLandCategory
  std::uint8_t moveCost[KRVC_MOVE_TYPE_COUNT];  // 0 = impassable
  std::uint8_t avoidance[KRVC_MOVE_TYPE_COUNT];
  std::uint8_t durability;
  std::uint8_t occupationStrength;
  std::uint16_t refuelMask;
  std::uint16_t rearmMask;
  std::uint16_t replenishMask;
  std::uint16_t fourthServiceMask;
  std::uint8_t layerReach[5];
  std::uint8_t capacity;
  std::uint16_t income;
  std::uint16_t pictureKind;
  std::uint16_t image;
  std::uint8_t flags;  // KRVCLandFlag

  bool isBuilding() const { return category >= KRVCLandCapital; }
  bool hasFlag(KRVCLandFlag flag) const { return (flags & flag) != 0; }
};

// Indices of the terrains that rules look up by kind; recorded after the table is read.
struct KRVCSpecialLands {
  int road = 0;
  int largeCity = -1;
  int pillbox = 0;
  int wasteland = 0;
  int bridge = 0;
  int snowfield = 0;
  int river = 0;
  int deepRiver = 0;
  int frozenRiver = 0;
  int sea = 0;
  int shallows = 0;
  int missileBase = 0;
  int mountain = 0;
  int snowyMountain = 0;
  int bridgeImage = 0;
};

// Parses one land.dat line (already split) into a record.
KRVCLand parseLandRow(char* line);
// The special indices of a complete table.
KRVCSpecialLands findSpecialLands(const std::vector<KRVCLand>& lands);

// The movement cost of a hex: its terrain's cost, or the road's when the hex has a road, its
// terrain is not a structure and the road is cheaper or the terrain impassable. 0 = impassable.
int combineMoveCost(const KRVCLand& terrain, bool hasRoad, const KRVCLand& road, int moveType);
