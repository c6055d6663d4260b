// The file dialogs' thumbnail of the selected map: terrain from the HQ terrain strip, buildings in
// their owners' colours, or the buildings alone. It draws only from the map data the preview read.
#pragma once

#include "world/files/map_file.h"
#include "platform/core/win_types.h"

struct tagDRAWITEMSTRUCT;

constexpr int kMapPreviewSize = 144;

// Draws the 144 x 144 thumbnail into the rectangle; mode 0 terrain image, 1 buildings alone. A map
// of no hexes (nothing read) draws the empty face.
void drawMapPreview(HDC dc, const RECT& r, const KRVCMapData* map, int mode);
