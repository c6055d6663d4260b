/*
 * Shows the visible troops of one hex in a small child window driven by messages from outside. A
 * show message stores the hex, checks that the viewer may see a troop there, and has the rows
 * composed on an off-screen canvas. Painting and erasing only copy that canvas, so a change in the
 * world appears only after another redraw. The stored hex is therefore shared state: redraw reads
 * it, and it must be set first.
 */
#include "shell/map/quick_troop_window.h"

#include <cstring>
#include <mutex>

#include "framework/base/error.h"
#include "framework/gdi/dc.h"
#include "platform/core/paint.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/desktop.h"
#include "shell/map/map_messages.h"
#include "world/model/game.h"

namespace {

constexpr int kRuleStacking = 17;

void loadOr(qkCBitmap& bitmap, const std::string& path, bool& loaded) {
  try {
    bitmap.loadFile(path.c_str());
    loaded = true;
  } catch (qkCError* error) {
    // The framework throws its errors as pointers, so the handler has to delete them.
    delete error;
    loaded = false;  // drawn without the picture
  }
}

}  // namespace

KRVCQuickTroopWindow::KRVCQuickTroopWindow(qkCWindow* parent, KRVCGame& world, const std::string& programFolder)
    : qkCWindow(kClassName, parent, 1000), m_world(world), m_programFolder(programFolder) {
  m_font.create(12, FW_NORMAL, "ＭＳ ゴシック");
  bool canvas = false, background = false;
  // The same picture is loaded twice on purpose: rows are drawn into the canvas, while the
  // background stays unmarked and wipes the canvas at each redraw.
  loadOr(m_canvas, m_programFolder + "bmp\\quicktroop.bmp", canvas);
  loadOr(m_background, m_programFolder + "bmp\\quicktroop.bmp", background);
  loadOr(m_icons, m_programFolder + "bmp\\category.bmp", m_bIcons);
  if (!canvas || !background) {
    // Without the picture the window still shows its rows on a plain panel.
    HDC screen = GetDC(nullptr);
    qkCDC dc(screen);
    if (!canvas) m_canvas.createCompatible(screen, kWidth, kHeight);
    if (!background) {
      m_background.createCompatible(screen, kWidth, kHeight);
      HDC mem = CreateCompatibleDC(screen);
      HGDIOBJ old = SelectObject(mem, m_background.getHandle());
      qkCDC(mem).fillRect(0, 0, kWidth - 1, kHeight - 1, RGB(24, 32, 56));
      SelectObject(mem, old);
      DeleteDC(mem);
    }
    ReleaseDC(nullptr, screen);
  }
}

KRVCQuickTroopWindow::~KRVCQuickTroopWindow() = default;

bool KRVCQuickTroopWindow::createWindow() {
  // With no class brush Windows does not clear the window itself; WM_ERASEBKGND copies the canvas
  // instead, which avoids a flash of plain colour.
  m_windowClass.hbrBackground = nullptr;
  m_dwStyle = WS_CHILD;
  m_x = 0;
  m_y = 0;
  m_nWidth = kWidth;
  m_nHeight = kHeight;
  if (!create()) return false;
  // A disabled child takes no mouse input, so the map window underneath keeps receiving it.
  EnableWindow(m_hWnd, FALSE);
  return true;
}

namespace {
// Hover information serves a viewer that commands a side: any alliance mask, not only those of the
// first three sides (a mask holds one bit per side). 255 means no local side is left, 0 no game.
bool servesViewer(int mask) { return mask != 0 && mask != 0xFF; }
}  // namespace

bool KRVCQuickTroopWindow::hasVisibleTroop(int col, int row) const {
  const int mask = m_world.getGameStatus().m_viewerMask;
  if (!m_world.isOnMap(col, row) || !servesViewer(mask)) return false;
  // The game thread rebuilds the detection map once a minute under the world's lock.
  const std::lock_guard<std::mutex> lock(m_world.getCriticalSection());
  return m_world.hasVisibleTroopAt(col, row, mask, true);
}

