// A troop record started afresh for a weapon: in use, named after the weapon, at full strength, on
// its hex, with the weapon's default arms pack. Production and the developer's placement both start
// their troops this way.
#pragma once

#include "world/model/troop.h"

class KRVCWorldTables;

void startNewTroop(KRVCTroop& troop, const KRVCWorldTables& tables, int weapon, int col, int row);
