// The start-up signal the measuring tools read: the desktop counts as drawn only once a shown
// window and every shown child of it have painted, and the headless watch then writes one line.
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/backend/first_frame.h"
#include "platform/backend/window_surfaces.h"
#include "platform/core/message_queue.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window_manager.h"
#include "tests/support/temp_dir.h"

namespace {

// BeginPaint marks the window as painted; without it the update region would stay and WM_PAINT
// would keep coming.
LRESULT paintGrey(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, reinterpret_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND makeWindow(DWORD style, HWND parent) {
  // A static initialiser registers the class on the first call only, since registering the same
  // name again would fail.
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = paintGrey;
    wc.lpszClassName = "FirstFrameTestWindow";
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExA(0, "FirstFrameTestWindow", "", style, 10, 10, 200, 150, parent, nullptr, nullptr, nullptr);
}

// Nanoseconds as one number, so that times compare directly: 2 s and 5 ns give 2000000005. The LL
// factor keeps the product in 64 bits.
long long monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

TEST(FirstFrame, TheDesktopIsDrawnOnlyOnceEveryShownWindowHasPaintedAndTheWatchWritesOneLine) {
  platform::backend::installWindowSurfaces();
  TempDir dir;
  const std::string file = dir.file("first-frame.txt");
  setenv("KRV_FIRST_FRAME_FILE", file.c_str(), 1);
  const long long before = monotonicNs();
  {
    platform::backend::HeadlessFirstFrameWatch watch;
    EXPECT_FALSE(platform::backend::desktopShowsDrawnWindow());  // nothing shown yet

    // Made hidden, so the child stays unseen despite its WS_VISIBLE until the parent is shown.
    HWND top = makeWindow(WS_OVERLAPPEDWINDOW, nullptr);
    HWND child = makeWindow(WS_CHILD | WS_VISIBLE, top);
    ShowWindow(top, SW_SHOWNORMAL);
    EXPECT_FALSE(platform::backend::desktopShowsDrawnWindow());  // shown, not yet painted

    // UpdateWindow sends WM_PAINT straight to the procedure, which is why this test needs no
    // message loop.
    UpdateWindow(top);
    UpdateWindow(child);
    EXPECT_TRUE(platform::backend::desktopShowsDrawnWindow());

    // The answer must follow pending paints and fall back to false, not stay true after the first
    // full drawing.
    InvalidateRect(child, nullptr, TRUE);
    EXPECT_FALSE(platform::backend::desktopShowsDrawnWindow());  // a child waits for its paint
    UpdateWindow(child);
    EXPECT_TRUE(platform::backend::desktopShowsDrawnWindow());

    auto written = [&file] {
      std::ifstream in(file);
      std::string line;
      // The file may be read while it is being written: a line that is empty or ends in a space,
      // such as "first-frame " with no number yet, does not count.
      return std::getline(in, line) && !line.empty() && line.back() != ' ';
    };
    // Waits at most 500 times 10 ms, about five seconds. Running out is not reported here but by
    // the read of the file below.
    for (int i = 0; i < 500 && !written(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    DestroyWindow(top);
  }
  unsetenv("KRV_FIRST_FRAME_FILE");

  std::ifstream in(file);
  std::string word, extra;
  long long ns = 0;
  ASSERT_TRUE(in >> word >> ns) << "no signal was written";
  EXPECT_EQ(word, "first-frame");
  EXPECT_GE(ns, before);
  EXPECT_LE(ns, monotonicNs());
  // A further word would mean a second signal, so this read has to fail at the end of the file.
  EXPECT_FALSE(in >> extra) << "the signal is written once";
}

TEST(FirstFrame, WithoutTheVariableNothingIsWatched) {
  unsetenv("KRV_FIRST_FRAME_FILE");
  platform::backend::FirstFrameSignal signal;
  EXPECT_FALSE(signal.armed());
}

}  // namespace
