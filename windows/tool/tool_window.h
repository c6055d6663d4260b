// The tool window: the small palette of picture buttons that floats over the main window during a
// game. Its buttons ask the main window to open and close the information windows, switch the
// view and step through the player's troops and buildings; the main window answers with WM_TOOL_*
// messages so that each button's latched state follows the real state. The last two buttons put
// all of the player's troops under manual or automatic control themselves.
#pragma once

#include <memory>

#include "framework/gdi/bitmap.h"
#include "framework/window/window.h"

class KRVCGame;

class KRVCToolWindow : public qkCWindow {
 public:
  static constexpr const char* kClassName = "KRVC_TOOLWINDOW_CNAME";
  enum ButtonId {
    kTroopList = 1000, kCountryInfo = 1001, kHistory = 1002, kRuleInfo = 1003, kWide = 1004, kZoom = 1005,
    kWeaponList = 1006, kLandInfo = 1007, kHexFrame = 1008, kLabels = 1009, kNextTroop = 1010, kNextBuilding = 1011,
    kAllAutomatic = 1012, kAllManual = 1013,
  };

  // Creates the window at once as a child of the main window.
  KRVCToolWindow(qkCWindow* mainWindow, KRVCGame& world);
  ~KRVCToolWindow() override;

  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  // All of the local side's troops to manual control, and back to automatic control (a troop
  // waiting or intercepting by the player's order is handed to the computer with an empty order).
  static void holdAllTroops(KRVCGame& world);
  static void releaseAllTroops(KRVCGame& world);
  // One troop back to automatic control, handed to the computer when it stands by the player's order.
  static void releaseTroop(KRVCGame& world, int side, int troop);
  static void holdTroop(KRVCGame& world, int side, int troop);

 private:
  void createWindow();
  void setLatched(int id, bool latched);
  void refreshZoomPair();
  void refreshSideButtons();
  void refreshAll();

  KRVCGame& m_world;
  std::unique_ptr<qkCBitmap> m_pBackground;
};
