/*
 * Runs the child window that shows the map and turns its messages into scrolling, painting and
 * edits. The view is an origin counted in cells; the document's redraw mask says which cells are
 * out of date in the back buffer. Edits queue cells and call flushRedraw, while moves of the view
 * go through redrawAll, which shifts the old picture and paints what is still marked. Both draw
 * into the display object, and present brings the result to the screen. After the origin changes,
 * updateScrollBars has to run before the redraw, because it clamps or centres the origin.
 */
#include "editor/windows/map/map_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/app/application.h"
#include "platform/ui/menu.h"
#include "platform/core/kernel.h"
#include "platform/core/message_box.h"
#include "platform/core/message_queue.h"
#include "platform/core/paint.h"
#include "platform/ui/desktop.h"
#include "framework/gdi/dc.h"

namespace {

// The cast through short keeps the sign: while the mouse is captured it can lie left of or above
// the client area, and 0xFFFF must then read as -1 and not 65535.
int signedLow(LPARAM l) { return static_cast<short>(l & 0xFFFF); }
int signedHigh(LPARAM l) { return static_cast<short>((l >> 16) & 0xFFFF); }

}  // namespace

KRVMECMapWindow::KRVMECMapWindow(qkCWindow* owner, KRVMECDocument& doc, KRVMECMapWindowHost& host,
                                 const std::string& programFolder)
    : qkCWindow(kClassName, owner, 0), m_doc(doc), m_host(host), m_programFolder(programFolder) {
  // Without a given folder the pictures are looked for beside the program, provided the
  // application object already exists.
  if (m_programFolder.empty())
    if (qkCApplication* app = qkCApplication::get()) app->getModuleDirectory(m_programFolder);
  m_regularFont.create(14, FW_NORMAL, "ＭＳ ゴシック");
  m_boldFont.create(14, FW_BOLD, "ＭＳ ゴシック");
}

KRVMECMapWindow::~KRVMECMapWindow() {
  m_pTroopMenu.reset();
  for (HMENU* m : {&m_hCommandMenu, &m_hLabelMenu, &m_hTerrainMenu})
    if (*m) DestroyMenu(std::exchange(*m, nullptr));
  // The display was built with a pointer to this window, so it is let go while the window object
  // is still whole.
  m_pDisplay.reset();
}

