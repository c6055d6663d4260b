// The shared state of the window system: window records, classes, per-thread queues and the
// desktop's focus, activation and capture. One lock guards all of it; it is never held while a
// window procedure, hook or timer callback runs, so every caller looks a window up again by handle
// after it has let go of the lock. For the platform layer only.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/message_queue.h"
#include "platform/core/timer.h"
#include "platform/core/window.h"

namespace platform::detail {

struct WindowClass {
  std::string name;
  ATOM atom = 0;
  WNDCLASSA info;  // lpszClassName points at name; lpszMenuName at menuName unless an id
  std::string menuName;
  bool system = false;
  int windowCount = 0;
};

struct ThreadQueue;

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> windowClass;
  WNDPROC procedure = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR id = 0;
  LONG_PTR userData = 0;
  HMENU menu = nullptr;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;  // set for child windows only
  HWND owner = nullptr;   // set for owned top-level windows only
  std::vector<HWND> children;  // z-order, topmost first
  RECT rect;         // window rectangle in the parent's client coordinates (screen for top-level)
  RECT client;       // client rectangle in the same coordinates as rect
  RECT normalRect;   // where a minimized or maximized window returns to
  std::string text;
  std::vector<std::pair<std::string, HANDLE>> properties;
  std::vector<BYTE> extra;
  DWORD threadId = 0;
  std::shared_ptr<ThreadQueue> queue;
  // The window's shape in window coordinates (SetWindowRgn); no rectangles and unshaped: the rectangle.
  std::vector<RECT> shape;
  bool shaped = false;
  RECT update;  // pending update area in client coordinates; empty when none
  bool eraseUpdate = false;
  bool destroying = false;
};

struct SentMessage {
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<ThreadQueue> sender;
  // Completes the send and wakes the sender; called with the desktop lock held.
  void answer(LRESULT value);
};

// Mouse input waits in the queue as a raw event (a screen point and the window under it) until the
// receiving thread takes it, because hit testing asks that thread's window procedures.
struct InputEvent {
  MSG msg;
  bool mouse = false;
  bool cooked = false;
  bool cooking = false;
  LRESULT hitTest = 0;
  std::uint64_t serial = 0;
  bool toCapture = false;  // aimed at the window that held the mouse when it was queued
};

struct WindowTimer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT period = 0;
  std::uint64_t due = 0;
  TIMERPROC procedure = nullptr;
};

struct ThreadQueue {
  explicit ThreadQueue(DWORD thread) : threadId(thread) {}
  DWORD threadId;
  std::condition_variable wake;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::deque<MSG> posted;
  std::deque<InputEvent> input;
  bool quit = false;
  WPARAM quitCode = 0;
  std::vector<WindowTimer> timers;
  UINT_PTR nextThreadTimerId = 0x7FFF;
  int windowsNeedingPaint = 0;
  bool alive = true;
  int sendDepth = 0;  // sent messages being handled right now
  LONG lastMessageTime = 0;
  std::uint64_t nextInputSerial = 0;
  // The keys as the thread's input so far says (GetKeyState); the desktop's keyState is the
  // physical state (GetAsyncKeyState).
  BYTE keyState[256] = {};
  POINT lastMessagePoint;
};

inline void SentMessage::answer(LRESULT value) {
  result = value;
  done = true;
  sender->wake.notify_all();
}

constexpr std::size_t kPostedMessageLimit = 10000;

struct DoubleClickState {
  HWND window = nullptr;
  UINT button = 0;
  DWORD time = 0;
  POINT point;
};

struct DesktopState {
  std::mutex lock;
  struct Slot {
    std::unique_ptr<Window> window;
    std::uint32_t generation = 0;
  };
  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeSlots;
  std::vector<std::shared_ptr<WindowClass>> classes;
  ATOM nextAtom = 0xC000;
  std::vector<HWND> topLevels;  // z-order, topmost first
  std::vector<std::pair<DWORD, std::shared_ptr<ThreadQueue>>> queues;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  bool applicationActive = false;
  POINT cursorPos;
  HCURSOR cursor = nullptr;
  int cursorShowCount = 0;
  BYTE keyState[256] = {};
  int width = 1024;
  int height = 768;
  DoubleClickState lastClick;
};

DesktopState& state();

// The desktop window: a handle that no window slot can produce.
HWND desktopHandle();

// Default text handling of DefWindowProcA (no lock held).
LRESULT defaultSetText(HWND window, LPCSTR text);
LRESULT defaultGetText(HWND window, WPARAM bufferSize, LPSTR buffer);
LRESULT defaultGetTextLength(HWND window);

// All of the following expect the lock to be held.
Window* findWindow(HWND window);
Window& requireWindow(HWND window);  // for handles already checked
HWND allocateHandle(std::unique_ptr<Window> window);
void releaseHandle(HWND window);
std::shared_ptr<ThreadQueue> findQueue(DWORD threadId);
std::shared_ptr<WindowClass> findClass(LPCSTR name);
bool isVisibleLocked(const Window& window);
bool isEnabledLocked(const Window& window);
// Window and client rectangles in screen coordinates.
RECT screenRectLocked(const Window& window);
// True when a screen point lies inside the window's shape (always for an unshaped window).
bool insideShapeLocked(const Window& window, POINT screenPoint);
RECT screenClientLocked(const Window& window);
POINT clientOriginLocked(const Window& window);
HWND topLevelOfLocked(HWND window);
bool isDescendantLocked(HWND ancestor, HWND window);
// Windows in the order a depth-first walk meets them, each parent before its children.
void collectDescendantsLocked(HWND parent, std::vector<HWND>& out);
void setUpdateLocked(Window& window, const RECT& clientArea, bool erase);
void clearUpdateLocked(Window& window);

// The calling thread's queue, made on first use (the lock must NOT be held).
std::shared_ptr<ThreadQueue> currentQueue();
std::shared_ptr<ThreadQueue> currentQueueLocked();

// The clock of window timers and message times, in milliseconds.
std::uint64_t nowMs();

// Runs the oldest message sent to this thread from another one (lock held on entry and exit).
void runOneSentMessage(std::unique_lock<std::mutex>& lock, ThreadQueue& queue);

// Installed by the window manager: turns a raw mouse event into the message the receiving thread
// sees (hit test, cursor, activation). Called without the lock.
enum class CookResult { Ready, Moved, Eaten };
using InputCooker = CookResult (*)(InputEvent& event);
void setInputCooker(InputCooker cooker);
// Puts an input event into the queue of the thread owning its window (lock held).
void queueInputLocked(const InputEvent& event);

// Keeps a thread's key state in step with the input it takes (lock held).
void updateThreadKeyStateLocked(ThreadQueue& queue, const MSG& msg);

// Calls the thread's mouse hooks for a message taken from the queue; true when a hook ate it.
bool callMouseHooks(const MSG& msg, LRESULT hitTest);

}  // namespace platform::detail
