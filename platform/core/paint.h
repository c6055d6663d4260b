// Update areas and WM_PAINT. Each window keeps the area that needs painting (as one rectangle in
// client coordinates) and whether the background must be erased first; WM_PAINT is made for a
// visible window with a pending area when its thread has nothing else to do.
#pragma once

#include <functional>

#include "platform/core/win_types.h"

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;  // TRUE when the background still needs erasing
  RECT rcPaint;
  BOOL fRestore = FALSE;
  BOOL fIncUpdate = FALSE;
  BYTE rgbReserved[32] = {};
};

// A null rectangle means the whole client area; a null window means every window. A window whose
// parent lacks WS_CLIPCHILDREN passes the area on to its children, as the parent paints over them.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND window, const RECT* rect);
// Non-zero when an update is pending; the bounding rectangle of it in client coordinates.
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
// Sends WM_PAINT now to the window, then its children, that have a pending area.
BOOL UpdateWindow(HWND window);

// Takes the pending area (validating it), sends WM_ERASEBKGND when an erase is pending, and returns
// a device context clipped to the area. Without a graphics provider the context is null but the
// bookkeeping is the same.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

namespace platform {

// The graphics layer supplies the device contexts of painting and the default background fill.
struct PaintProvider {
  // A context for the window's client area clipped to clip (client coordinates).
  std::function<HDC(HWND window, const RECT& clip)> beginPaint;
  std::function<void(HWND window, HDC dc)> endPaint;
  // Fills the client area with the brush; returns true when it did.
  std::function<bool(HWND window, HDC dc, HBRUSH brush)> eraseBackground;
};
void setPaintProvider(PaintProvider provider);
// Marks the whole window and all its descendants for painting, as when it appears or moves.
void invalidateWindowTree(HWND window, bool erase);
// Default erase of DefWindowProcA: the class brush through the provider.
LRESULT defaultEraseBackground(HWND window, HDC dc);

}  // namespace platform
