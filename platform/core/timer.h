// Window timers (posted as WM_TIMER to the window's thread, at most one pending per timer) and
// multimedia timers (callbacks on a timer thread).
#pragma once

#include "platform/core/win_types.h"

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

constexpr UINT USER_TIMER_MINIMUM = 10;

// A null window makes a thread timer with a new id; the same window and id replace the old timer.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

using LPTIMECALLBACK = void (*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);
using MMRESULT = UINT;

constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;
constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;
constexpr UINT TIME_CALLBACK_EVENT_SET = 0x0010;
constexpr UINT TIME_CALLBACK_EVENT_PULSE = 0x0020;
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

// Starts a multimedia timer: after delay ms (and every delay ms when periodic) the callback runs on
// the timer thread, or the event given in place of the callback is set. Returns 0 on failure.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
// Stops the timer; when its callback is running on another thread, waits until it returns.
MMRESULT timeKillEvent(UINT timerId);
