// What the tool windows need of the editor's main window. The main window implements it and hands
// itself to every tool window it creates; the windows never hold the other windows' pointers.
#pragma once

#include "platform/core/win_types.h"

// The main window's child windows whose open state the tool window's toggle buttons show.
enum class KRVMECChild {
  Hq, LandPalette, TroopPalette, BuildCount, TroopList, WeaponList, LabelList, LandList, LandMoveList,
  AvoidList, TransportList, Map,
};

// The map window's view, in whole hexes.
struct KRVMECViewArea {
  int col = 0;
  int row = 0;
  int cols = 0;
  int rows = 0;
};

class KRVMECToolHost {
 public:
  virtual ~KRVMECToolHost() = default;
  // The main window: owner of the tool windows and receiver of the WM_ED_MAIN_* messages.
  virtual HWND getMainHandle() = 0;
  // The child's window, or null when it is closed.
  virtual HWND getChildHandle(KRVMECChild child) = 0;
  bool isChildOpen(KRVMECChild child) { return getChildHandle(child) != nullptr; }
  // False (and a zero area) without a map window.
  virtual bool getMapViewArea(KRVMECViewArea& out) = 0;

  // Notices that the main window relays to one child window (nothing when that window is closed).
  virtual void refreshToolTerrain() = 0;
  virtual void refreshToolTroop() = 0;
  virtual void postToolCoords(int col, int row) = 0;
  virtual void refreshTroopList() = 0;
  virtual void cancelMoveSelection() = 0;
  virtual void refreshHqWindow() = 0;
  virtual void blinkCell(int col, int row) = 0;
  virtual void blinkTroop(int side, int slot) = 0;
  virtual void placeTroopListOption() = 0;
  virtual bool isTroopListOptionVisible() = 0;
  // The editor's troop information dialog for a troop, modal over parent. The main window owns the
  // game windows' editor forms; a host without them shows nothing.
  virtual void runTroopInfoDialog(HWND parent, int side, int slot) {}
};
