/*
 * Draws the terrain palette into an off-screen picture and turns a click on it into the document's
 * terrain selection. The window creates its frame, the tab control and the tooltip, then the grid,
 * whose build() sorts the terrain table and lays out the cells of one tab. place() writes the cell
 * record, the drawing and the tooltip area together, so what is painted and what a click finds
 * agree. A new selection, a tab change or a refresh message goes through rebuildForCurrentTab(),
 * which lays the grid out afresh.
 */
#include "editor/windows/tools/first_placement.h"
#include "editor/windows/tools/land_palette.h"

#include <algorithm>
#include <vector>

#include "editor/document/document.h"
#include "editor/windows/tools/editor_pictures.h"
#include "editor/document/messages.h"
#include "framework/base/ini_key.h"
#include "framework/gdi/dc.h"
#include "platform/win32.h"
#include "windows/common/moving_rect.h"
#include "world/data/names.h"

namespace {

constexpr const char* kClassName = "KRVMEC_LANDPALETTEWINDOW_CNAME";

bool isRoadOrRiver(int category) {
  return category == KRVCLandRoad || category == KRVCLandRiver || category == KRVCLandDeepRiver ||
         category == KRVCLandFrozenRiver;
}

}  // namespace

// The window must already exist, because the picture is made compatible with its DC.
KRVMECLandPaletteGrid::KRVMECLandPaletteGrid(KRVMECDocument& document, KRVMECLandPaletteWindow& window, POINT origin,
                                             qkCToolTip* toolTip)
    : m_document(document), m_window(window), m_origin(origin), m_pToolTip(toolTip) {
  qkCWindowDC dc(window.getHandle());
  m_pPicture = std::make_unique<qkCBitmap>(dc, kPictureWidth, kPictureHeight);
  build(0);
}

// For col 2 and row 1 the record goes to index 2 + 30 * 1 = 32, and the picture square runs from
// (40, 20) to (60, 40).
void KRVMECLandPaletteGrid::place(int col, int row, int owner, int land, int image, const char* sheet, int sheetRow,
                                  UINT_PTR toolId, const std::string& tip) {
  // A terrain table with more building columns than the grid holds is cut at its edge.
  if (col < 0 || col >= kColumns || row < 0 || row >= kRows) return;
  KRVMECTerrainChoice& c = m_cells[col + kColumns * row];
  c = KRVMECTerrainChoice{1, static_cast<std::uint16_t>(owner), static_cast<std::uint16_t>(land), static_cast<std::uint16_t>(image)};
  const KRVMECTerrainChoice& chosen = m_document.terrainChoice;
  // Owner, land and image must all match: a port has four images per owner, and just one of them
  // may look pressed.
  const bool selected = chosen.owner == c.owner && chosen.land == c.land && chosen.image == c.image;
  qkCMemoryDC dc;
  HGDIOBJ previous = SelectObject(dc, m_pPicture->getHandle());
  RECT r{kCell * col, kCell * row, kCell * col + kCell, kCell * row + kCell};
  if (selected) dc.drawEdgeSunken(r);
  else dc.drawEdgeRaised(r);
  // Without the sheet the cell keeps its bare edge and can still be chosen.
  if (qkCBitmap* s = editorSheet(sheet)) {
    const int top = sheetRow * 16;
    dc.drawBitmapTransparent(r.left + 2, r.top + 2, s->getHandle(), RECT{image * 16, top, image * 16 + 16, top + 16},
                             PALETTERGB(0, 0, 0));
  }
  SelectObject(dc, previous);
  // Tooltip areas are in client coordinates, so the grid's origin is added to the picture
  // coordinates.
  if (m_pToolTip)
    m_pToolTip->addToolRect(toolId, RECT{m_origin.x + r.left, m_origin.y + r.top, m_origin.x + r.right, m_origin.y + r.bottom},
                            tip.c_str());
}

