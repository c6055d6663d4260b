// The map window's private messages: those the main window posts are declared with the main
// window's messages; the game thread's display hand-offs and the window's own follow here.
#pragma once

#include <cstdint>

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

// A hex packed into one message value: column in the low word, row in the high word.
constexpr WPARAM packHexParam(int col, int row) {
  return static_cast<WPARAM>((col & 0xFFFF) | static_cast<WPARAM>(row & 0xFFFF) << 16);
}

// A display hand-off's message carries its request's number in the high half of lParam, beside the
// message's own 32-bit value in the low half: the window's answer names the request it answers. A
// message without a number is nobody's wait and its answer ends none.
static_assert(sizeof(LPARAM) >= 8);
constexpr LPARAM withDisplayTicket(LPARAM value, std::uint32_t ticket) {
  return static_cast<LPARAM>((static_cast<std::uint64_t>(value) & 0xFFFFFFFFu) | static_cast<std::uint64_t>(ticket) << 32);
}
constexpr std::uint32_t displayTicketOf(LPARAM l) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(l) >> 32); }

// To the quick-troop window.
enum : UINT {
  WM_QUICKTROOP_SHOW_HEX = WM_USER + 105,
  WM_QUICKTROOP_REFRESH,
  WM_QUICKTROOP_HIDE,
  WM_QUICKTROOP_SHOW,
};

constexpr UINT kMapPopupFirst = 40200;
constexpr UINT kMapPopupLast = 40298;
