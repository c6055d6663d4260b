/*
 * Paints the two pictures of the map preview: a miniature of the map and a table of building
 * counts by group and owner. Both are disabled buttons that keep an off-screen bitmap; drawPreview
 * and drawCounts rebuild it from the running game or from a file's records, and drawItem only
 * copies it to the screen. New content therefore shows at the next paint, not when it is computed.
 * Bitmap sheets and the font are loaded once and shared by the controls.
 */
#include "windows/common/map_preview_controls.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "framework/base/error.h"
#include "framework/gdi/dc.h"
#include "framework/gdi/font.h"
#include "platform/win32.h"
#include "world/data/data_path.h"
#include "world/model/game.h"
#include "world/model/world_tables.h"

namespace {

// Bounds both the count array and groupOf, so a category at or above it is counted nowhere.
constexpr int kCategories = 27;

// The world's overview sheets, loaded at first use; null when a sheet cannot be read.
HBITMAP sheet(const char* fileName) {
  static std::map<std::string, std::unique_ptr<qkCBitmap>> sheets;
  auto found = sheets.find(fileName);
  // A sheet that failed to load is remembered as a null entry, so the file is not tried again for
  // each preview. The map owns the bitmaps; callers must not delete the handle.
  if (found != sheets.end()) return found->second ? found->second->getHandle() : nullptr;
  auto bitmap = std::make_unique<qkCBitmap>();
  try {
    bitmap->loadFile(makeDataPath(fileName, KRVCDataFolderBitmap).c_str());
  } catch (qkCError* error) {
    delete error;
    bitmap.reset();
  }
  HBITMAP handle = bitmap ? bitmap->getHandle() : nullptr;
  sheets[fileName] = std::move(bitmap);
  return handle;
}

HFONT regularFont12() {
  static qkCFont font(12, 400, "ＭＳ ゴシック");
  return font.getHandle();
}

// Tables given to the control win; otherwise the running game's are used, and null comes back when
// there is neither.
const KRVCWorldTables* landsOf(const KRVCWorldTables* given) {
  if (given) return given;
  const KRVCGame* game = getGame();
  return game ? &game->getTables() : nullptr;
}

// A land number outside the table, or a missing table, counts as category 0, so damaged file data
// cannot index past the lands.
int categoryOf(const KRVCWorldTables* lands, int t) {
  return lands && t >= 0 && t < lands->getLandCount() ? lands->getLandCategory(t) : 0;
}

void fillBlack(qkCBitmap& picture) {
  qkCMemoryDC dc;
  HGDIOBJ previous = SelectObject(dc, picture.getHandle());
  RECT all{0, 0, KRVCMapPreviewControl::kSize, KRVCMapPreviewControl::kSize};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // A bitmap can be selected into only one DC at a time, so it must be put back before other code
  // draws from it.
  SelectObject(dc, previous);
}

void copyPicture(DRAWITEMSTRUCT* item, qkCBitmap* picture, int width, int height) {
  if (!picture) return;
  qkCDC(item->hDC).drawBitmap(item->rcItem.left, item->rcItem.top, picture->getHandle(), RECT{0, 0, width, height});
}

}  // namespace

KRVCMapPreviewControl::KRVCMapPreviewControl(qkCWindow* parent, UINT id, int x, int y, DWORD style)
    : qkCControl(WC_BUTTONA, parent, id, style) {
  createInRect(x, y, kSize, kSize);
  EnableWindow(m_hWnd, FALSE);
  qkCWindowDC dc(m_hWnd);
  m_pPicture = std::make_unique<qkCBitmap>(dc, kSize, kSize);
  fillBlack(*m_pPicture);
}

void KRVCMapPreviewControl::clear() { fillBlack(*m_pPicture); }

