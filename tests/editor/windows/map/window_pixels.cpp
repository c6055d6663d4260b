/*
 * Test helpers that read a pixel from a window's DC, install the window surfaces before
 * registering the controls, and copy scroll values into a plain struct.
 */
#include "tests/editor/windows/map/window_pixels.h"

#include "platform/backend/window_surfaces.h"
#include "platform/controls/controls.h"
#include "platform/core/window.h"
#include "platform/gfx/gdi.h"

std::uint32_t windowClientPixel(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  // COLORREF holds red lowest, so 0x00332211 returns 0x00112233.
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

void setUpWindowing() {
  platform::backend::installWindowSurfaces();
  platform::controls::registerAll();
}

ScrollState scrollState(HWND window, bool vertical) {
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  GetScrollInfo(window, vertical ? SB_VERT : SB_HORZ, &si);
  return {si.nMin, si.nMax, static_cast<int>(si.nPage), si.nPos};
}