void KRVMECLandPaletteGrid::build(int tab) {
  // Clearing the flag is enough to empty a cell, since click() tests it before copying the record.
  for (KRVMECTerrainChoice& c : m_cells) c.set = 0;
  const std::vector<KRVCLand>& lands = m_document.tables().lands;
  std::vector<int> order(lands.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // Sorts indices, not records, because a cell stores the index into the terrain table. Equal
  // scene numbers keep their table order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lands[a].sceneNumber < lands[b].sceneNumber; });
  // Areas of the previous build would otherwise go on showing their texts over the new cells.
  if (m_pToolTip) m_pToolTip->deleteAllTools();
  m_tab = tab;
  {
    // This DC must let go of the picture before place() runs: GDI allows a bitmap in one DC at a
    // time.
    qkCMemoryDC dc;
    HGDIOBJ previous = SelectObject(dc, m_pPicture->getHandle());
    RECT all{0, 0, kPictureWidth, kPictureHeight};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    SelectObject(dc, previous);
  }
  const int landCount = static_cast<int>(lands.size());
  if (tab == 0) {
    int n = 0;
    for (int t : order) {
      const int category = lands[t].category;
      // The test relies on the order of the category values: those above the structure category
      // are the buildings of tab 1.
      if (category >= KRVCLandStructure || isRoadOrRiver(category)) continue;
      // Twelve cells fill a row, so the 14th terrain (n = 13) lands in column 1 of row 1.
      place(n % 12, n / 12, 0, t, lands[t].image, "land16_base.bmp", 0, static_cast<UINT_PTR>(n), lands[t].name);
      ++n;
    }
  } else if (tab == 1) {
    int c = 0;
    for (int t : order) {
      const int category = lands[t].category;
      if (category <= KRVCLandStructure) continue;
      // A building takes one column per image: a port at c = 2 fills columns 2 to 5, and the next
      // building starts at 6.
      const int images = category == KRVCLandPort ? 4 : category == KRVCLandBridge ? 3 : 1;
      // Row 0 is neutral, and rows 1 to 8 are the countries, whose colour names count from 0. A
      // capital has no neutral row.
      for (int r = category == KRVCLandCapital ? 1 : 0; r <= 8; ++r) {
        const std::string tip = std::string(r == 0 ? "中立" : getCountryColorName(r - 1)) + ":" + lands[t].name;
        // The tooltip id steps by landCount + 10 per row: with 40 terrains, row 2 and column 3
        // give 50 * 2 + 3 = 103.
        for (int k = 0; k < images; ++k)
          place(c + k, r, r, t, lands[t].image + k, "land16_build.bmp", r, static_cast<UINT_PTR>((landCount + 10) * r + c + k), tip);
      }
      c += images;
    }
  } else {
    for (int t : order) {
      const int category = lands[t].category;
      const int col = category == KRVCLandRoad ? 0 : category == KRVCLandRiver ? 1 : category == KRVCLandDeepRiver ? 2
                    : category == KRVCLandFrozenRiver ? 3 : -1;
      if (col < 0) continue;
      place(col, 0, 0, t, lands[t].image, "land16_base.bmp", 0, static_cast<UINT_PTR>(col), lands[t].name);
    }
  }
}

bool KRVMECLandPaletteGrid::click(int x, int y) {
  const int dx = x - m_origin.x, dy = y - m_origin.y;
  // Must come before the division, which rounds toward zero: dx = -5 would otherwise count as
  // column 0.
  if (dx < 0 || dy < 0) return false;
  const int col = dx / kCell, row = dy / kCell;
  if (col >= kColumns || row >= kRows || !m_cells[col + kColumns * row].set) return false;
  m_document.terrainChoice = m_cells[col + kColumns * row];
  return true;
}

void KRVMECLandPaletteGrid::paint(HDC dc) {
  qkCDC target(dc);
  target.drawBitmap(m_origin.x, m_origin.y, m_pPicture->getHandle(), RECT{0, 0, kPictureWidth, kPictureHeight});
}

// When the frame cannot be created, the constructor returns with m_pGrid and m_pToolTip still
// null, which is why the handlers test them.
KRVMECLandPaletteWindow::KRVMECLandPaletteWindow(KRVMECDocument& document, KRVMECToolHost& host)
    : qkCWindow(kClassName, qkCWindow::fromHandle(host.getMainHandle()), 0), m_document(document), m_host(host) {
  if (!createToolFrame(*this, "地形パレット", WS_POPUP | WS_CLIPSIBLINGS | WS_CAPTION | WS_SYSMENU,
                       static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))))
    return;
  const SIZE outerSize = outerSizeFor(m_hWnd, kClientWidth, kClientHeight);
  const POINT at = readToolPlacement(kClassName, m_host, m_hWnd, KRVMECCorner::TopRight, outerSize.cx, outerSize.cy);
  moveInWorkArea(at.x, at.y, outerSize.cx, outerSize.cy, TRUE, 1);

  m_hTab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TCS_FOCUSNEVER, 0, 0,
                           kClientWidth, kClientHeight, m_hWnd, reinterpret_cast<HMENU>(1000), nullptr, nullptr);
  // The font must be set before TCM_GETITEMRECT, because it decides the height of the tabs and
  // with it the grid's origin.
  SendMessageA(m_hTab, WM_SETFONT, reinterpret_cast<WPARAM>(editorFont(KRVMECFont::Regular12)), 0);
  const char* names[] = {"基本地形", "建物", "道路/河川"};
  for (int i = 0; i < 3; ++i) {
    TCITEMA item;
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPSTR>(names[i]);
    SendMessageA(m_hTab, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  RECT tab{};
  SendMessageA(m_hTab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
  // With a tab from x = 2 down to y = 20, the grid starts at (2, 24).
  const POINT origin{tab.left, tab.bottom + 2 * tab.left};
  // The tab control paints only its frame and tabs; the grid shows through the hole.
  HRGN outer = CreateRectRgn(0, 0, kClientWidth, kClientHeight);
  HRGN inner = CreateRectRgn(tab.left, origin.y, kClientWidth - tab.left, kClientHeight - tab.left);
  // The inner rectangle lies within the outer one, so XOR cuts it out as a hole.
  CombineRgn(outer, outer, inner, RGN_XOR);
  DeleteObject(inner);
  // The system owns the region after this call, so outer is not deleted here as inner was.
  SetWindowRgn(m_hTab, outer, TRUE);
  // The tab control keeps to the strip of its tabs and leaves the grid to the window.
  SetWindowPos(m_hTab, nullptr, 0, 0, kClientWidth, origin.y, SWP_NOMOVE | SWP_NOZORDER);

  m_pToolTip = new qkCToolTip(this);
  m_pToolTip->create();
  // Comes after the tooltip, since the grid's constructor builds tab 0 and registers its tooltip
  // areas.
  m_pGrid = std::make_unique<KRVMECLandPaletteGrid>(m_document, *this, origin, m_pToolTip);
  ShowWindow(m_hWnd, SW_SHOW);
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  UpdateWindow(m_hWnd);
}

KRVMECLandPaletteWindow::~KRVMECLandPaletteWindow() = default;

void KRVMECLandPaletteWindow::rebuildForCurrentTab() {
  m_pGrid->build(static_cast<int>(SendMessageA(m_hTab, TCM_GETCURSEL, 0, 0)));
  InvalidateRect(m_hWnd, nullptr, FALSE);
  UpdateWindow(m_hWnd);
}

void KRVMECLandPaletteWindow::selectTab(int tab) {
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so the rebuild has to be called directly.
  SendMessageA(m_hTab, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
  rebuildForCurrentTab();
}

int KRVMECLandPaletteWindow::onNotify(qkCMessage& msg, WPARAM id, NMHDR* header) {
  if (header && header->hwndFrom == m_hTab && header->code == TCN_SELCHANGE && m_pGrid) rebuildForCurrentTab();
  return 0;
}

int KRVMECLandPaletteWindow::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      if (m_pToolTip) {
        // The tooltip areas are rectangles inside this window, not windows of their own, so the
        // tooltip learns of the mouse through relayed messages.
        MSG relay{m_hWnd, msg.message, msg.wParam, msg.lParam, static_cast<DWORD>(GetMessageTime()), {}};
        GetCursorPos(&relay.pt);
        SendMessageA(m_pToolTip->getHandle(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
      }
      if (msg.message == WM_LBUTTONDOWN && m_pGrid) {
        if (m_pGrid->click(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam))) {
          // The rebuild moves the sunken edge to the new cell; the host then lets the tool window
          // update its preview.
          rebuildForCurrentTab();
          m_host.refreshToolTerrain();
        }
        return 1;
      }
      return 0;
    case WM_PAINT:
      if (m_pGrid) {
        qkCPaintDC dc(m_hWnd);
        m_pGrid->paint(dc);
      }
      return 0;
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); return 0;
    // The window does not destroy itself but asks the main window to close it.
    case WM_CLOSE: PostMessageA(m_host.getMainHandle(), WM_ED_MAIN_CLOSE_LANDPALETTE, 1, 0); return 1;
    case WM_DESTROY: savePlacement(kClassName); return 0;
    default: break;
  }
  if (msg.message == WM_ED_CHILD_REFRESH && m_pGrid) {
    rebuildForCurrentTab();
    return 1;
  }
  return 0;
}