void KRVCMapPreviewControl::drawPreview() {
  // Returning here or just below leaves the previous picture standing; clear() is what blackens
  // it.
  if (!m_bHasContent) return;
  const KRVCGame* game = m_bFromWorld ? getGame() : nullptr;
  if (m_bFromWorld ? game == nullptr : (m_pFileInfo == nullptr || m_pFileHexes == nullptr)) return;
  const KRVCMapInfo& info = game ? game->getMapInfo() : *m_pFileInfo;
  // A damaged size is cut to what the preview and the map records can hold.
  const int w = std::clamp<int>(info.m_width, 0, KRVCMapInfo::kMaxSize), h = std::clamp<int>(info.m_height, 0, KRVCMapInfo::kMaxSize);
  const int e = cellSize(w, h);
  HBITMAP terrain = sheet(e == 1 ? "hq1.bmp" : "hq2.bmp");
  HBITMAP owners = sheet(e == 1 ? "hqc1.bmp" : "hqc2.bmp");
  const KRVCWorldTables* lands = landsOf(m_pLands);
  fillBlack(*m_pPicture);
  qkCMemoryDC dc;
  HGDIOBJ previous = SelectObject(dc, m_pPicture->getHandle());
  // Centres the map: whatever e * w and e * h leave of the square is split evenly, and the border
  // stays black.
  const int x0 = (kSize - e * w) / 2, y0 = (kSize - e * h) / 2;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int land, image, ownerColumn = -1;
      if (game) {
        const KRVCMapCell& c = game->getCell(i, j);
        land = c.m_land;
        image = c.m_image;
        const int building = game->getOccupancy(i, j).m_building;
        const auto& buildings = game->getBuildings();
        // m_building is a 1-based index into the building list. Outside that range ownerColumn
        // stays -1, and a hex of a building category is then left black.
        if (building >= 1 && building <= static_cast<int>(buildings.size())) {
          const int owner = buildings[building - 1].m_owner;
          // Owners 1 to 8 take columns 0 to 7, and any other value the ninth: owner 3 gives column
          // 2, cut from x = 2e to 3e.
          ownerColumn = owner >= 1 && owner <= 8 ? owner - 1 : 8;
        }
      } else {
        // File hexes lie row by row: with w = 10, the hex i = 3, j = 2 is entry 23.
        const KRVCMapHex& hex = m_pFileHexes[i + j * w];
        land = hex.land;
        image = hex.image;
        ownerColumn = hex.owner >= 1 && hex.owner <= 8 ? hex.owner - 1 : 8;
      }
      const int x = x0 + e * i, y = y0 + e * j;
      // Categories up to KRVCLandStructure are drawn from the terrain sheet, image choosing the
      // column and m_terrainRow the row. Higher ones are drawn as their owner's mark, whatever
      // their image. A sheet that did not load leaves its hexes black.
      if (categoryOf(lands, land) <= KRVCLandStructure) {
        if (terrain) dc.drawBitmap(x, y, terrain, RECT{e * image, e * m_terrainRow, e * image + e, e * m_terrainRow + e});
      } else if (owners && ownerColumn >= 0) {
        dc.drawBitmap(x, y, owners, RECT{e * ownerColumn, 0, e * ownerColumn + e, e});
      }
    }
  SelectObject(dc, previous);
}

void KRVCMapPreviewControl::drawItem(DRAWITEMSTRUCT* item) { copyPicture(item, m_pPicture.get(), kSize, kSize); }

// Draws the fixed parts of the table once: grid, captions and owner marks. drawCounts and
// clearCounts later repaint only the inside of the cells, so these parts must keep to the same
// geometry as cell().
KRVCBuildingCountControl::KRVCBuildingCountControl(qkCWindow* parent, UINT id, int x, int y, DWORD style)
    : qkCControl(WC_BUTTONA, parent, id, style) {
  createInRect(x, y, kWidth, kHeight);
  EnableWindow(m_hWnd, FALSE);
  qkCBitmap marks;
  marks.loadFile(makeDataPath("cmark18_14.bmp", KRVCDataFolderBitmap).c_str());
  qkCWindowDC windowDc(m_hWnd);
  m_pPicture = std::make_unique<qkCBitmap>(windowDc, kWidth, kTableHeight);
  qkCMemoryDC dc;
  HGDIOBJ previous = SelectObject(dc, m_pPicture->getHandle());
  RECT all{0, 0, kWidth, kTableHeight};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ previousPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // A 36-pixel caption column, then nine columns 19 apart. LineTo leaves out its end point, so the
  // lines run to 106 and 209 to cover pixels 105 and 208.
  for (int x : {0, 37, 56, 75, 94, 113, 132, 151, 170, 189, 208}) {
    MoveToEx(dc, x, 0, nullptr);
    LineTo(dc, x, 106);
  }
  for (int y = 0; y <= 105; y += 15) {
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, 209, y);
  }
  SelectObject(dc, previousPen);
  HGDIOBJ previousFont = SelectObject(dc, regularFont12());
  const int previousMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF previousColour = SetTextColor(dc, PALETTERGB(0, 0, 0));
  const char* captions[kGroups] = {"首 都", "都 市", "空 港", "工 場", "港", "施 設"};
  for (int r = 0; r < kGroups; ++r) {
    // Row 0 is the row of marks, so group r has its caption from 16 + 15r to 30 + 15r, the same
    // height as cell() gives its counts.
    const int y = 30 + 15 * r;
    RECT box{1, y - 14, 37, y};
    DrawTextA(dc, captions[r], -1, &box, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
  }
  // Mark k stands at 38 + 19k. Marks 0 to 7 head owners 1 to 8, and mark 8, at 190, heads owner 0.
  for (int k = 0; k < 9; ++k) dc.drawBitmap(38 + 19 * k, 1, marks.getHandle(), RECT{18 * k, 0, 18 * k + 18, 14});
  SetTextColor(dc, previousColour);
  SetBkMode(dc, previousMode);
  SelectObject(dc, previousFont);
  SelectObject(dc, previous);
}

