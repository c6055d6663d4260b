// Small rule facts that the map searches share.
#pragma once

#include "world/data/land.h"
#include "world/data/weapon.h"

// Scans centred on a naval troop measure headquarters distances with this land move type.
constexpr int kMoveTypeForNavalScans = 6;
