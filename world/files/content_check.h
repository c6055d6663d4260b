// Checks of the records that map files and saved games bring in, made before any of them reaches
// the world: each answers "" when the records can be used, else the reason they cannot.
#pragma once

#include <cstddef>
#include <string>

#include "world/model/map_records.h"
#include "world/model/troop.h"
#include "world/model/world_tables.h"

struct KRVCMapSize;

std::string checkLandIndex(const KRVCWorldTables& tables, int land);
// Troops in use: a weapon of the table, a pack 0-3, a hex on the map, cargo links inside the list
// and without cycles.
std::string checkTroopList(const KRVCWorldTables& tables, const KRVCTroop* troops, int count, int width, int height);
// Troops marked as carried: each names a carrier in use in the same list. (The editor loads such a
// map and reports the troop instead.)
std::string checkCarriedTroops(const KRVCTroop* troops, int count);
// Labels with text: on the map.
std::string checkLabels(const KRVCMapLabel* labels, int count, int width, int height);

// Ends a text field read from a file inside the field, so that no reader of it runs on into the
// fields behind it: at most maxBytes bytes of text, the rest zero; where that cuts the text, or the
// text ends, inside a double-byte character, the broken character goes too.
void endTextField(char* field, std::size_t size, std::size_t maxBytes);

// A name field from a file, ended inside its last byte.
template <std::size_t N>
void terminateText(char (&field)[N]) {
  endTextField(field, N, N - 1);
}
