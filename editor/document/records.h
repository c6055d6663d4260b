// The editor's own records beside the map file's: the per-hex cell record, the undo record, the map
// check finding and the tool-state enumerations. None of them is ever stored in a file.
#pragma once

#include <cstdint>

#include "world/files/map_file.h"

constexpr int kEditorLayers = 5;
constexpr int kEditorSides = 8;

// What the editor knows of a hex beyond its map record: the label on it, the troop in each layer
// (list code + 1 and slot) and whether troops are stored in its building.
struct KRVMECCellRecord {
  std::uint16_t label = 0;  // label slot + 1, 0 none
  std::uint16_t layerList[kEditorLayers] = {};
  std::uint16_t layerSlot[kEditorLayers] = {};
  std::uint8_t storedMark = 0;

  bool operator==(const KRVMECCellRecord&) const = default;
};

enum KRVMECUndoKind : std::uint16_t { KRVMECUndoHex = 0, KRVMECUndoTroopAndHex = 1, KRVMECUndoTroop = 2 };

struct KRVMECUndoRecord {
  std::uint16_t kind = KRVMECUndoHex;
  std::uint16_t side = 0;
  std::uint16_t slot = 0;
  KRVCTroop troop;
  std::uint16_t col = 0;
  std::uint16_t row = 0;
  KRVCMapHex hex;
  KRVMECCellRecord cell;
  // The kind of the label on the hex: painting takes a victory mark off a label, and an undo must
  // give it back.
  std::uint8_t labelKind = 0;
};

struct KRVMECMapCheckItem {
  std::uint16_t code = 0;
  std::int32_t first = 0;
  std::int32_t second = 0;

  bool operator==(const KRVMECMapCheckItem&) const = default;
};

enum KRVMECMapCheckCode : std::uint16_t {
  KRVMECCheckNeutralCapital = 1,
  KRVMECCheckTooManyCapitals = 3,
  KRVMECCheckAbsentSideCapital = 4,
  KRVMECCheckNoSide = 5,
  KRVMECCheckOneSide = 6,
  KRVMECCheckAbsentSideBuildings = 8,
  KRVMECCheckAbsentSideTroops = 11,
  KRVMECCheckImpassableTerrain = 12,
  KRVMECCheckNotStorable = 13,
  KRVMECCheckNotOnMap = 14,
  KRVMECCheckTroopLimit = 15,
  KRVMECCheckNoCapital = 24,
  KRVMECCheckNoCarrier = 26,
  KRVMECCheckDayLimit = 27,
  KRVMECCheckNoProductType = 28,
};

enum KRVMECEditMode { KRVMECEditTerrain = 0, KRVMECEditTroop = 1, KRVMECEditLabel = 2 };
enum KRVMECTerrainTool { KRVMECToolPen = 0, KRVMECToolLine = 1, KRVMECToolBox = 2, KRVMECToolCopy = 3,
                         KRVMECToolRoadDelete = 4, KRVMECToolFill = 5 };
enum KRVMECTroopTool { KRVMECTroopPlace = 0, KRVMECTroopMove = 1, KRVMECTroopDelete = 2 };
enum KRVMECPenSize { KRVMECPenSingle = 0, KRVMECPenMega = 1 };
enum KRVMECDrawMode { KRVMECDrawUnderlay = 0, KRVMECDrawMap = 1, KRVMECDrawBlend = 2 };

// The terrain palette's selection: what a paint writes.
struct KRVMECTerrainChoice {
  std::uint8_t set = 0;
  std::uint16_t owner = 0;  // 0 none, side + 1
  std::uint16_t land = 0;
  std::uint16_t image = 0;
};

// A troop named by side and slot.
struct KRVMECTroopRef {
  int side = 0;
  int slot = 0;
};

// Placement modes of placeTroop.
enum KRVMECPlaceMode { KRVMECPlaceOnMap = 0, KRVMECPlaceStored = 1 };
constexpr int kPlaceImpassable = -1;
constexpr int kPlaceOverLimit = -2;