// Gives the table row of a category in the order of the captions, which is why 17 comes before 16.
// Categories without a row give -1 and are left out of the table.
int KRVCBuildingCountControl::groupOf(int category) {
  if (category == KRVCLandCapital) return 0;
  if (category >= 12 && category <= 14) return 1;
  if (category == 15) return 2;
  if (category == 17) return 3;
  if (category == 16) return 4;
  if (category >= 18 && category < kCategories) return 5;
  return -1;
}

RECT KRVCBuildingCountControl::cell(int group, int owner) {
  // Owner 0 goes last: owner 1 is at 38, owner 8 at 171, owner 0 at 190.
  const int x = owner == 0 ? 190 : 19 * owner + 19, y = 16 + 15 * group;
  return RECT{x, y, x + 18, y + 14};
}

void KRVCBuildingCountControl::drawCounts() {
  int count[9][kCategories] = {};
  const KRVCGame* game = m_bFromWorld ? getGame() : nullptr;
  const KRVCWorldTables* lands = landsOf(m_pLands);
  auto add = [&](int owner, int land) {
    const int category = categoryOf(lands, land);
    // An owner outside 0 to 8 is dropped here, whereas the miniature shows it in the ninth column.
    if (owner >= 0 && owner <= 8 && category >= 0 && category < kCategories) ++count[owner][category];
  };
  // With neither a game nor file records nothing is added, and the table shows zeros.
  if (game) {
    for (const KRVCBuilding& b : game->getBuildings()) add(b.m_owner, b.m_land);
  } else if (!m_bFromWorld && m_pFileInfo && m_pFileHexes) {
    const int w = std::clamp<int>(m_pFileInfo->m_width, 0, KRVCMapInfo::kMaxSize);
    const int h = std::clamp<int>(m_pFileInfo->m_height, 0, KRVCMapInfo::kMaxSize);
    for (int i = 0; i < w * h; ++i) add(m_pFileHexes[i].owner, m_pFileHexes[i].land);
  }
  int groups[kGroups][9] = {};
  for (int o = 0; o < 9; ++o)
    for (int c = 0; c < kCategories; ++c)
      if (groupOf(c) >= 0) groups[groupOf(c)][o] += count[o][c];

  qkCMemoryDC dc;
  HGDIOBJ previous = SelectObject(dc, m_pPicture->getHandle());
  HGDIOBJ previousFont = SelectObject(dc, regularFont12());
  const int previousMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF previousColour = GetTextColor(dc);
  HBRUSH white = CreateSolidBrush(PALETTERGB(255, 255, 255));
  for (int r = 0; r < kGroups; ++r)
    for (int o = 0; o < 9; ++o) {
      const RECT box = cell(r, o);
      // The text is drawn transparently, so the old number has to be wiped first. FillRect leaves
      // out the right and bottom edges, which keeps the grid lines intact.
      RECT fill{box.left, box.top, box.right, box.bottom};  // (x, y)-(x + 17, y + 13) inclusive
      FillRect(dc, &fill, white);
      const int n = groups[r][o];
      char text[16];
      // Three digits are the limit: 999 is printed in black, while 1000 and above print as 999 in
      // red.
      std::snprintf(text, sizeof text, "%3d", n > 999 ? 999 : n);
      SetTextColor(dc, n > 999 ? PALETTERGB(255, 0, 0) : PALETTERGB(0, 0, 0));
      RECT area = box;
      DrawTextA(dc, text, -1, &area, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
    }
  DeleteObject(white);
  SetTextColor(dc, previousColour);
  SetBkMode(dc, previousMode);
  SelectObject(dc, previousFont);
  SelectObject(dc, previous);
}

// Leaves the cells blank rather than at zero, so no selection looks different from a map without
// buildings.
void KRVCBuildingCountControl::clearCounts() {
  qkCMemoryDC dc;
  HGDIOBJ previous = SelectObject(dc, m_pPicture->getHandle());
  HBRUSH white = CreateSolidBrush(PALETTERGB(255, 255, 255));
  for (int r = 0; r < kGroups; ++r)
    for (int o = 0; o < 9; ++o) {
      const RECT box = cell(r, o);
      FillRect(dc, &box, white);
    }
  DeleteObject(white);
  SelectObject(dc, previous);
}

void KRVCBuildingCountControl::drawItem(DRAWITEMSTRUCT* item) { copyPicture(item, m_pPicture.get(), kWidth, kTableHeight); }
