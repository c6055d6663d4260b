// The game's resources: the main menu, the accelerators, the about box's template and the command
// identifiers of the main window.
#pragma once

#include "platform/core/win_types.h"

constexpr int KRVC_MAIN_MENU = 102;
constexpr int KRVC_ACCELERATORS = 131;
constexpr int KRVC_ABOUT_TEMPLATE = 126;
constexpr int KRVC_MAIN_ICON = 127;

enum KRVCCommand : UINT {
  ID_TROOP_LIST = 40001,
  ID_WEAPON_LIST = 40002,
  ID_LAND_INFO = 40003,
  ID_COUNTRY_INFO = 40004,
  ID_CONDITION_INFO = 40005,
  ID_NEW_GAME = 40007,
  ID_EXIT = 40008,
  ID_VIEW_ZOOM = 40009,
  ID_VIEW_HEX_FRAME = 40010,
  ID_VIEW_WIDE = 40011,
  ID_OPEN_GAME = 40012,
  ID_SAVE_GAME = 40013,
  ID_SAVE_GAME_AS = 40014,
  ID_ENVIRONMENT = 40015,
  ID_RULE_INFO = 40020,
  ID_TOOL = 40021,
  ID_SEARCH_LAYER_FIRST = 40026,
  ID_PRODUCT_EDIT = 40034,
  ID_PRODUCT_READ = 40035,
  ID_PRODUCT_WRITE = 40036,
  ID_RESUME = 40042,
  ID_CHANGE_PLAYER = 40043,
  ID_SURRENDER = 40044,
  ID_ABOUT = 40045,
  ID_RULE_LIST = 40048,
  ID_END_GAME = 40049,
  ID_TROOP_LAYER_FIRST = 40050,
  ID_LAND_MOVE = 40055,
  ID_PAUSE = 40056,
  ID_WEB_PAGE = 40057,
  ID_HELP = 40059,
  ID_LAND_TRANSPORT = 40060,
  ID_LAND_AVOID = 40063,
  ID_HISTORY = 40064,
  ID_WIDE_TOGGLE = 40065,
  ID_SPEED_1 = 40066,
  ID_SPEED_2 = 40067,
  ID_SPEED_3 = 40068,
  ID_NEXT_TROOP = 40069,
  ID_NEXT_BUILDING = 40070,
  ID_SPEED_4 = 40071,
  ID_SPEED_10 = 40077,
  ID_CHAT = 40078,
  ID_NETWORK_GAME = 40079,
  ID_LAND_LABELS = 40081,
  ID_WIN_LABELS = 40082,
  ID_LABEL_CYCLE = 40083,
  ID_PAUSE_KEY = 40084,
  ID_ALLIANCE_FIRST = 40085,
  ID_ALLIANCE_BREAK_FIRST = 40093,
  ID_SUPPLY_LINES = 40101,
  ID_GREY_PLACEHOLDER = 40200,
};

// The game speed index of a speed command (0 fastest .. 9 slowest), -1 for any other id.
int speedIndexOfCommand(UINT id);
UINT commandOfSpeedIndex(int index);

// Registers the menu, the accelerators and the about box's template with the layer (once).
void registerGameResources();
