// The system's sizing message and its edges, which the platform layer does not name yet; the
// resizable tool windows snap their height to whole rows with it.
#pragma once

#include "platform/core/messages.h"

constexpr UINT WM_SIZING = 0x0214;  // 532
constexpr WPARAM WMSZ_LEFT = 1, WMSZ_RIGHT = 2, WMSZ_TOP = 3, WMSZ_TOPLEFT = 4, WMSZ_TOPRIGHT = 5, WMSZ_BOTTOM = 6,
                 WMSZ_BOTTOMLEFT = 7, WMSZ_BOTTOMRIGHT = 8;
