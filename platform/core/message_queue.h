// Message queues: one per thread that owns windows or asks for messages. Posted messages keep their
// order; a message sent from another thread waits for the receiving thread, and a thread blocked in
// a send still handles what is sent to it. GetMessageA and PeekMessageA hand out, in this order:
// sent messages (run at once), posted messages, input, WM_QUIT, WM_PAINT, WM_TIMER.
#pragma once

#include <cstdint>

#include "platform/core/messages.h"
#include "platform/core/win_types.h"

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};
using LPMSG = MSG*;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// Returns 0 for WM_QUIT (its code in wParam), -1 for a window filter that is not a window of this
// thread, and a positive value otherwise. A window filter also takes its descendants' messages;
// a range of 0..0 takes every message; WM_QUIT ignores the filters.
BOOL GetMessageA(MSG* msg, HWND window, UINT first, UINT last);
BOOL PeekMessageA(MSG* msg, HWND window, UINT first, UINT last, UINT removeFlags);
// Waits until a message arrives in the calling thread's queue.
BOOL WaitMessage();

// FALSE for a handle that is not a window; a null handle posts to the calling thread.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// FALSE when the thread has no queue yet.
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Calls the window's procedure on its own thread; 0 for a handle that is not a window.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// As SendMessageA, but a window of another thread gets the message without the caller waiting for
// it (it runs there before posted messages); FALSE for a handle that is not a window.
BOOL SendNotifyMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// True while the calling thread runs a message sent from another thread.
BOOL InSendMessage();

LRESULT DispatchMessageA(const MSG* msg);
// Makes WM_CHAR (CP932 bytes, a double-byte character as lead then trail) from key messages.
BOOL TranslateMessage(const MSG* msg);

LONG GetMessageTime();
DWORD GetMessagePos();

namespace platform {

// Test seam: replaces the clock of window timers and message times (milliseconds); null restores
// the monotonic clock.
using MessageClock = std::uint64_t (*)();
void setMessageClockForTesting(MessageClock clock);

// Called by a thread each time it is about to wait for messages, having handled what it had: a
// display can look at the desktop then instead of at a fixed pace. It runs on that thread with the
// desktop locked, so it must be quick and call nothing of the window layer. Null: none.
using MessageWaitObserver = void (*)();
void setMessageWaitObserver(MessageWaitObserver observer);

// What the desktop itself does with a dispatched WM_DISPLAYCHANGE on the window's own thread before
// the window's procedure sees it (the window layer refits maximised windows). Null: nothing.
using DisplayChangeStep = void (*)(HWND window);
void setDisplayChangeStep(DisplayChangeStep step);

}  // namespace platform
