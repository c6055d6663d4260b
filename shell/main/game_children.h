// The windows the main window owns, as the main window sees them: the floating windows made by
// factories that each window's own file registers, and the map window and information panel
// through the few operations the main window calls on them directly. A window whose factory is not
// registered cannot be opened, and its menu item is greyed.
#pragma once

#include "framework/window/window.h"
#include "windows/common/floating_windows.h"

class KRVCMainWindow;

// Makes the window object with the main window as owner and creates its window (shown where the
// window shows itself). A framework error may escape.
using KRVCGameChildFactory = qkCWindow* (*)(KRVCMainWindow& main);
// The companion option window of the troop list or the history window, made hidden.
using KRVCOptionWindowFactory = qkCWindow* (*)(KRVCMainWindow& main, qkCWindow* parent);
using KRVCWeaponInfoFactory = qkCWindow* (*)(KRVCMainWindow& main, int weapon, int slot);
// The modeless production window for a hex and a side; its object registers itself with the
// application's modeless-dialog list.
using KRVCProductionFactory = qkCWindow* (*)(KRVCMainWindow& main, int col, int row, int side);
using KRVCChatFactory = qkCWindow* (*)(KRVCMainWindow& main);

void registerGameChildFactory(KRVCGameChild kind, KRVCGameChildFactory factory);
bool hasGameChildFactory(KRVCGameChild kind);
void registerOptionWindowFactory(KRVCGameChild parentKind, KRVCOptionWindowFactory factory);
void registerWeaponInfoFactory(KRVCWeaponInfoFactory factory);
void registerProductionFactory(KRVCProductionFactory factory);
void registerChatFactory(KRVCChatFactory factory);
// The INI key in section Environment that remembers whether the window was open (null none) and
// its default.
const char* gameChildIniKey(KRVCGameChild kind, bool& defaultValue);

// The information panel as the main window drives it.
class KRVCGamePanel : public qkCWindow {
 public:
  using qkCWindow::qkCWindow;
  // Fits the panel to the main window's client area.
  virtual void resize() = 0;
  // The troop it shows (-1, -1 none).
  virtual void getShownTroop(int& list, int& troop) const = 0;
};

// The map window as the main window drives it.
class KRVCGameMap : public qkCWindow {
 public:
  using qkCWindow::qkCWindow;
  virtual void resize() = 0;
  virtual void moveDisplay() = 0;
  virtual void createSurfaces(int width, int height) = 0;
  virtual void checkDayNight() = 0;
  // Posts WM_MAP_REFRESH unless one is queued already: that one draws whatever changed before it
  // is handled, so a burst of changes costs one picture.
  virtual void postRefresh() = 0;
  // The visible part of the map in hexes, asked from any thread (a save on the clock's thread);
  // false when there is no window to ask.
  virtual bool readViewArea(int& col, int& row, int& width, int& height) const { return false; }
};

// Made as children of the main window by the game layout; without a registered factory the layout
// has no panel or no map window, and the game runs without them.
using KRVCPanelFactory = KRVCGamePanel* (*)(KRVCMainWindow& main);
using KRVCMapFactory = KRVCGameMap* (*)(KRVCMainWindow& main);
void registerPanelFactory(KRVCPanelFactory factory);
void registerMapFactory(KRVCMapFactory factory);
KRVCPanelFactory getPanelFactory();
KRVCMapFactory getMapFactory();

// The registered factories (null when none).
KRVCGameChildFactory getGameChildFactory(KRVCGameChild kind);
KRVCOptionWindowFactory getOptionWindowFactory(KRVCGameChild parentKind);
extern KRVCWeaponInfoFactory g_weaponInfoFactory;
extern KRVCProductionFactory g_productionFactory;
extern KRVCChatFactory g_chatFactory;

// The change-player dialog, run modally; true when it ended with OK.
using KRVCChangePlayerRunner = bool (*)(KRVCMainWindow& main);
void registerChangePlayerRunner(KRVCChangePlayerRunner runner);
extern KRVCChangePlayerRunner g_changePlayerRunner;
