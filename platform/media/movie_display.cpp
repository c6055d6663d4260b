/*
 * Shows a movie's current picture in a child window. The playing thread only posts a message; the
 * window's own thread then invalidates and paints, reading the picture from the shared store. The
 * window owns a small link to that store, kept in its extra bytes from creation until
 * WM_NCDESTROY. Before any picture can be read it paints black.
 */
#include "platform/media/movie_display.h"

#include <cstring>

#include "platform/core/kernel.h"
#include "platform/core/message_queue.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window_manager.h"

namespace platform::movie {
namespace {

constexpr const char* kDisplayClass = "MovieDisplay";
// Posted by the playing thread when a new picture is stored.
constexpr UINT kNewPicture = WM_USER + 1;

// What a display window holds, in its extra bytes; deleted with the window.
struct DisplayLink {
  std::shared_ptr<PictureStore> pictures;
};

// Null until createDisplay has stored the link, so messages sent during creation must cope with
// that.
DisplayLink* linkOf(HWND window) { return reinterpret_cast<DisplayLink*>(GetWindowLongPtrA(window, 0)); }

void paintPicture(HWND window, HDC dc, const Picture& picture) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = picture.width;
  info.bmiHeader.biHeight = -picture.height;  // top-down, as the picture is stored
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return;
  // One copy is enough because rows of 32-bit pixels need no padding: a width of 3 takes 12 bytes,
  // already a multiple of 4.
  std::memcpy(bits, picture.pixels.data(), picture.pixels.size() * sizeof(std::uint32_t));
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(source, bitmap);
  RECT client;
  GetClientRect(window, &client);
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, 0, 0, client.right, client.bottom, source, 0, 0, picture.width, picture.height, SRCCOPY);
  // A bitmap cannot be deleted while selected into a device context, so the old one goes back
  // first.
  SelectObject(source, previous);
  DeleteDC(source);
  DeleteObject(bitmap);
}

LRESULT displayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCDESTROY:
      delete linkOf(window);
      SetWindowLongPtrA(window, 0, 0);
      break;
    case kNewPicture:
      // Repeated invalidations merge into one WM_PAINT, so a slow window skips pictures instead of
      // falling behind.
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the picture, or black, covers everything
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      DisplayLink* link = linkOf(window);
      bool shown = dc && link && link->pictures->read([&](const Picture& p) { paintPicture(window, dc, p); });
      if (dc && !shown) {
        RECT client;
        GetClientRect(window, &client);
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      }
      EndPaint(window, &paint);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void registerDisplayClass() {
  // The static initialiser runs once, even with several threads calling.
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = displayProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = kDisplayClass;
    return platform::registerSystemClass(wc) != 0;
  }();
  (void)registered;
}

}  // namespace

HWND createDisplay(HWND parent, const RECT& place, std::shared_ptr<PictureStore> pictures) {
  if (!IsWindow(parent)) return nullptr;
  registerDisplayClass();
  // The place holds width and height in right and bottom. WS_DISABLED lets mouse input go to the
  // parent.
  HWND display = CreateWindowExA(0, kDisplayClass, "", WS_CHILD | WS_VISIBLE | WS_DISABLED, place.left, place.top,
                                 place.right, place.bottom, parent, nullptr, nullptr, nullptr);
  if (display) SetWindowLongPtrA(display, 0, reinterpret_cast<LONG_PTR>(new DisplayLink{std::move(pictures)}));
  return display;
}

void announcePicture(HWND display) {
  // Posted, not sent, so the playing thread does not wait for the window's thread.
  if (display) PostMessageA(display, kNewPicture, 0, 0);
}

void destroyDisplay(HWND display) {
  if (!IsWindow(display)) return;
  // A window can be destroyed only by the thread that created it. From elsewhere WM_CLOSE is
  // posted, which DefWindowProcA answers by destroying the window.
  if (GetWindowThreadProcessId(display, nullptr) == GetCurrentThreadId()) {
    DestroyWindow(display);
  } else {
    PostMessageA(display, WM_CLOSE, 0, 0);
  }
}

}  // namespace platform::movie
