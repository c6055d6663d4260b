// A plain top-level window that records what its controls send it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/window_surfaces.h"
#include "platform/core/paint.h"
#include "platform/gfx/gdi.h"
#include "platform/controls/controls.h"
#include "platform/ui/window_manager.h"

// One recorded message; code stays 0 for anything but WM_NOTIFY.
struct Note {
  UINT message;
  WPARAM wParam;
  UINT code;  // WM_NOTIFY code
};

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::backend::installWindowSurfaces();
    platform::controls::registerAll();
    WNDCLASSA wc{};
    wc.lpfnWndProc = &ControlsTest::proc;
    wc.lpszClassName = "ControlsTestHost";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassA(&wc);
    host = CreateWindowExA(0, "ControlsTestHost", "部品", WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN | WS_VISIBLE, 20, 20,
                           640, 480, nullptr, nullptr, nullptr, nullptr);
    // The list is static and outlives each fixture, so notes of an earlier test and of the host's
    // creation are dropped here.
    notes().clear();
    pump();
  }
  void TearDown() override {
    DestroyWindow(host);
    pump();
  }
  // For a child window the menu argument carries the control's id, which comes back in the low
  // word of WM_COMMAND's wParam.
  HWND make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id) {
    return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, host,
                           reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
  }
  // Handles messages until the queue is empty and then returns instead of waiting for more.
  static void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  // Static because the window procedure has no fixture object to write to.
  static std::vector<Note>& notes() {
    static std::vector<Note> all;
    return all;
  }
  static LRESULT proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND || message == WM_HSCROLL || message == WM_VSCROLL) notes().push_back({message, wParam, 0});
    // The code is copied now because the sender's NMHDR need not outlive the call.
    if (message == WM_NOTIFY) notes().push_back({message, wParam, reinterpret_cast<NMHDR*>(lParam)->code});
    return DefWindowProcA(window, message, wParam, lParam);
  }
  HWND host = nullptr;
};
