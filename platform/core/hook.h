// Hooks. Only the mouse hook exists: it sees every mouse message a thread takes from its queue,
// before dispatch; a hook that returns non-zero discards the message.
#pragma once

#include "platform/core/win_types.h"

constexpr int WH_MOUSE = 7;
constexpr int HC_ACTION = 0;

struct MOUSEHOOKSTRUCT {
  POINT pt;
  HWND hwnd = nullptr;
  UINT wHitTestCode = 0;
  DWORD_PTR dwExtraInfo = 0;
};

// code, wParam = message number, lParam = MOUSEHOOKSTRUCT*.
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

// A thread id of 0 hooks every thread. Returns null for a hook type other than WH_MOUSE.
HHOOK SetWindowsHookExA(int type, HOOKPROC procedure, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
// Passes the call to the next hook of the chain; 0 when there is none.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
