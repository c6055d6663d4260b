/*
 * Checks how soon the desktop is looked at again and when a change listener is called. The first
 * test feeds fixed times to a pure calculation. The second runs a real window on its own thread,
 * which counts handled messages, while the test's thread posts to it and draws on it. Both threads
 * meet only through atomics, and the listener is cleared before the window's thread is ended.
 */
#include "platform/backend/desktop_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/backend/window_surfaces.h"
#include "platform/core/message_queue.h"
#include "platform/core/window.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window_manager.h"

namespace {

using platform::backend::kFrameMs;
using platform::backend::kIdleLookMs;
using platform::backend::kStillAfterMs;
using platform::backend::waitBeforeLook;

TEST(DesktopWatch, LooksEveryFrameWhileMovingOrToldAndRarelyWhenStill) {
  struct Case {
    const char* what;
    // Unsigned, so a difference stays right across the wrap: in the last case 3 - 0xFFFFFFFE is 5,
    // the same wait as for a look 5 ms ago.
    std::uint32_t now, lastLook, lastChange;
    bool signalled;
    std::uint32_t wait;
  };
  const std::uint32_t t = 100000;
  const Case cases[] = {
      {"moving, looked 5 ms ago", t, t - 5, t - 100, false, kFrameMs - 5},
      {"moving, a frame is due", t, t - kFrameMs, t - 100, false, 0},
      {"moving, late", t, t - 300, t - 100, false, 0},
      {"still, looked 100 ms ago", t, t - 100, t - kStillAfterMs, false, kIdleLookMs - 100},
      {"still, an idle look is due", t, t - kIdleLookMs, t - 10 * kStillAfterMs, false, 0},
      {"still but told of a change", t, t - 5, t - 10 * kStillAfterMs, true, kFrameMs - 5},
      {"still, told after a long sleep", t, t - 400, t - 10 * kStillAfterMs, true, 0},
      {"the clock wrapped", 3, 0xFFFFFFFFu - 1, 0xFFFFFFFFu - 200, false, kFrameMs - 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(waitBeforeLook(c.now, c.lastLook, c.lastChange, c.signalled), c.wait) << c.what;
}

std::atomic<int> g_told{0};
void countChange() { g_told.fetch_add(1); }

std::atomic<int> g_handled{0};
LRESULT countMessages(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only the posted message counts; creation and paint messages would upset the exact handled + 1
  // check.
  if (message == WM_USER) g_handled.fetch_add(1);
  return DefWindowProcA(window, message, wParam, lParam);
}

// Tests the condition before the deadline, so one that already holds returns at once without
// sleeping. Gives false after about ten seconds.
bool waitUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(DesktopWatch, IsToldWhenAWindowThreadHasHandledItsMessagesAndWhenAWindowIsDrawnOn) {
  platform::backend::installWindowSurfaces();
  WNDCLASSA wc{};
  wc.lpfnWndProc = countMessages;
  wc.lpszClassName = "DesktopWatchTestWindow";
  RegisterClassA(&wc);
  platform::backend::setDesktopChangeListener(&countChange);

  std::atomic<HWND> window{nullptr};
  std::atomic<bool> done{false};
  std::thread owner([&] {
    // Created on this thread because a window's messages go to the queue of the thread that made
    // it, and only that thread may destroy it.
    HWND made = CreateWindowExA(0, "DesktopWatchTestWindow", "watch", WS_OVERLAPPED | WS_VISIBLE, 10, 10, 100, 80,
                                nullptr, nullptr, nullptr, nullptr);
    window = made;
    MSG msg;
    while (!done && GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    DestroyWindow(made);
  });
  // Ends the window's thread however the test ends.
  struct Join {
    std::thread& thread;
    std::atomic<bool>& done;
    std::atomic<HWND>& window;
    // The order matters: done is set before WM_NULL is posted, so the loop woken from GetMessageA
    // sees it and leaves. The join comes last, since destroying a thread that is still joinable
    // ends the program.
    ~Join() {
      platform::backend::setDesktopChangeListener(nullptr);
      done = true;
      if (HWND w = window.load()) PostMessageA(w, WM_NULL, 0, 0);
      thread.join();
    }
  } join{owner, done, window};
  ASSERT_TRUE(waitUntil([&] { return window.load() != nullptr; }));

  // A message handled on the window's thread: the display hears of it once the thread waits again.
  ASSERT_TRUE(waitUntil([] { return g_told.load() > 0; })) << "a thread waiting for messages was not seen";
  // Both counts are read before the post, or a quick window thread could raise them first and the
  // waits would miss it.
  const int beforeMessage = g_told.load();
  const int handled = g_handled.load();
  PostMessageA(window, WM_USER, 0, 0);
  ASSERT_TRUE(waitUntil([&] { return g_handled.load() == handled + 1; }));
  EXPECT_TRUE(waitUntil([&] { return g_told.load() > beforeMessage; }));

  // Drawing from a thread that is not the window's own is heard of when its DC is made.
  const int beforeDc = g_told.load();
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  // Compared without waiting: the listener must have run by the time GetDC returns.
  EXPECT_GT(g_told.load(), beforeDc);
  ReleaseDC(window, dc);

  // Without a listener nothing is told.
  platform::backend::setDesktopChangeListener(nullptr);
  const int afterClear = g_told.load();
  dc = GetDC(window);
  ReleaseDC(window, dc);
  EXPECT_EQ(g_told.load(), afterClear);
}

}  // namespace
