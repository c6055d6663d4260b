/*
 * Supplies the windows and the fixture that the message tests share. Windows made by makeWindow
 * use a procedure that logs to one process-wide Recorder and then lets the current handler answer
 * or leaves the message to DefWindowProcA. Messages may arrive on several threads, so the recorder
 * locks its log and handler and hands out copies. The fixture resets this shared state around a
 * test and destroys the windows of the test's thread.
 */
#include "tests/platform/windows/recording_window.h"

namespace test {

void Recorder::add(const Recorded& r) {
  std::lock_guard guard(m_lock);
  m_log.push_back(r);
}

std::vector<Recorded> Recorder::all() {
  std::lock_guard guard(m_lock);
  return m_log;
}

// An empty list of messages lets every message of the window through.
std::vector<UINT> Recorder::messagesOf(HWND window, std::vector<UINT> only) {
  std::vector<UINT> out;
  for (const Recorded& r : all())
    if (r.window == window && (only.empty() || std::find(only.begin(), only.end(), r.message) != only.end()))
      out.push_back(r.message);
  return out;
}

int Recorder::count(HWND window, UINT message) {
  int n = 0;
  for (const Recorded& r : all()) n += (r.window == window && r.message == message);
  return n;
}

// Drops the handler as well as the log, so a test must call this before setHandler, not after.
void Recorder::clear() {
  std::lock_guard guard(m_lock);
  m_log.clear();
  m_handler = nullptr;
}

void Recorder::setHandler(Handler handler) {
  std::lock_guard guard(m_lock);
  m_handler = std::move(handler);
}

// Returns a copy so that the handler runs without the lock; it may send messages whose procedure
// calls add again, even on another thread.
Handler Recorder::handler() {
  std::lock_guard guard(m_lock);
  return m_handler;
}

Recorder& recorder() {
  static Recorder r;
  return r;
}

namespace {

LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Logged before the handler runs, so a message is on record even if the handler throws.
  recorder().add(Recorded{window, message, wParam, lParam});
  if (Handler handler = recorder().handler())
    if (auto answer = handler(window, message, wParam, lParam)) return *answer;
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

const char* recordingClass(bool doubleClicks) {
  // A static initializer runs once even when several threads create windows, so both classes exist
  // before a name is returned.
  static bool registered = [] {
    WNDCLASSA wc;
    wc.lpfnWndProc = recordingProcedure;
    wc.lpszClassName = "KrvRecorder";
    RegisterClassA(&wc);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "KrvRecorderDbl";
    RegisterClassA(&wc);
    return true;
  }();
  (void)registered;
  return doubleClicks ? "KrvRecorderDbl" : "KrvRecorder";
}

HWND makeWindow(DWORD style, int x, int y, int width, int height, HWND parent, int id, DWORD exStyle) {
  return CreateWindowExA(exStyle, recordingClass(), "", style, x, y, width, height, parent,
                         reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

void pump() {
  MSG msg;
  // Unlike a bare dispatch loop this translates keys; the resulting WM_CHAR messages are taken by
  // later passes.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

namespace {
BOOL collectOwn(HWND window, LPARAM list) {
  // A window can be destroyed only by the thread that created it, so windows of other threads are
  // left out.
  if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId())
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}
}  // namespace

void WindowTest::SetUp() {
  recordingClass();
  recorder().clear();
  platform::setMessageClockForTesting(nullptr);
  platform::ui::setInputTimeForTesting(nullptr);
}

void WindowTest::TearDown() {
  // Comes first because the handler may refer to locals of the finished test, and destroying
  // windows still sends messages.
  recorder().clear();
  std::vector<HWND> windows;
  EnumWindows(collectOwn, reinterpret_cast<LPARAM>(&windows));
  // Destroying an owner also destroys its owned windows, so a later handle may be dead already;
  // DestroyWindow then just returns FALSE.
  for (HWND w : windows) DestroyWindow(w);
  ReleaseCapture();
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU}) platform::ui::injectKey(key, false);
  MSG msg;
  // Discards what is left without dispatching it, including a pending quit that would end the next
  // test's loop.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  platform::setMessageClockForTesting(nullptr);
  platform::ui::setInputTimeForTesting(nullptr);
}

}  // namespace test
