#include <gtest/gtest.h>

#include <functional>

#include "platform/backend/compositor.h"
#include "platform/backend/window_surfaces.h"
#include "platform/core/message_queue.h"
#include "platform/core/messages.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/menu.h"
#include "platform/ui/window_manager.h"

namespace {

constexpr DWORD kRed = RGB(200, 0, 0);
constexpr DWORD kBlue = RGB(0, 0, 200);

LRESULT paintWithColour(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(window, GWLP_USERDATA)));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

class WindowSurfaces : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::backend::installWindowSurfaces();
    WNDCLASSA wc{};
    wc.lpfnWndProc = paintWithColour;
    wc.lpszClassName = "SurfaceTestWindow";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassA(&wc);
  }
  HWND make(const char* title, DWORD style, int x, int y, int w, int h, HWND parent, COLORREF colour) {
    HWND window = CreateWindowExA(0, "SurfaceTestWindow", title, style, x, y, w, h, parent, nullptr, nullptr, nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA, colour);
    return window;
  }
  static std::uint32_t at(const platform::gfx::Surface& s, int x, int y) { return s.getRgb(x, y); }
  static std::uint32_t rgbOf(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
};

TEST_F(WindowSurfaces, PaintedWindowsAndTheirFramesAppearOnTheDesktop) {
  HWND top = make("地図 テスト", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 100, 80, 300, 200, nullptr, kRed);
  HWND child = make("", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 20, 60, 40, top, kBlue);
  ShowWindow(top, SW_SHOWNORMAL);
  UpdateWindow(top);

  platform::gfx::Surface desktop(1, 1, platform::gfx::PixelFormat::Xrgb32);
  platform::backend::composeDesktop(desktop);
  POINT client{0, 0};
  ClientToScreen(top, &client);
  EXPECT_EQ(at(desktop, client.x + 5, client.y + 5), rgbOf(kRed));
  POINT inside{1, 1};
  ClientToScreen(child, &inside);
  EXPECT_EQ(at(desktop, inside.x + 10, inside.y + 10), rgbOf(kBlue));
  RECT rect;
  GetWindowRect(top, &rect);
  EXPECT_EQ(at(desktop, rect.left + 150, rect.top + 10), rgbOf(GetSysColor(COLOR_ACTIVECAPTION)));
  EXPECT_EQ(at(desktop, 10, 10), 0x3A6EA5u);
  // The child's one-pixel border is drawn by the layer.
  RECT childRect;
  GetWindowRect(child, &childRect);
  EXPECT_EQ(at(desktop, childRect.left, childRect.top + 10), rgbOf(GetSysColor(COLOR_WINDOWFRAME)));

  EXPECT_TRUE(platform::backend::writeWindowPng(top, "window_surfaces.png"));
  DestroyWindow(top);
}

TEST_F(WindowSurfaces, GetDcDrawsIntoTheWindowAndKeepsOutOfClippedChildren) {
  HWND top = make("", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100, nullptr, kRed);
  HWND child = make("", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, kBlue);
  UpdateWindow(top);
  HDC dc = GetDC(top);
  ASSERT_NE(dc, nullptr);
  RECT all{0, 0, 100, 100};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, &all, green);
  DeleteObject(green);
  ReleaseDC(top, dc);
  platform::gfx::Surface desktop(1, 1, platform::gfx::PixelFormat::Xrgb32);
  platform::backend::composeDesktop(desktop);
  EXPECT_EQ(at(desktop, 75, 75), 0x00FF00u);
  EXPECT_EQ(at(desktop, 25, 25), rgbOf(kBlue));
  DestroyWindow(top);
  (void)child;
}

// A shaped window is seen and hit only inside its region; the window beneath shows and takes the
// clicks elsewhere.
TEST_F(WindowSurfaces, ShapedWindowsShowAndTakeInputOnlyInsideTheirRegion) {
  HWND below = make("", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, kBlue);
  HWND shaped = make("", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, kRed);
  HRGN region = CreateRectRgn(0, 0, 100, 100);
  HRGN second = CreateRectRgn(100, 100, 200, 200);
  CombineRgn(region, region, second, RGN_OR);
  DeleteObject(second);
  ASSERT_TRUE(SetWindowRgn(shaped, region, TRUE));
  UpdateWindow(below);
  UpdateWindow(shaped);

  platform::gfx::Surface desktop(1, 1, platform::gfx::PixelFormat::Xrgb32);
  platform::backend::composeDesktop(desktop);
  EXPECT_EQ(at(desktop, 50, 50), rgbOf(kRed));
  EXPECT_EQ(at(desktop, 150, 150), rgbOf(kRed));
  EXPECT_EQ(at(desktop, 150, 50), rgbOf(kBlue));
  EXPECT_EQ(WindowFromPoint(POINT{50, 50}), shaped);
  EXPECT_EQ(WindowFromPoint(POINT{150, 50}), below);

  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(shaped, copy), COMPLEXREGION);
  DeleteObject(copy);
  SetWindowRgn(shaped, nullptr, FALSE);
  EXPECT_EQ(WindowFromPoint(POINT{150, 50}), shaped);
  DestroyWindow(shaped);
  DestroyWindow(below);
}

