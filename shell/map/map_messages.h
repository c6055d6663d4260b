// The map window's private messages: those the main window posts are declared with the main
// window's messages; the game thread's display hand-offs and the window's own follow here.
#pragma once

#include "platform/core/messages.h"
#include "shell/main/window_messages.h"

enum : UINT {
  WM_MAP_BOMB = 1135,
  WM_MAP_EXPLOSION = 1136,
  WM_MAP_DOUBLE_EXPLOSION = 1137,
  WM_MAP_MEGA_BOMB = 1138,
  WM_MAP_REDRAW_HEX = 1139,
  WM_MAP_CENTRE_HEX = 1141,
  WM_MAP_DAMAGE_NUMBERS = 1144,
  WM_MAP_FLASH_TROOP = 1149,
};
static_assert(WM_MAP_START == WM_USER + 105 && WM_MAP_BUILDING_COMMAND == WM_USER + 124);

// To the quick-troop window.
enum : UINT {
  WM_QUICKTROOP_SHOW_HEX = WM_USER + 105,
  WM_QUICKTROOP_REFRESH,
  WM_QUICKTROOP_HIDE,
  WM_QUICKTROOP_SHOW,
};

constexpr UINT kMapPopupFirst = 40200;
constexpr UINT kMapPopupLast = 40298;
