// Why a side may not produce: at a hex at all (what the map says when the player clicks a building
// that cannot produce), or one troop of a weapon there (what the game says when a production order
// fails as the minute applies it). One list of reasons, so the click, the order and the history
// name them alike.
#pragma once

#include <cstdint>

class KRVCGame;

enum class KRVCProductionRefusal : std::uint8_t {
  None = 0,
  Money = 1,           // the price is more than the side's money
  TroopLimit = 2,      // the side has as many troops as its limit
  Slots = 3,           // the building has no free stationing slot
  HexTaken = 4,        // another troop stands, or is being made, on the layer
  Terrain = 5,         // the weapon cannot stand on the hex's terrain
  Building = 6,        // the building is destroyed or no longer the side's
  Distance = 7,        // too far from the side's headquarters
  SupplyLine = 8,      // the building is cut from the supply lines
  NoWeapon = 9,        // no weapon of the side's production type fits the hex
  Unplaced = 10,       // the order's record or hex was lost before the order applied
};

// Whether the side could make one troop of the weapon at the hex now (inBuilding: stored in the
// building there): the first reason it cannot, in the order the production itself checks them.
KRVCProductionRefusal checkProduction(const KRVCGame& world, int col, int row, int country, int weapon, bool inBuilding);

// Why the side's own building at the hex offers no production (None when it does, or when the hex is
// no production building of the side's at all): the building's own reasons first, then the side's
// troop limit, its waiting productions counted. Reads the building and the troops under the world's
// lock.
KRVCProductionRefusal checkProductionSite(const KRVCGame& world, int col, int row, int country);

// The short reason of a history line ("軍資金不足", ...), and the sentence the map shows.
const char* productionRefusalShortText(KRVCProductionRefusal reason);
const char* productionRefusalSentence(KRVCProductionRefusal reason);
