// What the placed troops of a game say about rule changes, and the rearrangement of the hex layers
// when the stacking option is switched.
#pragma once

#include "windows/rules/rule_panel.h"

class KRVCGame;

// True when any troop in use is stored in a building.
bool hasStoredTroop(const KRVCGame& game);
// True when any hex layer holds a troop.
bool hasTroopOnMap(const KRVCGame& game);
KRVCRuleLocks ruleLocksOf(const KRVCGame& game);

// Stacking switched off: the troop of each hex's lowest occupied layer moves to layer 0 and the
// troops above it are erased.
void collapseStacks(KRVCGame& game);
// Stacking switched on: the troop in layer 0 of a hex moves to the layer of its weapon's domain.
void spreadStacks(KRVCGame& game);
