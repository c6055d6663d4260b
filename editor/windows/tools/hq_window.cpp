/*
 * Draws a small picture of the whole map and scrolls the map window when a frame in it is dragged.
 * m_pMapImage holds the bare map, written by drawCell; m_pComposed is a copy with the frame on
 * top, made by drawFrame and shown by WM_PAINT. A change in the map therefore passes through
 * drawCell or rebuild, then drawFrame, then an invalidate, in that order. During a drag the frame
 * follows m_dragCol and m_dragRow, otherwise the view area the host reports.
 */
#include "editor/windows/tools/first_placement.h"
#include "editor/windows/tools/hq_window.h"

#include <algorithm>

#include "editor/document/document.h"
#include "editor/document/messages.h"
#include "editor/windows/tools/editor_pictures.h"
#include "framework/base/ini_key.h"
#include "framework/gdi/dc.h"
#include "platform/win32.h"

// Kept outside the window, so that one opened later in the run starts in the mode last chosen.
int hqColourMode = 0;

namespace {

constexpr const char* kClassName = "KRVMEC_HQWINDOW_CNAME";

const char* terrainSheet(int scale) { return scale == 2 ? "hq2.bmp" : "hq1.bmp"; }
const char* ownerSheet(int scale) { return scale == 2 ? "hqc2.bmp" : "hqc1.bmp"; }

}  // namespace

// Maps of at most 64 hexes both ways get 2 pixels per hex, others 1. The minimum width of 108
// leaves room for the two buttons that layOut places around the middle. A 40 x 40 map gives an 80
// x 80 image, content of 108 x 112 and imageLeft 14.
KRVMECHqLayout KRVMECHqLayout::of(int width, int height) {
  KRVMECHqLayout l;
  l.scale = width <= 64 && height <= 64 ? 2 : 1;
  l.imageWidth = width * l.scale;
  l.imageHeight = height * l.scale;
  l.contentWidth = std::max(l.imageWidth + 8, 108);
  l.contentHeight = l.imageHeight + 32;
  l.imageLeft = (l.contentWidth - l.imageWidth) / 2;
  return l;
}

KRVMECHqWindow::KRVMECHqWindow(KRVMECDocument& document, KRVMECToolHost& host)
    : qkCWindow(kClassName, qkCWindow::fromHandle(host.getMainHandle()), 0), m_document(document), m_host(host) {
  // Without a window there are no bitmaps, which is why drawCell, drawFrame and WM_PAINT test
  // their pointers.
  if (!createToolFrame(*this, "ＨＱマップ", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
                       static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))))
    return;
  layOut(true);
  ShowWindow(m_hWnd, SW_SHOW);
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  UpdateWindow(m_hWnd);
}

KRVMECHqWindow::~KRVMECHqWindow() = default;