// Composes the canvas from the stored hex without touching the screen, so callers must invalidate
// the window afterwards. If the hex is off the map, the loop draws nothing and the bare background
// remains.
void KRVCQuickTroopWindow::redraw() {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ oldBitmap = SelectObject(dc, m_canvas.getHandle());
  qkCDC canvas(dc);
  canvas.drawBitmap(0, 0, m_background.getHandle(), RECT{0, 0, kWidth, kHeight});
  HGDIOBJ oldFont = SelectObject(dc, m_font.getHandle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, PALETTERGB(255, 255, 255));
  const bool stacking = m_world.isRuleOn(kRuleStacking);
  const int mask = m_world.getGameStatus().m_viewerMask;
  const KRVCGameTables* data = m_world.getGameTables();
  // With the stacking rule the five layers are tried in turn; without it only layer 0 is.
  for (int b = 0; b < (stacking ? 5 : 1) && m_world.isOnMap(m_nCol, m_nRow); ++b) {
    KRVCTroopRef ref;
    // A troop in production is looked up only when the layer holds no ordinary one.
    if (!m_world.getHexTroop(m_nCol, m_nRow, b, ref) && !m_world.getHexProducingTroop(m_nCol, m_nRow, b, ref)) continue;
    if (!servesViewer(mask) || !m_world.isTroopVisibleLocked(mask, ref.list, ref.index)) continue;
    const KRVCTroop* t = m_world.findTroop(ref.list, ref.index);
    if (!t) continue;
    // Under stacking the row is the layer. Otherwise the single troop is placed by its weapon's
    // domain, capped at 4, because the fifth row ends at pixel 92 of the window's 96.
    const int row = stacking ? b : std::min(m_world.getTables().getDomain(t->m_weapon), 4);
    if (m_bIcons && data && t->m_weapon < data->weapons.size()) {
      const int icon = data->weapons[t->m_weapon].getIconCode(data->weapons);
      const int side = ref.country == 8 ? 0 : ref.country + 1;
      canvas.drawBitmapTransparent(13, 18 * row + 4, m_icons.getHandle(), RECT{16 * icon, 16 * side, 16 * icon + 16, 16 * side + 16},
                                   RGB(0, 0, 0));
    }
    RECT r{30, 18 * row + 8, 222, 18 * row + 20};
    DrawTextA(dc, t->m_name, static_cast<int>(strnlen(t->m_name, sizeof t->m_name)), &r, DT_NOPREFIX | DT_SINGLELINE);
  }
  // The canvas must leave this DC before it can be selected into another one, and the DC must not
  // be deleted with it still selected.
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

void KRVCQuickTroopWindow::paintCanvas(HDC dc, const RECT& area) {
  qkCDC(dc).drawBitmap(area.left, area.top, m_canvas.getHandle(), area);
}

int KRVCQuickTroopWindow::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_QUICKTROOP_SHOW_HEX: {
      const int col = static_cast<int>(msg.wParam), row = static_cast<int>(msg.lParam);
      // Repeated messages for the hex already on show cost nothing.
      if (col == m_nCol && row == m_nRow && IsWindowVisible(m_hWnd)) return 1;
      m_nCol = col;
      m_nRow = row;
      if (hasVisibleTroop(col, row)) {
        redraw();
        ShowWindow(m_hWnd, SW_SHOWNA);
        InvalidateRect(m_hWnd, nullptr, FALSE);
        UpdateWindow(m_hWnd);
      }
      return 1;
    }
    case WM_QUICKTROOP_REFRESH:
      // With wParam 1 the window is hidden during the redraw and ends up visible even if it was
      // hidden before. Other values leave its visibility alone.
      if (msg.wParam == 1) ShowWindow(m_hWnd, SW_HIDE);
      redraw();
      InvalidateRect(m_hWnd, nullptr, FALSE);
      UpdateWindow(m_hWnd);
      if (msg.wParam == 1) ShowWindow(m_hWnd, SW_SHOWNA);
      return 1;
    case WM_QUICKTROOP_HIDE:
      // Forgets the hex, so the getters report -1 and a later refresh draws only the background.
      m_nCol = m_nRow = -1;
      ShowWindow(m_hWnd, SW_HIDE);
      return 1;
    case WM_QUICKTROOP_SHOW:
      ShowWindow(m_hWnd, SW_SHOWNA);
      UpdateWindow(m_hWnd);
      return 1;
    case WM_PAINT: {
      qkCPaintDC dc(m_hWnd);
      paintCanvas(dc, RECT{0, 0, kWidth, kHeight});
      return 1;
    }
    case WM_ERASEBKGND: {
      RECT update{0, 0, kWidth, kHeight};
      paintCanvas(reinterpret_cast<HDC>(msg.wParam), update);
      // A nonzero result tells Windows that the background has been erased.
      msg.result = 1;
      return 1;
    }
    default: return 0;
  }
}
