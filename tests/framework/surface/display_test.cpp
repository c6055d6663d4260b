#include <gtest/gtest.h>

#include "framework/gdi/dc.h"
#include "framework/window/window.h"
#include "platform/backend/compositor.h"
#include "platform/backend/window_surfaces.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "platform/ui/window_manager.h"
#include "platform/gfx/image_files.h"
#include "platform/gfx/screen.h"
#include "tests/framework/surface/surface_fixture.h"
#include "tests/framework/gdi/bmp_builder.h"
#include "tests/support/message_box_recorder.h"
#include "tests/support/temp_dir.h"

namespace {

std::uint32_t screenPixel(int x, int y) {
  std::lock_guard<std::mutex> guard(platform::gfx::screenLock());
  return platform::gfx::screenSurface().getRgb(x, y);
}

// Draws a picture into the back buffer through its DC and presents it at (40, 30) of the screen.
void drawAndPresent(qkCDirectDraw& dd) {
  HDC dc = dd.getBackBufferDC(0);
  ASSERT_NE(dc, nullptr);
  qkCDC(dc).fillRect(0, 0, 15, 15, RGB(255, 0, 0));
  qkCDC(dc).fillRect(4, 4, 11, 11, RGB(255, 255, 0));
  dd.releaseBackBufferDC(0, dc);
  dd.setDisplayOrigin(40, 30);
  dd.present(0);
}

// A display the device cannot make leaves a working GDI display: drawing and presenting still
// show the picture, and surfaces made afterwards are bitmaps.
TEST_F(SurfaceTest, DisplayFailureFallsBackToAWorkingGdiDisplay) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "GDI" : "device");
    qkCDirectDraw& dd = make({.refusePrimary = refused}, 16, 16);
    EXPECT_EQ(dd.getDirectDraw() == nullptr, refused);
    drawAndPresent(dd);
    EXPECT_EQ(screenPixel(40, 30), 0xFF0000u);
    EXPECT_EQ(screenPixel(48, 38), 0xFFFF00u);
    dd.createSurface(1, 4, 4);
    EXPECT_EQ(dd.getSurface(1)->getSurface() == nullptr, refused);
    platform::gfx::setDirectDrawSetup({});
  }
}

TEST_F(SurfaceTest, StartUpAndDisplayChoices) {
  // Emulation refused: start-up goes on with the default device.
  platform::gfx::setDirectDrawSetup({.refuseEmulation = true});
  qkCDirectDraw emulated(nullptr, false, true);
  ASSERT_NE(emulated.getDirectDraw(), nullptr);
  EXPECT_FALSE(emulated.getDirectDraw()->isEmulationOnly());

  // No room in video memory: the back buffer ends up in system memory.
  qkCDirectDraw& dd = make({.refuseVideoMemory = true});
  ASSERT_FALSE(dd.getDisplay()->isGdi());
  DDSURFACEDESC2 desc;
  dd.getDisplay()->getBackBuffer()->GetSurfaceDesc(&desc);
  EXPECT_TRUE(desc.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);

  // No device at all: everything goes through GDI.
  qkCDirectDraw& none = make({.noDevice = true});
  EXPECT_TRUE(none.getDisplay()->isGdi());

  // The window refused: the constructor fails with code 0.
  platform::gfx::setDirectDrawSetup({.refuseCooperativeLevel = true});
  try {
    qkCDirectDraw refused(nullptr, false, false);
    FAIL() << "no error";
  } catch (qkCError* e) {
    EXPECT_EQ(e->getCode(), qkCDirectDrawError::Startup);
    delete e;
  }
}

TEST_F(SurfaceTest, DisplayRectangleFollowsOriginAndSize) {
  qkCDirectDraw& dd = make({}, 640, 480);
  dd.setDisplayOrigin(10, 20);
  const RECT& r = dd.getDisplay()->getDisplayRect();
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{10, 20, 650, 500}));
  dd.setDisplaySize(100, 50);
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{10, 20, 110, 70}));
  SIZE size{};
  dd.getDisplaySize(0, &size);
  EXPECT_EQ(size.cx, 640);
}

