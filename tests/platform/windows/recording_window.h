// A window class for tests: its procedure records every message, lets the test answer chosen
// messages, and passes the rest to DefWindowProcA.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32.h"

namespace test {

struct Recorded {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

// Shared by every thread of a test.
class Recorder {
 public:
  void add(const Recorded& r);
  std::vector<Recorded> all();
  // The messages of one window, in order, limited to the listed numbers when given.
  std::vector<UINT> messagesOf(HWND window, std::vector<UINT> only = {});
  int count(HWND window, UINT message);
  void clear();
  void setHandler(Handler handler);
  Handler handler();

 private:
  std::mutex m_lock;
  std::vector<Recorded> m_log;
  Handler m_handler;
};

Recorder& recorder();

// Registers the classes once: "KrvRecorder" and "KrvRecorderDbl" (CS_DBLCLKS).
const char* recordingClass(bool doubleClicks = false);

HWND makeWindow(DWORD style, int x, int y, int width, int height, HWND parent = nullptr, int id = 0,
                DWORD exStyle = 0);

// Takes and dispatches every message waiting for this thread.
void pump();

// Clears the log, handlers and clocks, and destroys this thread's windows afterwards.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace test
