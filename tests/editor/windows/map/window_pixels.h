// Reads what a window shows; sets up the windowing the tests need.
#pragma once

#include <cstdint>

#include "platform/core/win_types.h"

// 0x00RRGGBB of a client pixel of the window as shown.
std::uint32_t windowClientPixel(HWND window, int x, int y);

// Window DCs and the system controls (once).
void setUpWindowing();

struct ScrollState {
  int min = 0, max = 0, page = 0, pos = 0;
};
ScrollState scrollState(HWND window, bool vertical);
constexpr WPARAM kScrollLineDown = 1, kScrollPageDown = 3, kScrollThumbTrack = 5;