// A 16 x 16 rectangle drawn into 32 x 32 comes out doubled, with and without a device.
TEST_F(SurfaceTest, StretchedDrawingDoublesEachPixel) {
  TempDir dir;
  testbmp::Picture picture = testbmp::checkerboard(16, 16);
  TempDir::writeFile(dir.file("check.bmp"), testbmp::build(picture, {}));
  for (bool gdi : {false, true}) {
    SCOPED_TRACE(gdi ? "GDI" : "device");
    qkCDirectDraw& dd = make({.refusePrimary = gdi}, 40, 40);
    dd.loadSurface(dir.file("check.bmp").c_str(), 1);
    dd.setChangeTracking(true);
    EXPECT_EQ(dd.drawSurfaceStretched(1, {4, 4, 36, 36}, {0, 0, 16, 16}, 0), DD_OK);
    EXPECT_EQ(dd.getChangedCount(), 1);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
          ASSERT_EQ(backPixel(dd, 4 + 2 * x + dx, 4 + 2 * y + dy), picture.rgb[std::size_t(y * 16 + x)]) << x << "," << y;
    EXPECT_EQ(dd.drawSurfaceStretched(9, {0, 0, 2, 2}, {0, 0, 1, 1}, 0), -1);
  }
}

TEST_F(SurfaceTest, ErrorsAlwaysReportAText) {
  MessageBoxRecorder boxes;
  qkCDirectDrawError(qkCDirectDrawError::Operation).report(nullptr);
  qkCDirectDrawError(qkCDirectDrawError::CreateSurface).report(nullptr, "given");
  auto shown = boxes.boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_FALSE(shown[0].text.empty());
  EXPECT_EQ(shown[1].text, "given");
}

// The picture for looking at: a presented back buffer on the screen.
TEST_F(SurfaceTest, PresentedPictureIsWrittenForInspection) {
  qkCDirectDraw& dd = make({}, 16, 16);
  drawAndPresent(dd);
  std::lock_guard<std::mutex> guard(platform::gfx::screenLock());
  EXPECT_TRUE(platform::gfx::writePngFile(platform::gfx::screenSurface(), "surface_present.png"));
}

// An owner window of the display, made directly on the window layer.
struct DisplayOwner : qkCWindow {
  DisplayOwner() : qkCWindow(nullptr, nullptr, 0) {
    platform::backend::installWindowSurfaces();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "DisplayOwnerTest";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassA(&wc);
    m_hWnd = CreateWindowExA(0, "DisplayOwnerTest", "表示テスト", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 200, 150,
                             120, 80, nullptr, nullptr, nullptr, nullptr);
  }
  ~DisplayOwner() override {
    HWND window = m_hWnd;
    m_hWnd = nullptr;
    DestroyWindow(window);
  }
};

// Both forms of the display present into the owner window's client area, where the composed
// desktop shows them.
TEST_F(SurfaceTest, PresentLandsInTheOwnerWindow) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "GDI" : "device");
    DisplayOwner owner;
    UpdateWindow(owner.getHandle());
    platform::gfx::setDirectDrawSetup({.refusePrimary = refused});
    qkCDirectDraw dd(&owner, false, false);
    dd.createDisplay(&owner, 0, 16, 16);
    HDC dc = dd.getBackBufferDC(0);
    ASSERT_NE(dc, nullptr);
    qkCDC(dc).fillRect(0, 0, 15, 15, RGB(255, 0, 0));
    qkCDC(dc).fillRect(4, 4, 11, 11, RGB(255, 255, 0));
    dd.releaseBackBufferDC(0, dc);
    dd.present(0);

    platform::gfx::Surface desktop(1, 1, platform::gfx::PixelFormat::Xrgb32);
    platform::backend::composeDesktop(desktop);
    POINT client{0, 0};
    ClientToScreen(owner.getHandle(), &client);
    // The back buffer fills the client area: red corners, the yellow square in the middle.
    RECT area;
    GetClientRect(owner.getHandle(), &area);
    EXPECT_EQ(desktop.getRgb(client.x, client.y), 0xFF0000u);
    EXPECT_EQ(desktop.getRgb(client.x + area.right - 1, client.y + area.bottom - 1), 0xFF0000u);
    EXPECT_EQ(desktop.getRgb(client.x + area.right / 2, client.y + area.bottom / 2), 0xFFFF00u);
    EXPECT_EQ(desktop.getRgb(client.x - 10, client.y), 0x3A6EA5u);
    if (!refused) {
      EXPECT_TRUE(platform::backend::writeWindowPng(owner.getHandle(), "surface_window.png"));
    }
    platform::gfx::setDirectDrawSetup({});
  }
}

}  // namespace