// Fills the parent's client area. The display can only be made after create has succeeded, since
// it takes its rectangle from the window handle; on failure no display exists, and the drawing
// methods test for that.
bool KRVMECMapWindow::createWindow() {
  // With no background brush Windows does not erase the area before a paint, which would flicker
  // under the presented picture.
  m_windowClass.hbrBackground = nullptr;
  m_dwStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL;
  if (m_pParent) {
    RECT r{};
    GetClientRect(m_pParent->getHandle(), &r);
    m_x = r.left;
    m_y = r.top;
    m_nWidth = r.right - r.left;
    m_nHeight = r.bottom - r.top;
  }
  if (!create()) return false;
  recreateDirectDraw(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  ShowWindow(m_hWnd, SW_SHOW);
  UpdateWindow(m_hWnd);
  return true;
}

// ---- Geometry --------------------------------------------------------------------------------------

void KRVMECMapWindow::hexToPixel(int col, int row, int& x, int& y) const {
  const KRVCPoint p = geometry().hexToPixel(col, row);
  x = p.x;
  y = p.y;
}

void KRVMECMapWindow::pixelToHex(int x, int y, int& col, int& row) const {
  const KRVCPoint c = geometry().pixelToHex(x, y);
  col = c.x;
  row = c.y;
}

void KRVMECMapWindow::getVisibleSize(int& cols, int& rows) const {
  const KRVCPoint v = geometry().visibleSize(clientWidth(), clientHeight());
  cols = v.x;
  rows = v.y;
}

void KRVMECMapWindow::getViewArea(KRVCPoint& origin, KRVCPoint& size) const {
  origin = m_origin;
  getVisibleSize(size.x, size.y);
}

bool KRVMECMapWindow::isCellVisible(int col, int row) const {
  int cols, rows;
  getVisibleSize(cols, rows);
  return m_origin.x <= col && col < m_origin.x + cols && m_origin.y <= row && row < m_origin.y + rows;
}

// The raw origin may lie off the map: column 3 in a view of 20 gives -7. updateScrollBars brings
// it back to 0, or centres a map smaller than the view.
void KRVMECMapWindow::centreOnCell(int col, int row) {
  int cols, rows;
  getVisibleSize(cols, rows);
  m_origin = {col - cols / 2, row - rows / 2};
  updateScrollBars();
  redrawAll();
  present();
}

// Measures from the point where the drag began, not from the last move, so the remainders of the
// divisions do not add up. With cells of 32 pixels, 70 pixels to the left moves the origin two
// columns right. Rows are only three quarters of a cell apart, hence the other divisor.
void KRVMECMapWindow::dragScroll(int x, int y) {
  const int s = hexSize();
  int cols, rows;
  getVisibleSize(cols, rows);
  auto clampAxis = [](int v, int n, int visible) { return std::min(std::max(v, 0), std::max(n - visible, 0)); };
  const int col = clampAxis(m_scrollStartOrigin.x - (x - m_scrollStartPoint.x) / s, m_doc.getWidth(), cols);
  const int row = clampAxis(m_scrollStartOrigin.y - (y - m_scrollStartPoint.y) / (3 * s / 4), m_doc.getHeight(), rows);
  if (col == m_origin.x && row == m_origin.y) return;
  m_origin = {col, row};
  if (m_pDisplay) m_pDisplay->setViewOrigin(m_origin);
  updateScrollBars();
  redrawAll();
  present();
}

void KRVMECMapWindow::endScrollDrag() {
  // ReleaseCapture sends WM_CAPTURECHANGED at once, so the flag is already down when that handler
  // runs.
  m_bScrollDrag = 0;
  ReleaseCapture();
  if (qkCApplication* app = qkCApplication::get()) app->setCursor(m_hSavedCursor);
}

// ---- Redraw ----------------------------------------------------------------------------------------

void KRVMECMapWindow::markAllDirty() {
  if (KRVCHexMask* mask = m_doc.getRedrawMask()) mask->setAll();
}

void KRVMECMapWindow::markRowDirty(int row) {
  if (KRVCHexMask* mask = m_doc.getRedrawMask())
    for (int c = 0; c < m_doc.getWidth(); ++c) mask->setBit(c, row);
}

// Cells are stored row by row. There is no range check, so the caller must pass a cell that lies
// on the map.
std::uint16_t& KRVMECMapWindow::marks(KRVCPoint c) {
  return m_doc.map().marks[static_cast<std::size_t>(c.x + c.y * m_doc.getWidth())];
}

// Marks the cell and queues it. Nothing is painted until flushRedraw, which also drops cells off
// the map and repeated ones, so callers may queue freely.
void KRVMECMapWindow::queueCell(KRVCPoint c) {
  if (KRVCHexMask* mask = m_doc.getRedrawMask()) mask->setBit(c.x, c.y);
  m_redrawQueue.push_back(c);
}

void KRVMECMapWindow::queueRow(int row) {
  for (int c = 0; c < m_doc.getWidth(); ++c) queueCell({c, row});
}

void KRVMECMapWindow::queueNeighbours(KRVCPoint c) {
  for (int d = 0; d < kHexDirections; ++d) {
    const KRVCPoint n = stepHex(c.x, c.y, d);
    if (onMap(n)) queueCell(n);
  }
}

// Brings the back buffer up to the current origin. What both views share is moved, then only
// marked cells are painted, and whatever is out of view or cut by its edge stays marked for later.
// It does not present.
void KRVMECMapWindow::redrawAll() {
  KRVCHexMask* mask = m_doc.getRedrawMask();
  if (!m_pDisplay || !mask || !m_doc.map().present) return;
  if (m_doc.drawMode == KRVMECDrawUnderlay) m_pDisplay->clearBackBuffer();
  const int s = hexSize(), pitch = 3 * s / 4;
  const int w = clientWidth(), h = clientHeight();
  // An origin of (-1,-1) stands for no usable old picture. Moving from column 5 to 7 with cells of
  // 32 gives dx = 64: the part from x = 64 on is copied to x = 0 and the last 64 pixels are left
  // to paint. When less than one pixel would remain, nothing is copied.
  if (m_previousOrigin.x != -1 || m_previousOrigin.y != -1) {
    const int dx = (m_origin.x - m_previousOrigin.x) * s, dy = (m_origin.y - m_previousOrigin.y) * pitch;
    const int keepW = w - std::abs(dx), keepH = h - std::abs(dy);
    if ((dx != 0 || dy != 0) && keepW >= 1 && keepH >= 1) {
      const RECT source{std::max(dx, 0), std::max(dy, 0), std::max(dx, 0) + keepW, std::max(dy, 0) + keepH};
      m_pDisplay->scrollImage(POINT{std::max(-dx, 0), std::max(-dy, 0)}, source);
    }
  }
  const int width = m_doc.getWidth(), height = m_doc.getHeight();
  for (int r = 0; r <= m_origin.y - 2 && r < height; ++r) markRowDirty(r);
  // Rounds up so that a cut cell counts: 650 pixels at 32 per cell make 21 columns, the last at
  // origin + 20.
  const int lastCol = m_origin.x + (w + s - 1) / s - 1, lastRow = m_origin.y + (h + pitch - 1) / pitch - 1;
  // Starts one row and one column early, because the row above reaches into the view with its
  // lower quarter and the stagger can leave half a cell open at the left. The rows must go from
  // top to bottom, as each is drawn over the foot of the one before.
  for (int r = m_origin.y - 1; r <= lastRow; ++r) {
    for (int c = m_origin.x - 1; c <= lastCol; ++c) {
      const KRVCPoint p = geometry().hexToPixel(c, r);
      drawHexOverRowBelow(p.x, p.y, c, r);
      // Only a cell wholly in view is clean: a cut one is painted again when it scrolls in.
      if (p.x >= 0 && p.x + s <= w && p.y >= 0 && p.y + s <= h) mask->clearBit(c, r);
      else mask->setBit(c, r);
    }
    if (r < 0 || r >= height) continue;
    // Cells to the left and right of the painted span are marked, so that they are drawn when a
    // later scroll brings them in.
    for (int c = 0; c <= m_origin.x - 2 && c < width; ++c) mask->setBit(c, r);
    for (int c = std::max(lastCol + 1, 0); c < width; ++c) mask->setBit(c, r);
  }
  for (int r = std::max(lastRow + 1, 0); r < height; ++r) markRowDirty(r);
  redrawLabelLayer();
  // Compares with the old origin, so it has to come before the assignment that follows.
  if (m_origin.x != m_previousOrigin.x || m_origin.y != m_previousOrigin.y) m_host.refreshHqWindow();
  m_previousOrigin = m_origin;
}

// Labels come after all cells because their texts spill over neighbours. drawLabelsOfRow opens the
// overlay again inside this one, so the begin and end calls must stay nested and paired.
void KRVMECMapWindow::redrawLabelLayer() {
  const int s = hexSize(), pitch = 3 * s / 4;
  const int lastRow = m_origin.y + (clientHeight() + pitch - 1) / pitch - 1;
  beginOverlay();
  for (int r = m_origin.y - 1; r <= lastRow; ++r) drawLabelsOfRow(r);
  endOverlay();
}

void KRVMECMapWindow::drawLabelsOfRow(int row) {
  const int s = hexSize();
  const int lastCol = m_origin.x + (clientWidth() + s - 1) / s - 1;
  beginOverlay();
  for (int c = m_origin.x - 1; c <= lastCol; ++c) {
    const KRVCPoint p = geometry().hexToPixel(c, row);
    drawLabelOfCell(p.x, p.y, c, row);
  }
  endOverlay();
}

void KRVMECMapWindow::drawHexClipped(int x, int y, int col, int row, const RECT& clip) {
  if (!m_pDisplay) return;
  m_pDisplay->setClip(&clip);
  drawHex(x, y, col, row);
  // The clip belongs to the shared display; left in place, it would cut off whatever is drawn
  // next.
  m_pDisplay->setClip(nullptr);
}

// Paints a marked cell without damaging the row below. At size 32 the lowest 8 pixels of its box
// overlap that row: they may be painted only over cells that will be repainted themselves. This
// relies on redrawAll going downwards, so that the bits of the next row are not yet cleared.
void KRVMECMapWindow::drawHexOverRowBelow(int x, int y, int col, int row) {
  KRVCHexMask* mask = m_doc.getRedrawMask();
  if (!m_pDisplay || !mask || !mask->testBit(col, row)) return;
  const int s = hexSize(), pitch = 3 * s / 4;
  // The cells of the next row whose boxes overlap this one's lower part.
  std::vector<RECT> lowerParts;
  bool allRepainted = true;
  for (int c = col - 1; c <= col + 1; ++c) {
    const KRVCPoint below = geometry().hexToPixel(c, row + 1);
    const RECT part{std::max(x, below.x), y + pitch, std::min(x + s, below.x + s), y + s};
    // The half-cell stagger means that one of the three candidates does not overlap this box at
    // all.
    if (part.left >= part.right) continue;
    if (mask->testBit(c, row + 1)) lowerParts.push_back(part);
    else allRepainted = false;
  }
  if (allRepainted) {
    drawHex(x, y, col, row);
    return;
  }
  // Some cell below keeps its old picture, so the upper three quarters are drawn first and then
  // just the strips over marked cells.
  drawHexClipped(x, y, col, row, RECT{x, y, x + s, y + pitch});
  for (const RECT& part : lowerParts) drawHexClipped(x, y, col, row, part);
}

void KRVMECMapWindow::redrawCell(int col, int row) {
  const KRVCPoint p = geometry().hexToPixel(col, row);
  // The row below is drawn over the lower part of a cell's tiles: a cell painted on its own stops
  // where that row starts, or it would cover the top of the cells below.
  const int s = hexSize();
  drawHexClipped(p.x, p.y, col, row, RECT{p.x, p.y, p.x + s, p.y + 3 * s / 4});
  if (KRVCHexMask* mask = m_doc.getRedrawMask()) mask->clearBit(col, row);
  // Label texts overlap the neighbouring cells and must be drawn after them.
  drawLabelsOfRow(row);
}

// Paints the queued cells one by one, then the labels, and presents once. The queue is empty
// afterwards on either path, also when there is no map to draw.
void KRVMECMapWindow::flushRedraw() {
  KRVCHexMask* mask = m_doc.getRedrawMask();
  if (!mask || !m_doc.map().present) {
    m_redrawQueue.clear();
    return;
  }
  std::fill(m_redrawDone.begin(), m_redrawDone.end(), 0);
  // Counts the raw queue, repeats included. Up to ten entries are passed on to the host cell by
  // cell; above that its map is redrawn once as a whole.
  const bool bulk = m_redrawQueue.size() > 10;
  bool labelled = false;
  const int width = m_doc.getWidth();
  for (const KRVCPoint c : m_redrawQueue) {
    if (!onMap(c)) continue;
    // One bit per cell keeps a cell from being painted twice: column 3, row 2 on a map 50 wide is
    // bit 103, which is bit 7 of byte 12. The array gets its size in newMap.
    const std::size_t bit = static_cast<std::size_t>(c.x + c.y * width);
    if (bit / 8 >= m_redrawDone.size() || (m_redrawDone[bit / 8] & (1u << (bit % 8)))) continue;
    m_redrawDone[bit / 8] = static_cast<std::uint8_t>(m_redrawDone[bit / 8] | (1u << (bit % 8)));
    redrawCell(c.x, c.y);
    if (!bulk) m_host.postHqCell(c.x, c.y);
    if (m_doc.getCellLabel(c.x, c.y)) labelled = true;
    // redrawCell has just cleared the bit, but outside the view nothing lasting was painted, so
    // the cell is marked again.
    if (!isCellVisible(c.x, c.y)) mask->setBit(c.x, c.y);
  }
  m_redrawQueue.clear();
  redrawLabelLayer();
  present();
  if (bulk) m_host.redrawHqMap();
  if (m_doc.getEditMode() == KRVMECEditTerrain) {
    if (labelled) m_host.refreshLabelList();
    else m_host.refreshToolCoords();
  }
}

// Redraws a row together with the rows its labels may touch. At cell size 32 the row alone is
// enough; at other sizes it takes three rows, and beside the map's upper or lower edge the whole
// view is redrawn.
void KRVMECMapWindow::redrawRow(int row) {
  m_redrawQueue.clear();
  const int height = m_doc.getHeight();
  std::vector<int> rows;
  if (hexSize() == 32) {
    rows.push_back(row);
    queueRow(row);
    flushRedraw();
  } else if (row > 0 && row < height - 1) {
    // Label texts of the wide view overlap the rows above and below.
    rows = {row - 1, row, row + 1};
    for (int r : rows) queueRow(r);
    flushRedraw();
  } else {
    // Keeps only rows on the map: row 0 yields rows 0 and 1. They are marked before redrawAll,
    // which would otherwise skip their cells.
    for (int r = row - 1; r <= row + 1; ++r)
      if (r >= 0 && r < height) rows.push_back(r);
    for (int r : rows) markRowDirty(r);
    redrawAll();
    present();
  }
  // The rows are marked once more after painting, so the next full redraw draws them again.
  for (int r : rows) markRowDirty(r);
}

void KRVMECMapWindow::present() {
  if (m_pDisplay) m_pDisplay->present(m_host.isMainWindowShown());
}

// Scrolls to the cell if needed, then sets and clears the mark bit in turn. The number of steps is
// even, so the bit ends cleared. The three pauses hold up the window's thread for about 300 ms.
void KRVMECMapWindow::blinkCell(int col, int row) {
  if (!m_doc.isOnMap(col, row)) return;
  if (!isCellVisible(col, row)) centreOnCell(col, row);
  std::uint16_t& m = marks({col, row});
  for (int step = 0; step < 4; ++step) {
    if (step > 0) pauseForBlink();
    if (step % 2 == 0) m = static_cast<std::uint16_t>(m | 0x100);
    else m = static_cast<std::uint16_t>(m & ~0x100);
    if (KRVCHexMask* mask = m_doc.getRedrawMask()) mask->setBit(col, row);
    redrawCell(col, row);
    present();
  }
}

void KRVMECMapWindow::blinkTroop(int side, int troop) {
  if (side < 0 || side >= kEditorSides || troop < 0 || troop >= KRVMECDocument::kTroopSlots) return;
  const KRVCTroop& t = m_doc.troop(side, troop);
  blinkCell(t.m_col, t.m_row);
}

void KRVMECMapWindow::pauseForBlink() { Sleep(100); }

// Milliseconds as an unsigned value that wraps after about 49 days. Differences stay right across
// the wrap, so compare elapsed time and not the times themselves.
DWORD KRVMECMapWindow::currentTime() { return timeGetTime(); }

// ---- Display ---------------------------------------------------------------------------------------

void KRVMECMapWindow::recreateDirectDraw(int screenWidth, int screenHeight) {
  // The old display is released first; assigning alone would build the new one while the old still
  // existed.
  m_pDisplay.reset();
  m_pDisplay = std::make_unique<KRVMECMapDisplay>(this, m_doc, m_programFolder, screenWidth, screenHeight);
  GetClientRect(m_hWnd, &m_clientRect);
  m_pDisplay->setDisplayRect(m_clientRect);
  m_pDisplay->setViewOrigin(m_origin);
  updateDisplayOrigin();
  // The new back buffer holds no earlier picture, so redrawAll must not shift it and every cell
  // has to be marked. The drawing itself is left to the caller or to a later message.
  m_previousOrigin = {-1, -1};
  if (m_doc.map().present) markAllDirty();
}

// The display works with a position on the screen, so the client corner is converted. It needs the
// window handle as well as the display and does nothing until both are there.
void KRVMECMapWindow::updateDisplayOrigin() {
  if (!m_pDisplay || !m_hWnd) return;
  POINT origin{0, 0};
  ClientToScreen(m_hWnd, &origin);
  m_pDisplay->setDisplayOrigin(origin.x, origin.y);
  m_pDisplay->setDisplaySize(clientWidth(), clientHeight());
}

void KRVMECMapWindow::resize(int width, int height) {
  SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(m_hWnd, &m_clientRect);
  if (m_pDisplay) {
    m_pDisplay->setDisplayRect(m_clientRect);
    updateDisplayOrigin();
  }
  if (!m_doc.map().present) return;
  const KRVCPoint before = m_origin;
  updateScrollBars();
  // A clamp or new centring can move the origin when the size changes. If the origin stays, no
  // marking is needed: redrawAll left cut and hidden cells marked, so those that a larger window
  // uncovers are painted anyway.
  if (!(before == m_origin)) markAllDirty();
  redrawAll();
  present();
}

// The copy outlives this call because the message is handled later. Its ownership goes to the
// WM_ED_MAP_LOAD_UNDERLAY handler, and only when posting fails is it freed here. The path must not
// be null.
void KRVMECMapWindow::postUnderlayPath(const char* path) {
  const std::size_t n = std::strlen(path);
  char* copy = new char[n + 1];
  std::memcpy(copy, path, n + 1);
  if (!PostMessageA(m_hWnd, WM_ED_MAP_LOAD_UNDERLAY, reinterpret_cast<WPARAM>(copy), 0)) delete[] copy;
}

// Prepares the window for a map that has replaced the old one: a running paste or pick is dropped,
// the underlay cleared and everything painted afresh. The document must already have its new size,
// since the arrays and scroll bars are taken from it.
void KRVMECMapWindow::newMap() {
  m_doc.busyFlags = 0;
  if (m_bPaste) endPaste(false);
  if (m_doc.pickFlag || m_movePick.x != -1) {
    m_doc.pickFlag = 0;
    m_movePick = {-1, -1};
    m_host.refreshToolAndTroopListButtons();
  }
  if (m_pDisplay) m_pDisplay->clearUnderlay();
  const std::size_t cells = static_cast<std::size_t>(m_doc.getWidth()) * static_cast<std::size_t>(m_doc.getHeight());
  // Rounds up to whole bytes: 50 by 45 cells are 2250 bits and need 282 bytes.
  m_redrawDone.assign((cells + 7) / 8, 0);
  m_redrawQueue.clear();
  m_previousOrigin = {-1, -1};
  markAllDirty();
  updateScrollBars();
  redrawAll();
  present();
}

// ---- Messages --------------------------------------------------------------------------------------

int KRVMECMapWindow::onMessage(qkCMessage& msg) {
  const UINT m = msg.message;
  // Marks a message as handled, with 1 both as its result and as the return value. Branches that
  // return 0 leave the result untouched.
  auto answered = [&msg] {
    msg.result = 1;
    return 1;
  };
  switch (m) {
    case WM_ED_CHILD_REFRESH:
      if (m_doc.map().present) {
        updateScrollBars();
        redrawAll();
        present();
      }
      return answered();
    case WM_ED_MAP_SET_ORIGIN:
      // The low word is the column and the high word the row, both read as unsigned.
      // updateScrollBars then limits them to the map.
      m_origin = {static_cast<int>(msg.wParam & 0xFFFF), static_cast<int>((msg.wParam >> 16) & 0xFFFF)};
      updateScrollBars();
      redrawAll();
      present();
      return answered();
    case WM_ED_MAP_NEW_MAP:
      newMap();
      return answered();
    case WM_ED_MAP_LOAD_UNDERLAY: {
      // Takes over the buffer from postUnderlayPath before anything is tested, so it is freed even
      // when there is no display or the load throws.
      std::unique_ptr<char[]> path(reinterpret_cast<char*>(msg.wParam));
      if (path && m_pDisplay) {
        try {
          m_pDisplay->loadUnderlay(path.get());
        } catch (qkCError* e) {
          e->report(m_hWnd, nullptr);
          delete e;
        }
      }
      present();
      return answered();
    }
    case WM_ED_MAP_PASTE_UNDERLAY: {
      std::string refusal;
      if (m_pDisplay && m_pDisplay->pasteUnderlay(m_hWnd, refusal)) {
        markAllDirty();
        redrawAll();
      }
      present();
      // A picture another program offered but that cannot be taken is said so; the old underlay stays.
      if (!refusal.empty())
        showBox(("クリップボードの画像を下絵にできません。\n" + refusal).c_str(), "注意", MB_OK | MB_ICONEXCLAMATION);
      return answered();
    }
    case WM_ED_MAP_BLINK_TROOP:
      blinkTroop(static_cast<int>(msg.wParam), static_cast<int>(msg.lParam));
      return answered();
    case WM_ED_MAP_BLINK_CELL:
      blinkCell(static_cast<int>(msg.wParam), static_cast<int>(msg.lParam));
      return answered();
    case WM_ED_MAP_CANCEL_PICK:
      // A pick stays alive while the troop move tool is active, for that tool still needs it.
      if (m_movePick.x != -1 && !(m_doc.getEditMode() == KRVMECEditTroop && m_doc.troopTool == KRVMECTroopMove))
        cancelPick();
      return answered();
    case WM_PAINT: {
      // Shows the finished back buffer without drawing any cell. The paint DC that follows is made
      // only to validate the window; without it Windows would go on sending WM_PAINT.
      present();
      { qkCPaintDC validated(m_hWnd); }
      return answered();
    }
    case WM_WINDOWPOSCHANGING:
      // The map window always stays below the floating tool windows.
      if (auto* pos = reinterpret_cast<WINDOWPOS*>(msg.lParam)) pos->hwndInsertAfter = HWND_BOTTOM;
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      // The low word is the request and the high word the thumb position, which matters only for
      // the two thumb requests.
      scrollBy(m == WM_HSCROLL, static_cast<int>(msg.wParam & 0xFFFF),
               static_cast<int>((msg.wParam >> 16) & 0xFFFF));
      return answered();
    case WM_MOUSEMOVE:
      if (m_bScrollDrag) {
        // The button may have been released without a message reaching this window. A move without
        // it ends the drag, or the map would go on following the mouse.
        if (!(msg.wParam & MK_RBUTTON)) endScrollDrag();
        else dragScroll(signedLow(msg.lParam), signedHigh(msg.lParam));
      } else {
        onMouseMove(signedLow(msg.lParam), signedHigh(msg.lParam), msg.wParam);
      }
      return answered();
    case WM_LBUTTONDOWN:
      // The click that closed a popup menu must not act on the map as well.
      if (m_bMenuClosedOnce && currentTime() - m_menuCloseTime <= 200) return answered();
      onLButtonDown(signedLow(msg.lParam), signedHigh(msg.lParam));
      return answered();
    case WM_LBUTTONUP:
      onLButtonUp(signedLow(msg.lParam), signedHigh(msg.lParam));
      return answered();
    case WM_CAPTURECHANGED:
      // A stroke whose release never comes (the capture taken away) must not keep undo greyed.
      m_doc.busyFlags = 0;
      return 0;
    case WM_RBUTTONDOWN:
      // Shift with the right button starts a drag only while no popup menu exists; otherwise the
      // press goes to the active tool.
      if ((msg.wParam & MK_SHIFT) && !m_pTroopMenu && !m_hCommandMenu && !m_hLabelMenu && !m_hTerrainMenu) {
        m_scrollStartPoint = POINT{signedLow(msg.lParam), signedHigh(msg.lParam)};
        m_scrollStartOrigin = m_origin;
        m_bScrollDrag = 1;
        if (qkCApplication* app = qkCApplication::get()) {
          HCURSOR cursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(1000));
          // When the first cursor cannot be loaded, the standard four-way arrow takes its place.
          // The cursor that setCursor returns is put back by endScrollDrag.
          if (!cursor) cursor = LoadCursorA(nullptr, IDC_SIZEALL);
          m_hSavedCursor = app->setCursor(cursor);
        }
        // Capture keeps the moves and the release coming when the mouse leaves the window.
        SetCapture(m_hWnd);
      } else {
        onRButtonDown(signedLow(msg.lParam), signedHigh(msg.lParam), msg.wParam);
      }
      return answered();
    case WM_RBUTTONUP:
      if (m_bScrollDrag) endScrollDrag();
      else onRButtonUp(signedLow(msg.lParam), signedHigh(msg.lParam));
      return answered();
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(msg.lParam);
      // Only the troop menu draws its own items. A request that comes without it, or for another
      // kind of control, is left unanswered.
      if (!m_pTroopMenu || !item || item->CtlType != ODT_MENU) return 0;
      item->itemWidth = static_cast<UINT>(m_pTroopMenu->itemWidth(static_cast<std::uint32_t>(item->itemData)));
      item->itemHeight = kTroopMenuItemHeight;
      return answered();
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(msg.lParam);
      if (!m_pTroopMenu || !item || item->CtlType != ODT_MENU) return 0;
      m_pTroopMenu->drawItem(*item);
      return answered();
    }
    case WM_EXITMENULOOP:
      endMenus();
      return answered();
    default: return 0;
  }
}
