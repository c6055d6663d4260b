/*
 * Writes the movies, records the messages and reads the pixels that the movie tests compare.
 * Messages reach listenerProc either sent directly or dispatched by pumpUntil, and it appends them
 * to the one list behind reports(). That list outlives each test, so fixtures clear it in SetUp.
 */
#include "tests/platform/media/movie_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/backend/window_surfaces.h"
#include "platform/core/message_queue.h"
#include "platform/core/window.h"
#include "platform/media/movie_window.h"
#include "platform/ui/window_manager.h"

namespace movie_test {
namespace {

LRESULT listenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == MM_MCINOTIFY || message == MCIWNDM_NOTIFYMODE || message == MCIWNDM_NOTIFYERROR) {
    reports().push_back({window, message, wParam, lParam});
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

std::string writeSmallMovie(const TempDir& folder, const std::string& name, movie_tool::Container container,
                            int frames, bool withSound) {
  movie_tool::MovieSpec spec{container, 64, 48, 25, frames, withSound};
  std::string path = folder.file(name);
  std::string error;
  // A failed write marks the test as failed but does not stop it; the path is returned all the
  // same.
  EXPECT_TRUE(movie_tool::writeMovie(path, spec, error)) << error;
  return path;
}

HWND makeListener(DWORD style, int x, int y, int width, int height, HWND parent) {
  // A class name can be registered only once in a process, so the static runs this on the first
  // call and later calls reuse its result.
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = listenerProc;
    wc.lpszClassName = "MovieTestListener";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExA(0, "MovieTestListener", "", style, x, y, width, height, parent, nullptr, nullptr, nullptr);
}

std::vector<Report>& reports() {
  static std::vector<Report> all;
  return all;
}

// Returns copies, so a caller's list stays valid while further messages are recorded.
std::vector<Report> reportsOf(UINT message) {
  std::vector<Report> out;
  for (const Report& r : reports()) {
    if (r.message == message) out.push_back(r);
  }
  return out;
}

bool pumpUntil(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG msg;
    // At most one message is dispatched between two checks of done(), so pumping stops right after
    // the message that fulfils it.
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageA(&msg);
    } else {
      // Nothing waiting: let the playing thread go on; the condition is checked again.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return true;
}

PostedNotifications::PostedNotifications() {
  m_previous = platform::setMciNotifyPoster(
      [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) { PostMessageA(window, message, wParam, lParam); });
}

// Puts back the poster found at construction, so nested objects must end in reverse order.
PostedNotifications::~PostedNotifications() { platform::setMciNotifyPoster(m_previous); }

std::uint32_t windowPixel(HWND topLevel, int x, int y) {
  std::uint32_t rgb = 0xFFFFFFFFu;
  platform::backend::withWindowSurface(topLevel, [&](platform::gfx::Surface& s) {
    if (s.contains(x, y)) rgb = s.getRgb(x, y);
  });
  return rgb;
}

bool closeColour(std::uint32_t a, std::uint32_t b, int tolerance) {
  // Compares blue, green and red in turn and ignores the top byte. At tolerance 32, 0xE01010 and
  // 0xC83018 match, as the channels differ by 24, 32 and 8.
  for (int shift = 0; shift <= 16; shift += 8) {
    int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

}  // namespace movie_test
