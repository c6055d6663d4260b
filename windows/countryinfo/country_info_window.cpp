/*
 * Shows the table of sides and lets an anthem be changed in place. The table is painted into the
 * m_pWorking bitmap, which answers paint messages, so a change in the world appears only after
 * drawValues and an invalidation. One hidden combo box serves all sides: a left click moves it
 * over the anthem cell, and closing its list or losing focus stores the choice. m_editedSide ties
 * these steps together and is negative when no edit is open.
 */
#include "windows/common/floating_windows.h"
#include "windows/countryinfo/country_info_window.h"

#include "framework/gdi/dc.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/picture_window.h"
#include "windows/common/window_context.h"
#include "windows/countryinfo/side_table.h"
#include "world/model/game.h"
#include "windows/common/tool_frame.h"

// The picture is loaded twice: one copy is drawn on, the other stays unpainted and is passed to
// drawSideTableValues.
KRVCCountryInfoWindow::KRVCCountryInfoWindow(qkCWindow* mainWindow, KRVCGame& world)
    : qkCWindow(kClassName, mainWindow, 0), m_world(world), m_pWorking(loadWindowPicture("jinei.bmp")), m_pClean(loadWindowPicture("jinei.bmp")) {
  createChildren();
}

KRVCCountryInfoWindow::~KRVCCountryInfoWindow() = default;

void KRVCCountryInfoWindow::createChildren() {
  if (!createToolFrame(*this, "陣営情報", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
                       static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))))
    return;
  // The table needs a client area of 603 by 471, so the frame's own size is added.
  const SIZE frame = getFrameSize();
  moveInWorkArea(readPlacementValue(kClassName, "WindowPosLeft", 0), readPlacementValue(kClassName, "WindowPosTop", 0), 603 + frame.cx,
                 471 + frame.cy, FALSE, 1);
  drawCaptions();
  drawValues();
  m_hAnthemBox = CreateWindowExA(WS_EX_CLIENTEDGE, WC_COMBOBOXA, "", WS_CHILD | CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 0,
                                 122, 128, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kAnthemBox)), nullptr, nullptr);
  SendMessageA(m_hAnthemBox, WM_SETFONT, reinterpret_cast<WPARAM>(getWindowContext().font12()), 0);
  if (const KRVCGameTables* tables = m_world.getGameTables()) {
    // The shorter list sets the count, so that each tune offered has both a name and a file.
    const std::size_t count = std::min(tables->anthems.names().size(), tables->anthems.files().size());
    for (std::size_t i = 0; i < count; ++i) {
      const LRESULT item = SendMessageA(m_hAnthemBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(tables->anthems.names()[i].c_str()));
      // The item data carries the anthem number that m_bgm stores, so later code need not depend
      // on list positions.
      SendMessageA(m_hAnthemBox, CB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(i));
    }
  }
  const auto& user = m_world.getUserBgmNames();
  for (std::size_t i = 0; i < user.size(); ++i) {
    const LRESULT item = SendMessageA(m_hAnthemBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(user[i].c_str()));
    // User tunes are numbered from 1000, the second being 1001; the built-in ones must stay below
    // that for the numbers to be distinct.
    SendMessageA(m_hAnthemBox, CB_SETITEMDATA, static_cast<WPARAM>(item), static_cast<LPARAM>(1000 + i));
  }
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
  ShowWindow(m_hWnd, SW_SHOW);
  UpdateWindow(m_hWnd);
}

void KRVCCountryInfoWindow::drawCaptions() {
  if (!m_pWorking) return;
  qkCMemoryDC dc;
  HGDIOBJ old = SelectObject(dc, m_pWorking->getHandle());
  drawSideTableCaptions(dc, false);
  SelectObject(dc, old);
}

void KRVCCountryInfoWindow::drawValues() {
  if (!m_pWorking) return;
  qkCMemoryDC dc;
  HGDIOBJ old = SelectObject(dc, m_pWorking->getHandle());
  drawSideTableValues(dc, m_world, m_pClean ? m_pClean->getHandle() : nullptr, true, false);
  SelectObject(dc, old);
}

