// The file dialogs' two pictures of the selected map: the thumbnail (terrain from the HQ terrain
// strip, buildings in their owners' colours; or the buildings alone) and the building count of each
// owner. Both draw only from the map data the preview read.
#pragma once

#include "world/files/map_file.h"
#include "platform/core/win_types.h"

struct tagDRAWITEMSTRUCT;

constexpr int kMapPreviewSize = 144;

// Draws the 144 x 144 thumbnail into the rectangle; mode 0 terrain image, 1 buildings alone. A map
// of no hexes (nothing read) draws the empty face.
void drawMapPreview(HDC dc, const RECT& r, const KRVCMapData* map, int mode);
// Buildings per owner: sides 0 to 7, then 8 for no owner.
void countBuildingsByOwner(const KRVCMapData& map, int (&counts)[9]);
// Draws the count of each owner with its colour mark, one row each.
void drawBuildingCounts(HDC dc, const RECT& r, const KRVCMapData* map);
