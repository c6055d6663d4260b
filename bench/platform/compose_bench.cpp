// The desktop with a floating palette over a big child window, as the game shows its tool window
// over the map: composing the picture, and a full repaint of the window beneath the palette.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/backend/compositor.h"
#include "platform/backend/window_surfaces.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window_manager.h"

namespace {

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
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcA(window, message, wParam, lParam);
}

// A width x height palette: a body and an eight-pixel checkered shadow on its right and bottom.
std::vector<RECT> shadowedShape(int width = 136, int height = 176) {
  std::vector<RECT> shape{RECT{0, 0, width - 8, height - 8}};
  for (int y = 8; y < height - 8; ++y)
    for (int x = width - 8 + y % 2; x < width; x += 2) shape.push_back(RECT{x, y, x + 1, y + 1});
  for (int y = height - 8; y < height; ++y)
    for (int x = 8 + y % 2; x < width; x += 2) shape.push_back(RECT{x, y, x + 1, y + 1});
  return shape;
}

// A 1024 x 768 main window, a panel and a map beneath, and the shaped palette with fourteen
// buttons over the map (state.range(0) == 1) or no palette at all (0).
struct Desktop {
  explicit Desktop(bool palette) {
    platform::backend::installWindowSurfaces();
    WNDCLASSA wc{};
    wc.lpfnWndProc = paintWithColour;
    wc.lpszClassName = "ComposeBenchWindow";
    RegisterClassA(&wc);
    main = make(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1024, 768, nullptr, RGB(90, 90, 90));
    make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 216, 768, main, RGB(40, 60, 40));
    map = make(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 216, 0, 808, 768, main, RGB(20, 80, 140));
    if (palette) {
      HWND tool = make(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 300, 100, 136, 176, main, RGB(200, 190, 160));
      for (int i = 0; i < 14; ++i)
        make(WS_CHILD | WS_VISIBLE, 8 + 56 * (i % 2), 8 + 20 * (i / 2), 56, 20, tool, RGB(120, 100, 60));
      const std::vector<RECT> shape = shadowedShape();
      platform::setWindowShape(tool, &shape);
      ShowWindow(tool, SW_SHOW);
      SetWindowPos(tool, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }
    RedrawWindow(main);
  }
  ~Desktop() { DestroyWindow(main); }
  static void RedrawWindow(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) RedrawWindow(child);
  }
  HWND make(DWORD style, int x, int y, int w, int h, HWND parent, COLORREF colour) {
    HWND window = CreateWindowExA(0, "ComposeBenchWindow", "", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
    SetWindowLongPtrA(window, GWLP_USERDATA, colour);
    return window;
  }
  HWND main = nullptr;
  HWND map = nullptr;
};

void BM_ComposeDesktopWithPalette(benchmark::State& state) {
  Desktop desktop(state.range(0) != 0);
  platform::gfx::Surface out(1, 1, platform::gfx::PixelFormat::Xrgb32);
  for (auto _ : state) {
    platform::backend::composeDesktop(out);
    benchmark::DoNotOptimize(out.row32(0));
  }
}
BENCHMARK(BM_ComposeDesktopWithPalette)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A shaped top-level window with the same shadow (the troop command window's 152 x 216) over the
// desktop.
void BM_ComposeShapedTopLevelWindow(benchmark::State& state) {
  Desktop desktop(false);
  HWND commands = desktop.make(WS_POPUP, 400, 200, 152, 216, nullptr, RGB(200, 190, 160));
  const std::vector<RECT> shape = shadowedShape(152, 216);
  platform::setWindowShape(commands, &shape);
  ShowWindow(commands, SW_SHOWNOACTIVATE);
  UpdateWindow(commands);
  platform::gfx::Surface out(1, 1, platform::gfx::PixelFormat::Xrgb32);
  for (auto _ : state) {
    platform::backend::composeDesktop(out);
    benchmark::DoNotOptimize(out.row32(0));
  }
  DestroyWindow(commands);
}
BENCHMARK(BM_ComposeShapedTopLevelWindow)->Unit(benchmark::kMillisecond);

// What the map pays per repaint with the palette over it: its paint region and the fill.
void BM_RepaintMapBeneathPalette(benchmark::State& state) {
  Desktop desktop(state.range(0) != 0);
  for (auto _ : state) {
    InvalidateRect(desktop.map, nullptr, FALSE);
    UpdateWindow(desktop.map);
  }
}
BENCHMARK(BM_RepaintMapBeneathPalette)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One button of the palette repainted, as a latched state changes.
void BM_RepaintPaletteButton(benchmark::State& state) {
  Desktop desktop(true);
  HWND tool = GetWindow(desktop.main, GW_CHILD);
  HWND button = GetWindow(tool, GW_CHILD);
  for (auto _ : state) {
    InvalidateRect(button, nullptr, FALSE);
    UpdateWindow(button);
  }
}
BENCHMARK(BM_RepaintPaletteButton)->Unit(benchmark::kMicrosecond);

}  // namespace