// A shaped child draws with its own children into a surface of its own, laid over the picture
// through its shape: between its dots the window beneath shows, and goes on showing what that window
// draws later; a sibling above still covers it. Given or taken back while the child is shown, the
// shape has everything there drawn again.
TEST_F(WindowSurfaces, AShapedChildIsLaidOverWhatLiesBeneathThroughItsShape) {
  constexpr COLORREF kGreen = RGB(0, 160, 0), kYellow = RGB(220, 220, 0), kWhite = RGB(255, 255, 255);
  constexpr COLORREF kPurple = RGB(90, 0, 90);
  // Children are made from the top of the z-order down.
  HWND top = make("", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 120, 120, nullptr, kRed);
  make("", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 45, 20, 20, 10, top, kWhite);
  HWND shaped = make("", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 20, 20, 40, 40, top, kGreen);
  make("", WS_CHILD | WS_VISIBLE, 5, 5, 10, 10, shaped, kYellow);
  HWND beneath = make("", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 120, 120, top, kBlue);
  UpdateWindow(top);
  // A 30 x 30 body and a dotted column at x 35 (even rows): screen x 55 beside a body at 20..50.
  HRGN shape = CreateRectRgn(0, 0, 30, 30);
  for (int y = 0; y < 40; y += 2) {
    HRGN dot = CreateRectRgn(35, y, 36, y + 1);
    CombineRgn(shape, shape, dot, RGN_OR);
    DeleteObject(dot);
  }
  ASSERT_TRUE(SetWindowRgn(shaped, shape, TRUE));
  UpdateWindow(top);

  platform::gfx::Surface desktop(1, 1, platform::gfx::PixelFormat::Xrgb32);
  auto colourAt = [&](POINT p) {
    platform::backend::composeDesktop(desktop);
    return at(desktop, p.x, p.y);
  };
  const POINT body{40, 40}, ownChild{27, 27}, dot{55, 40}, gap{55, 41}, besideBody{53, 40}, covered{47, 25};
  const struct {
    POINT where;
    COLORREF colour;
  } shapedLook[] = {{body, kGreen},       {ownChild, kYellow}, {dot, kGreen}, {gap, kBlue},
                    {besideBody, kBlue}, {covered, kWhite},   {POINT{55, 24}, kWhite}};
  for (const auto& c : shapedLook) EXPECT_EQ(colourAt(c.where), rgbOf(c.colour)) << c.where.x << "," << c.where.y;

  // The window beneath draws anew: the gaps follow, the shaped child stays on top.
  SetWindowLongPtrA(beneath, GWLP_USERDATA, kPurple);
  InvalidateRect(beneath, nullptr, TRUE);
  UpdateWindow(beneath);
  EXPECT_EQ(colourAt(gap), rgbOf(kPurple));
  EXPECT_EQ(colourAt(besideBody), rgbOf(kPurple));
  EXPECT_EQ(colourAt(body), rgbOf(kGreen));
  EXPECT_EQ(colourAt(dot), rgbOf(kGreen));

  // Without its shape the child covers its whole rectangle again.
  ASSERT_TRUE(SetWindowRgn(shaped, nullptr, TRUE));
  UpdateWindow(top);
  EXPECT_EQ(colourAt(gap), rgbOf(kGreen));
  EXPECT_EQ(colourAt(ownChild), rgbOf(kYellow));
  EXPECT_EQ(colourAt(covered), rgbOf(kWhite));
  DestroyWindow(top);
}

}  // namespace

namespace {

// The real window shows the desktop again only when this value moves, so every visible change must
// move it and an idle desktop must not.
TEST_F(WindowSurfaces, TheDesktopFingerprintMovesWithEveryVisibleChangeAndOnlyThen) {
  HWND top = make("idle", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 40, 40, 300, 200, nullptr, kRed);
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_STRING, 100, "ファイル");
  SetMenu(top, bar);
  ShowWindow(top, SW_SHOWNORMAL);
  UpdateWindow(top);
  using platform::backend::desktopFingerprint;
  const std::uint64_t idle = desktopFingerprint();
  EXPECT_EQ(desktopFingerprint(), idle);

  struct Change {
    const char* what;
    std::function<void()> make;
  } changes[] = {
      {"drawing through a window DC", [&] { ReleaseDC(top, GetDC(top)); }},
      {"a move", [&] { SetWindowPos(top, nullptr, 60, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
      {"a new title", [&] { SetWindowTextA(top, "busy"); }},
      {"a greyed menu item", [&] { EnableMenuItem(bar, 100, MF_BYCOMMAND | MF_GRAYED); }},
      {"minimising", [&] { ShowWindow(top, SW_MINIMIZE); }},
  };
  std::uint64_t before = idle;
  for (const Change& c : changes) {
    c.make();
    const std::uint64_t after = desktopFingerprint();
    EXPECT_NE(after, before) << c.what;
    EXPECT_EQ(desktopFingerprint(), after) << c.what << " (nothing since)";
    before = after;
  }
  // While a window holds a DC it may draw at any moment.
  HDC held = GetDC(top);
  EXPECT_NE(desktopFingerprint(), desktopFingerprint());
  ReleaseDC(top, held);
  DestroyWindow(top);
}

}  // namespace
