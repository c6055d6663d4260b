// The developer switch: on exactly when Environment/WINTER_GATE reads "OPAL".
#pragma once

bool isDeveloperMode();
// Shift is held now.
bool isShiftDown();

#include "platform/core/win_types.h"

// The developer popup of the map window (Shift + right click with the switch on): "部隊配置" with
// one item per side (40100-40107), then 40108 "部隊燃料０", 40109 "部隊機数１" and 40110 "建物破壊".
// The caller destroys the menu.
HMENU buildDeveloperMenu();
enum KRVCDeveloperCommand : UINT {
  ID_DEV_DEPLOY_FIRST = 40100,
  ID_DEV_FUEL = 40108,
  ID_DEV_STRENGTH = 40109,
  ID_DEV_DAMAGE_BUILDING = 40110,
};
