// What the map window asks of the editor's main window: the notices it relays to the other windows
// (each does nothing while its receiver is closed) and the dialogs that other windows own. The
// main window implements it; the defaults do nothing, so a missing receiver is harmless.
#pragma once

#include "platform/core/win_types.h"

class KRVMECMapWindowHost {
 public:
  virtual ~KRVMECMapWindowHost() = default;

  // Whether the main window is shown and not minimised: nothing is presented otherwise.
  virtual bool isMainWindowShown() { return true; }

  // Notices (posted by the main window to their receivers).
  virtual void postHqCell(int col, int row) {}
  virtual void redrawHqMap() {}
  virtual void refreshHqWindow() {}
  virtual void refreshLabelList() {}
  virtual void refreshToolCoords() {}
  virtual void postToolCoords(int col, int row) {}
  virtual void refreshTroopList() {}
  virtual void refreshToolButtons() {}
  virtual void refreshToolAndTroopListButtons() {}
  virtual void refreshToolTerrain() {}
  virtual void refreshLandPalette() {}

  // Modal dialogs of other windows, run with the map window as parent. Each answers whether it
  // ended with OK (the arm change: whether another pack was chosen, written to chosenPack).
  virtual bool runLabelDialog(HWND parent, int col, int row) { return false; }
  virtual bool runMissileDialog(HWND parent, int col, int row) { return false; }
  virtual void runTroopInfoDialog(HWND parent, int side, int troop) {}
  virtual bool runArmChangeDialog(HWND parent, int side, int troop, int currentPack, int& chosenPack) { return false; }
};
