// What the map window asks of the main window and of the game clock: the panel and list relays,
// sounds, the clock rules of order entry and the production windows. The main window implements
// it; tests record the calls.
#pragma once

class KRVCMapWindowHost {
 public:
  virtual ~KRVCMapWindowHost() = default;

  // Visible and not minimised: only then is the picture presented.
  virtual bool isMainWindowShown() const = 0;
  virtual bool isDeveloperMode() const { return false; }

  // Information panel and the other views.
  virtual void showPanelTroop(int list, int index) {}
  // The troop the panel shows (list -1 none).
  virtual void getPanelTroop(int& list, int& index) const {
    list = -1;
    index = 0;
  }
  virtual void showPanelHex(int col, int row) {}
  virtual void showPanelTerrainDefence(int on) {}
  virtual void redrawPanelViewFrame() {}
  virtual void redrawPanel() {}
  // After an order or a production: panel, troop list, side information and situation windows.
  virtual void refreshAllViews() {}
  virtual void playSound(int id) {}
  // The same sound, unless it is still playing.
  virtual void playSoundUnlessPlaying(int id) { playSound(id); }

  // The game clock.
  virtual bool isClockPaused() const { return false; }
  virtual void pauseClock() {}
  virtual bool isWaitingForLocalCountry() const { return true; }
  virtual void requestBuildingCommand(int col, int row) {}
  virtual void openProductionWindow(int col, int row, int side) {}
  // The weapon detail window of a weapon, as the main window opens it for any window that asks.
  virtual void openWeaponInfo(int weapon) {}
  virtual bool isProductionWindowOpen() const { return false; }
  // The game thread's barrier behind the map window's queue (WM_MAP_RELEASE_THREAD).
  virtual void releaseGameThread() {}
  // The clock works on a minute's steps: refreshes asked for by its fights may wait for the frame.
  virtual bool isClockPlayingMinute() const { return false; }
};
