/*
 * Draws buttons from cells cut out of a sheet and tracks which of them are held down. The sheet
 * path function must be set before a button loads its cells. loadCells fills the image slots of
 * the base class, drawItem picks one by state and remembers it in m_pCurrent, and the erase
 * handling of qkCSkinButton paints that same image again. The toggle class sets m_bLatched, which
 * drawItem treats like a press.
 */
#include "framework/control/skin/skin_button.h"

#include <atomic>

#include "framework/gdi/dc.h"
#include "platform/core/paint.h"

namespace {
// Windows of several threads load their sheets.
std::atomic<qkCSkinButton::SheetPath> g_sheetPath{nullptr};
}  // namespace

qkCSkinButton::qkCSkinButton(qkCWindow* parent, UINT id, int x, int y, int width, int height)
    : qkCBitmapButton(parent, id, BS_OWNERDRAW | WS_TABSTOP) {
  createInRect(x, y, width, height);
}

void qkCSkinButton::setSheetPath(SheetPath path) { g_sheetPath = path; }

void qkCSkinButton::loadCells(const qkSkinCells& cells) {
  // Read once, so the pointer tested is the one called even if another thread sets a new one in
  // between.
  const SheetPath sheetPath = g_sheetPath.load();
  if (!cells.sheet || !sheetPath) return;
  std::string path = sheetPath(cells.sheet);
  // setImages needs three rectangles, so the normal cell stands in for a missing disabled one and
  // that image is deleted just after. drawItem then finds no disabled image and keeps the normal
  // one.
  setImages(path.c_str(), cells.normal, cells.pressed, cells.hasDisabled ? cells.disabled : cells.normal);
  if (!cells.hasDisabled) {
    delete m_pDisabled;
    m_pDisabled = nullptr;
  }
  // Without a normal image the sheet did not load, and asking for the focus image would report the
  // same file twice.
  if (cells.focusFromPressed && m_pNormal) setFocusImage(path.c_str(), cells.pressed);
}

void qkCSkinButton::drawItem(DRAWITEMSTRUCT* item) {
  if (!item || !m_pNormal || !m_pPressed) return;
  qkCBitmap* image = m_pNormal;
  // Pressed or latched wins over disabled, and disabled over focus. A latched button that is
  // disabled therefore still shows its pressed image.
  if ((item->itemState & ODS_SELECTED) || m_bLatched) image = m_pPressed;
  else if ((item->itemState & ODS_DISABLED) && m_pDisabled && !m_bNoDisabledImage) image = m_pDisabled;
  else if ((item->itemState & ODS_FOCUS) && m_pFocus) image = m_pFocus;
  qkCDC dc(item->hDC);
  dc.drawBitmap(0, 0, image->getHandle(), m_imageRect);
  m_pCurrent = image;
}

int qkCSkinButton::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_ERASEBKGND: {
      // Until drawItem has run once there is no image to repeat, and the base handling takes the
      // message.
      if (!m_pCurrent) break;
      RECT update;
      if (GetUpdateRect(m_hWnd, &update, FALSE) != 1) return 0;
      qkCDC dc(reinterpret_cast<HDC>(msg.wParam));
      dc.drawBitmap(0, 0, m_pCurrent->getHandle(), m_imageRect);
      // The last image replaces the background fill, which avoids a flash, and the area is marked
      // again so that a paint with the current state still follows.
      InvalidateRect(m_hWnd, &update, FALSE);
      msg.result = 1;
      return 1;
    }
    case WM_SHOWWINDOW:
      if (msg.wParam == 1) {
        // Clicks made before the button appeared are dropped, not delivered to it.
        MSG pending;
        // The null window takes in mouse messages for any window of this thread, not just this
        // button.
        while (PeekMessageA(&pending, nullptr, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_REMOVE)) {
        }
      }
      break;
    default: break;
  }
  return qkCControl::onMessage(msg);
}

qkCSkinToggleButton::qkCSkinToggleButton(qkCWindow* parent, UINT id, int x, int y, int width, int height)
    : qkCSkinButton(parent, id, x, y, width, height) {}

int qkCSkinToggleButton::onMessage(qkCMessage& msg) {
  if (msg.message == WM_LBUTTONUP && m_bLatchEnabled && GetFocus() == m_hWnd && !m_bLatched) {
    // The coordinates are signed, since a release with the mouse captured can lie left of or above
    // the button. Right and bottom are exclusive: a 56 wide button latches for x from 0 to 55.
    int x = GET_X_LPARAM(msg.lParam), y = GET_Y_LPARAM(msg.lParam);
    RECT client;
    GetClientRect(m_hWnd, &client);
    if (x >= client.left && x < client.right && y >= client.top && y < client.bottom) m_bLatched = 1;
  }
  return 0;
}

qkCSkinToolBtn::qkCSkinToolBtn(qkCWindow* parent, int index, UINT id, int x, int y)
    : qkCSkinToggleButton(parent, id, x, y, 56, 20) {
  loadCells(cells(index));
  // These four never latch by a click; the others stay pressed until m_bLatched is cleared.
  if (index == 0 || index == 1 || index == 12 || index == 13) m_bLatchEnabled = 0;
}

// A press shows the button pressed, but its drawing waits for the next paint: a click whose release
// comes before that paint is a press all the same.
int qkCSkinToolBtn::onMessage(qkCMessage& msg) {
  if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK ||
      (msg.message == WM_KEYDOWN && msg.wParam == static_cast<WPARAM>(VK_SPACE)))
    m_bPressedSeen = 1;
  return qkCSkinToggleButton::onMessage(msg);
}

void qkCSkinToolBtn::drawItem(DRAWITEMSTRUCT* item) {
  if (item && (item->itemState & ODS_SELECTED)) m_bPressedSeen = 1;
  qkCSkinButton::drawItem(item);
}