// Returns the side whose anthem cell holds the point, or -1. Cells repeat every 124 pixels across
// and 236 down, but only 122 by 19 of each counts. For (240, 435), dx is 133 and dy 242: column 1,
// row 1, side 5. At x = 230 dx is 123, in the gap, which gives -1.
int KRVCCountryInfoWindow::anthemCellAt(int x, int y) {
  const int dx = x - 107, dy = y - 193;
  // The sign is tested first because division rounds toward zero, so a dx of -5 would pass as
  // column 0.
  if (dx < 0 || dy < 0 || dx / 124 > 3 || dy / 236 > 1 || dx % 124 > 121 || dy % 236 > 18) return -1;
  return dx / 124 + 4 * (dy / 236);
}

void KRVCCountryInfoWindow::beginAnthemEdit(int x, int y) {
  const int side = anthemCellAt(x, y);
  if (side < 0 || m_hAnthemBox == nullptr) return;
  // In a network game only the local country's anthem may be changed, otherwise that of any living
  // side.
  if (m_world.isNetworkGame() ? side != m_world.getLocalCountry() : !m_world.isCountryAlive(side)) return;
  m_editedSide = side;
  // With the selection cleared, a number that matches no entry leaves the box empty, and
  // endAnthemEdit then keeps the side's old anthem.
  SendMessageA(m_hAnthemBox, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  const LRESULT count = SendMessageA(m_hAnthemBox, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    if (SendMessageA(m_hAnthemBox, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == m_world.getCountry(side).m_bgm)
      SendMessageA(m_hAnthemBox, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  // These offsets must agree with anthemCellAt; side 6 gives 193 + 236 = 429.
  SetWindowPos(m_hAnthemBox, nullptr, sideTableColumnX(side), 193 + 236 * (side / 4), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(m_hAnthemBox, SW_SHOW);
  InvalidateRect(m_hAnthemBox, nullptr, TRUE);
  // The box needs the focus for a later loss of it to send CBN_KILLFOCUS and end the edit.
  SetFocus(m_hAnthemBox);
}

void KRVCCountryInfoWindow::endAnthemEdit() {
  if (m_editedSide >= 0) {
    const LRESULT item = SendMessageA(m_hAnthemBox, CB_GETCURSEL, 0, 0);
    if (item >= 0) {
      const int number = static_cast<int>(SendMessageA(m_hAnthemBox, CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
      KRVCCountry& side = m_world.getCountry(m_editedSide);
      const bool changed = side.m_bgm != number;
      side.m_bgm = static_cast<std::uint16_t>(number);
      // New music is asked for only when the local country's number really changed, so picking the
      // same tune again does not disturb it.
      if (changed && m_editedSide == m_world.getLocalCountry()) getWindowContext().askMain(KRVCMainRequest::PickMusic);
    }
  }
  // Cleared before the box is hidden, so a CBN_KILLFOCUS sent during hiding finds no open edit and
  // cannot store twice.
  m_editedSide = -1;
  drawValues();
  ShowWindow(m_hAnthemBox, SW_HIDE);
  InvalidateRect(m_hWnd, nullptr, FALSE);
}

int KRVCCountryInfoWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id == IDOK || id == IDCANCEL) return 1;
  if (id == kAnthemBox && (code == CBN_CLOSEUP || code == CBN_KILLFOCUS)) {
    // One edit can bring both notifications; the first ends it and the second is ignored.
    if (m_editedSide >= 0) endAnthemEdit();
    return 1;
  }
  return 0;
}

int KRVCCountryInfoWindow::onMessage(qkCMessage& msg) {
  HBITMAP picture = m_pWorking ? m_pWorking->getHandle() : nullptr;
  if (answerPicturePaint(m_hWnd, msg, picture, true)) return 1;
  switch (msg.message) {
    case WM_DESTROY: savePlacement(kClassName); return 0;
    case WM_CLOSE:
    case WM_RBUTTONDOWN:
      // The window does not destroy itself but leaves closing to the main window.
      getWindowContext().askMain(KRVCMainRequest::CloseCountryInfo);
      return 1;
    case WM_LBUTTONDOWN:
      // The casts to short keep negative coordinates negative, which anthemCellAt tests for.
      beginAnthemEdit(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
      SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
      return 1;
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); return 0;
    case WM_CHILD_RELOAD:
      // The freshly loaded picture has no text, so captions are drawn again before falling through
      // to the values; a plain refresh needs the values alone.
      m_pWorking = loadWindowPicture("jinei.bmp");
      drawCaptions();
      [[fallthrough]];
    case WM_CHILD_REFRESH:
      drawValues();
      InvalidateRect(m_hWnd, nullptr, FALSE);
      UpdateWindow(m_hWnd);
      return 1;
  }
  return qkCWindow::onMessage(msg);
}
