/*
 * Reads the developer switch from the settings and builds the popup of developer commands, whose
 * deploy items carry the side in their id.
 */
#include "shell/main/developer_mode.h"

#include "framework/base/ini_key.h"
#include "platform/core/messages.h"
#include "platform/ui/menu.h"
#include "platform/ui/window_manager.h"

bool isDeveloperMode() { return qkCIniKey{"Environment", "WINTER_GATE"}.readSwitch(); }

// The high bit means the key is down at this moment; the other bits are masked off.
bool isShiftDown() { return (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0; }

HMENU buildDeveloperMenu() {
  static const char* const kSides[8] = {"青国部隊", "赤国部隊", "緑国部隊", "黄国部隊", "紫国部隊", "水国部隊", "橙国部隊", "桃国部隊"};
  HMENU deploy = CreatePopupMenu();
  for (int side = 0; side < 8; ++side) AppendMenuA(deploy, MF_STRING, ID_DEV_DEPLOY_FIRST + side, kSides[side]);
  HMENU menu = CreatePopupMenu();
  // The submenu now belongs to the popup, so destroying the popup frees both.
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(deploy), "部隊配置");
  AppendMenuA(menu, MF_STRING, ID_DEV_FUEL, "部隊燃料０");
  AppendMenuA(menu, MF_STRING, ID_DEV_STRENGTH, "部隊機数１");
  AppendMenuA(menu, MF_STRING, ID_DEV_DAMAGE_BUILDING, "建物破壊");
  return menu;
}