// Runs at creation and again for each WM_ED_HQ_RELAYOUT. The first run reads the placement and
// makes the buttons; later ones keep the window's top left corner, as far as it fits, and only
// move the buttons.
void KRVMECHqWindow::layOut(bool first) {
  const int w = m_document.getWidth(), h = m_document.getHeight();
  m_layout = KRVMECHqLayout::of(w, h);
  {
    qkCWindowDC dc(m_hWnd);
    m_pMapImage = std::make_unique<qkCBitmap>(dc, std::max(m_layout.imageWidth, 1), std::max(m_layout.imageHeight, 1));
    m_pComposed = std::make_unique<qkCBitmap>(dc, std::max(m_layout.imageWidth, 1), std::max(m_layout.imageHeight, 1));
  }
  rebuild();
  drawFrame();

  RECT window;
  GetWindowRect(m_hWnd, &window);
  const SIZE outer = outerSizeFor(m_hWnd, m_layout.contentWidth, m_layout.contentHeight);
  const int outerWidth = outer.cx, outerHeight = outer.cy;
  const int half = m_layout.contentWidth / 2, buttonsY = h * m_layout.scale + 8;
  int left, top;
  if (first) {
    const POINT at = readToolPlacement(kClassName, m_host, m_hWnd, KRVMECCorner::BottomRight, outerWidth, outerHeight);
    left = at.x;
    top = at.y;
    m_pButtons[0] = new qkCSkinBtn48x20(this, 1, 1000, half - 50, buttonsY);
    m_pButtons[1] = new qkCSkinBtn48x20(this, 2, 1001, half + 2, buttonsY);
    for (qkCSkinButton* b : m_pButtons) static_cast<qkCSkinToggleButton*>(b)->m_bLatchEnabled = 0;
    m_pButtons[0]->m_bLatched = hqColourMode == 0;
    m_pButtons[1]->m_bLatched = hqColourMode == 1;
  } else {
    POINT corner{window.left, window.top};
    ScreenToClient(GetParent(m_hWnd), &corner);
    left = corner.x;
    top = corner.y;
    SetWindowPos(m_pButtons[0]->getHandle(), nullptr, half - 50, buttonsY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(m_pButtons[1]->getHandle(), nullptr, half + 2, buttonsY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  // Saved beside a smaller map, or grown with a larger one, the window would reach past the main
  // window's client area, and its close box and buttons with it.
  keepInParentClient(m_hWnd, left, top, outerWidth, outerHeight);
  moveInWorkArea(left, top, outerWidth, outerHeight, TRUE, 1);
}

// Writes to m_pMapImage alone: drawFrame must follow before the change can be seen.
void KRVMECHqWindow::drawCell(int col, int row) {
  if (!m_pMapImage || !m_document.isOnMap(col, row)) return;
  const int s = m_layout.scale;
  const KRVCMapHex& hex = m_document.hex(col, row);
  qkCMemoryDC dc;
  HGDIOBJ previous = SelectObject(dc, m_pMapImage->getHandle());
  // Building land shows its owner instead of its terrain, in either colour mode: owners 1 to 8
  // take sheet cells 0 to 7, owner 0 takes cell 8.
  if (m_document.isBuildingLand(hex.land))
    drawSheetCell(dc, col * s, row * s, ownerSheet(s), hex.owner == 0 ? 8 : hex.owner - 1, 0, s, s);
  else
    drawSheetCell(dc, col * s, row * s, terrainSheet(s), m_document.land(hex.land).pictureKind, hqColourMode, s, s);
  SelectObject(dc, previous);
}

void KRVMECHqWindow::rebuild() {
  for (int row = 0; row < m_document.getHeight(); ++row)
    for (int col = 0; col < m_document.getWidth(); ++col) drawCell(col, row);
}

// Starts from the bare map image each time, so the old frame goes without being erased.
// m_frameShown also decides whether a press may start a drag: with the whole map in view there is
// nothing to scroll.
void KRVMECHqWindow::drawFrame() {
  if (!m_pComposed) return;
  KRVMECViewArea view;
  m_host.getMapViewArea(view);
  const int w = m_document.getWidth(), h = m_document.getHeight(), s = m_layout.scale;
  m_frameShown = view.cols < w || view.rows < h;
  qkCMemoryDC dc;
  HGDIOBJ previous = SelectObject(dc, m_pComposed->getHandle());
  dc.drawBitmap(0, 0, m_pMapImage->getHandle(), RECT{0, 0, m_layout.imageWidth, m_layout.imageHeight});
  if (m_frameShown) {
    const int left = s * (m_dragging ? m_dragCol : view.col);
    const int top = s * (m_dragging ? m_dragRow : view.row);
    // The frame is cut at the image's right and bottom edges; it never leaves the overview.
    const int width = std::min(s * view.cols, m_layout.imageWidth - left);
    const int height = std::min(s * view.rows, m_layout.imageHeight - top);
    if (width > 0 && height > 0) dc.frameRect(left, top, left + width - 1, top + height - 1, PALETTERGB(255, 255, 255));
  }
  SelectObject(dc, previous);
}

// With scale 2, imageLeft 4 and a view 20 columns wide, px 64 is map column 30 and gives origin
// 20. On a map 60 wide, px 120 gives 48, which is pulled back to 40.
void KRVMECHqWindow::originOfPoint(int px, int py, int& col, int& row) {
  KRVMECViewArea view;
  m_host.getMapViewArea(view);
  const int s = m_layout.scale, w = m_document.getWidth(), h = m_document.getHeight();
  col = (px - m_layout.imageLeft) / s - view.cols / 2;
  row = (py - kImageTop) / s - view.rows / 2;
  if (col < 0) col = 0;
  else if (col + view.cols > w) col = w - view.cols;
  if (row < 0) row = 0;
  else if (row + view.rows > h) row = h - view.rows;
}

// UpdateWindow paints at once instead of waiting for the queue to empty, so the frame keeps up
// with the mouse.
void KRVMECHqWindow::invalidateAll() {
  InvalidateRect(m_hWnd, nullptr, FALSE);
  UpdateWindow(m_hWnd);
}

void KRVMECHqWindow::setColourMode(int mode) {
  if (mode == hqColourMode) return;
  hqColourMode = mode;
  for (int i = 0; i < 2; ++i) {
    m_pButtons[i]->m_bLatched = hqColourMode == i;
    InvalidateRect(m_pButtons[i]->getHandle(), nullptr, FALSE);
    UpdateWindow(m_pButtons[i]->getHandle());
  }
  rebuild();
  drawFrame();
  invalidateAll();
}

int KRVMECHqWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id != 1000 && id != 1001) return 0;
  setColourMode(id == 1001 ? 1 : 0);
  return 1;
}

int KRVMECHqWindow::onMessage(qkCMessage& msg) {
  // Read as signed values, because under capture the mouse may be left of or above the client
  // area. They have a meaning only in the mouse messages.
  const int px = GET_X_LPARAM(msg.lParam), py = GET_Y_LPARAM(msg.lParam);
  switch (msg.message) {
    case WM_DESTROY: savePlacement(kClassName); return 0;
    case WM_MOVING: keepCaptionInParent(m_hWnd, *reinterpret_cast<RECT*>(msg.lParam)); return 0;
    case WM_PAINT: {
      if (!m_pComposed) return 0;
      qkCPaintDC target(m_hWnd);
      target.drawBitmap(m_layout.imageLeft, kImageTop, m_pComposed->getHandle(),
                        RECT{0, 0, m_layout.imageWidth, m_layout.imageHeight});
      return 1;
    }
    case WM_CLOSE: PostMessageA(m_host.getMainHandle(), WM_ED_MAIN_CLOSE_HQ, 1, 0); return 1;
    case WM_LBUTTONDOWN:
      if (m_frameShown && px >= m_layout.imageLeft && px < m_layout.imageLeft + m_layout.imageWidth && py >= kImageTop &&
          py < kImageTop + m_layout.imageHeight) {
        SetCapture(m_hWnd);
        originOfPoint(px, py, m_dragCol, m_dragRow);
        m_dragging = 1;
        drawFrame();
        invalidateAll();
      }
      return 1;
    case WM_MOUSEMOVE:
      if (m_dragging) {
        originOfPoint(px, py, m_dragCol, m_dragRow);
        drawFrame();
        invalidateAll();
      }
      return 1;
    case WM_LBUTTONUP:
      if (m_dragging) {
        m_dragging = 0;
        // Column in the low word, row in the high one: column 40, row 25 becomes 25 * 65536 + 40 =
        // 1638440. The frame stays where it was dropped until the next drawFrame reads the map
        // window's view.
        if (HWND map = m_host.getChildHandle(KRVMECChild::Map))
          PostMessageA(map, WM_ED_MAP_SET_ORIGIN, static_cast<WPARAM>((m_dragCol & 0xFFFF) | (m_dragRow & 0xFFFF) << 16), 0);
        ReleaseCapture();
      }
      return 1;
    default: break;
  }
  if (msg.message == WM_ED_CHILD_REFRESH) {
    rebuild();
    drawFrame();
    invalidateAll();
    return 1;
  }
  if (msg.message == WM_ED_HQ_CELL) {
    const int col = static_cast<int>(msg.wParam), row = static_cast<int>(msg.lParam), s = m_layout.scale;
    drawCell(col, row);
    // The cell may lie under the frame, so the whole picture is composed anew, but only the cell's
    // square is repainted: at scale 2 with imageLeft 4, cell (10, 5) covers 24,14 to 26,16.
    drawFrame();
    RECT r{m_layout.imageLeft + col * s, kImageTop + row * s, m_layout.imageLeft + col * s + s, kImageTop + row * s + s};
    InvalidateRect(m_hWnd, &r, FALSE);
    return 1;
  }
  if (msg.message == WM_ED_HQ_VIEW_FRAME) {
    drawFrame();
    invalidateAll();
    return 1;
  }
  if (msg.message == WM_ED_HQ_RELAYOUT) {
    ShowWindow(m_hWnd, SW_HIDE);
    layOut(false);
    invalidateAll();
    ShowWindow(m_hWnd, SW_SHOW);
    UpdateWindow(m_hWnd);
    return 1;
  }
  return 0;
}
