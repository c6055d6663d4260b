#include "editor/app/file_preview_controls.h"

#include <cstdio>

#include "editor/dialogs/editor_ui.h"
#include "editor/windows/tools/editor_pictures.h"
#include "platform/gfx/gdi.h"
#include "world/data/names.h"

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
  if (!map || map->info.m_width == 0 || map->info.m_height == 0 ||
      map->hexes.size() < static_cast<std::size_t>(map->hexCount()))
    return;
  const KRVMECDocument* doc = getEditorDocument();
  const int w = map->info.m_width, h = map->info.m_height;
  const int scale = (w > kMapPreviewSize / 2 || h > kMapPreviewSize / 2) ? 1 : 2;
  const int left = r.left + (kMapPreviewSize - w * scale) / 2, top = r.top + (kMapPreviewSize - h * scale) / 2;
  const char* terrainStrip = scale == 2 ? "hq2.bmp" : "hq1.bmp";
  const char* ownerStrip = scale == 2 ? "hqc2.bmp" : "hqc1.bmp";
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      const KRVCMapHex& hex = map->hexes[static_cast<std::size_t>(col + row * w)];
      const int x = left + col * scale, y = top + row * scale;
      if (isBuilding(doc, hex.land)) {
        const int owner = hex.owner >= 1 && hex.owner <= 8 ? hex.owner - 1 : 8;
        drawSheetCell(dc, x, y, ownerStrip, owner, 0, scale, scale);
      } else if (mode == 0 && doc) {
        drawSheetCell(dc, x, y, terrainStrip, doc->land(hex.land).pictureKind, 0, scale, scale);
      }
    }
}

void countBuildingsByOwner(const KRVCMapData& map, int (&counts)[9]) {
  for (int& c : counts) c = 0;
  const KRVMECDocument* doc = getEditorDocument();
  for (const KRVCMapHex& hex : map.hexes)
    if (isBuilding(doc, hex.land)) ++counts[hex.owner >= 1 && hex.owner <= 8 ? hex.owner - 1 : 8];
}

void drawBuildingCounts(HDC dc, const RECT& r, const KRVCMapData* map) {
  fill(dc, r, GetSysColor(COLOR_BTNFACE));
  if (!map || map->hexes.empty()) return;
  int counts[9];
  countBuildingsByOwner(*map, counts);
  HGDIOBJ oldFont = SelectObject(dc, getEditorFont(KRVMECFont12));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  for (int o = 0; o < 9; ++o) {
    const int y = r.top + 12 * o;
    const KRVCCountryColor& c = getCountryColor(o < 8 ? o + 1 : 0);
    fill(dc, RECT{r.left, y + 2, r.left + 8, y + 10}, RGB(c.red, c.green, c.blue));
    char line[32];
    std::snprintf(line, sizeof line, "%s %d", o < 8 ? getCountryColorName(o) : "中立", counts[o]);
    RECT text{r.left + 12, y, r.right, y + 12};
    DrawTextA(dc, line, -1, &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, oldFont);
}
