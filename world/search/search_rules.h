// Small rule facts that the map searches share.
#pragma once

enum KRVCMoveGroup { MoveGroupAir = 0, MoveGroupTracked, MoveGroupWheeled, MoveGroupInfantry, MoveGroupNaval, MoveGroupHovercraft };

constexpr int getMoveGroup(int moveType) {
  if (moveType >= 2 && moveType <= 5) return MoveGroupTracked;
  if (moveType >= 6 && moveType <= 8) return MoveGroupWheeled;
  if (moveType >= 9 && moveType <= 11) return MoveGroupInfantry;
  if (moveType >= 12 && moveType <= 16) return MoveGroupNaval;
  if (moveType == 17) return MoveGroupHovercraft;
  return MoveGroupAir;
}

// Layers (domains) of the map.
enum KRVCLayer { LayerHighAir = 0, LayerLowAir, LayerGround, LayerSeaSurface, LayerUnderwater };

// Terrain categories the searches read.
constexpr int kLandCategoryCapital = 11;
constexpr int kLandCategoryBridge = 19;

// Scans centred on a naval troop measure headquarters distances with this land move type.
constexpr int kMoveTypeForNavalScans = 6;
