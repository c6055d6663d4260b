// Runs a step at each game minute's map redraw request: the game thread waits for the main window
// then, so the world stands still while the step reads it. What a minute changed is read in that
// minute, however late a loaded machine lets a test look.
#pragma once

#include <functional>
#include <utility>

#include "platform/core/window.h"
#include "shell/main/main_window.h"
#include "shell/main/window_messages.h"

struct MinuteWatcher {
  static MinuteWatcher& instance() {
    static MinuteWatcher watcher;
    return watcher;
  }
  static LRESULT proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MinuteWatcher& me = instance();
    if (message == WM_MAIN_REFRESH_MAP && me.step) me.step();
    return CallWindowProcA(me.original, window, message, wParam, lParam);
  }
  void attach(KRVCMainWindow& main, std::function<void()> minuteStep) {
    step = std::move(minuteStep);
    original = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(main.getHandle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&proc)));
  }
  std::function<void()> step;
  WNDPROC original = nullptr;
};
