/*
 * Draws a small picture of a map into a device context, centred on black, one square per hex. The
 * hexes come from the map passed in, while the land table that tells buildings and terrain
 * pictures apart comes from the editor's current document. Without a document only the black face
 * is drawn.
 */
#include "editor/app/file_preview_controls.h"


#include "editor/dialogs/editor_ui.h"
#include "editor/windows/tools/editor_pictures.h"
#include "platform/gfx/gdi.h"

namespace {

bool isBuilding(const KRVMECDocument* doc, int land) { return doc && doc->isBuildingLand(land); }

void fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

}  // namespace

void drawMapPreview(HDC dc, const RECT& r, const KRVCMapData* map, int mode) {
  fill(dc, r, RGB(0, 0, 0));
  // A hex array shorter than width times height would be read past its end below, so such a map
  // also leaves the face black.
  if (!map || map->info.m_width == 0 || map->info.m_height == 0 ||
      map->hexes.size() < static_cast<std::size_t>(map->hexCount()))
    return;
  const KRVMECDocument* doc = getEditorDocument();
  const int w = map->info.m_width, h = map->info.m_height;
  // A map of 72 x 60 gets 2 pixels per hex and a top margin of (144 - 120) / 2 = 12; at 73 hexes
  // wide the scale falls to 1.
  const int scale = (w > kMapPreviewSize / 2 || h > kMapPreviewSize / 2) ? 1 : 2;
  const int left = r.left + (kMapPreviewSize - w * scale) / 2, top = r.top + (kMapPreviewSize - h * scale) / 2;
  const char* terrainStrip = scale == 2 ? "hq2.bmp" : "hq1.bmp";
  const char* ownerStrip = scale == 2 ? "hqc2.bmp" : "hqc1.bmp";
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const KRVCMapHex& hex = map->hexes[static_cast<std::size_t>(col + row * w)];
      const int x = left + col * scale, y = top + row * scale;
      if (isBuilding(doc, hex.land)) {
        // Owners 1 to 8 take cells 0 to 7 of the strip; other values share cell 8.
        const int owner = hex.owner >= 1 && hex.owner <= 8 ? hex.owner - 1 : 8;
        drawSheetCell(dc, x, y, ownerStrip, owner, 0, scale, scale);
      } else if (mode == 0 && doc) {
        drawSheetCell(dc, x, y, terrainStrip, doc->land(hex.land).pictureKind, 0, scale, scale);
      }
    }
}
