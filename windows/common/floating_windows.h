// The game's floating windows as the shared windows know them: their kinds, the messages they take,
// and what they ask of the main window, which the program carrying them answers through the window
// context (windows/common/window_context.h).
#pragma once

#include "platform/core/win_types.h"

enum KRVCGameChild {
  KRVCChildLandInfo,
  KRVCChildLandMove,
  KRVCChildLandAvoid,
  KRVCChildLandTransport,
  KRVCChildWeaponList,
  KRVCChildTroopList,
  KRVCChildCountryInfo,
  KRVCChildConditionInfo,
  KRVCChildRuleInfo,
  KRVCChildHistory,
  KRVCChildTool,
  KRVCChildCount
};

// To the tool window.
enum : UINT {
  WM_TOOL_REFRESH = 1129,
  WM_TOOL_REFRESH_WEAPON_LIST = 1130,
  WM_TOOL_REFRESH_LAND_INFO = 1131,
  WM_TOOL_REFRESH_COUNTRY_INFO = 1132,
  WM_TOOL_REFRESH_TROOP_LIST = 1133,
  WM_TOOL_REFRESH_RULE_INFO = 1135,
  WM_TOOL_REFRESH_LABELS = 1136,
  WM_TOOL_REFRESH_HEX_FRAME = 1137,
  WM_TOOL_REFRESH_SIDE_BUTTONS = 1138,
  WM_TOOL_REFRESH_HISTORY = 1139,
};

// To the other floating windows.
enum : UINT {
  WM_CHILD_REFRESH = 1129,
  WM_CHILD_RELOAD = 1130,
  WM_TROOP_LIST_SELECT_SIDE = 1131,
};

// What a floating window asks of the main window: a step through the own troops or buildings, a
// view switch, or a window opened, closed or docked.
enum class KRVCMainRequest {
  NextTroop,
  NextBuilding,
  ToggleWideView,
  ToggleHexFrame,
  ToggleLabels,
  ToggleWeaponList,
  ToggleLandInfo,
  ToggleTroopList,
  ToggleCountryInfo,
  ToggleHistory,
  ToggleRuleInfo,
  ToggleTroopListOption,
  ToggleHistoryOption,
  CloseTool,
  CloseTroopList,
  CloseCountryInfo,
  CloseConditionInfo,
  CloseHistory,
  // The side's anthem changed: the music is picked again.
  PickMusic,
};
