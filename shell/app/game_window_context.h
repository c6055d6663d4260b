// The shared windows' context in the game: its open dialogs are counted in the world's one counter,
// and the windows' requests go to the main window.
#pragma once

#include "windows/common/window_context.h"

class KRVCGame;

class KRVCGameWindowContext : public KRVCWindowContext {
 public:
  KRVCGameWindowContext(KRVCGameTables& tables, KRVCGame& world);
  void openWeaponInfo(int weapon) override;
  void closeWeaponInfo(int slot) override;
  void updateWeaponInfoSlot(int slot, int weapon) override;
  void closeRuleInfo() override;
  void closeWeaponList() override;
  void closeLandWindow(int kind) override;
  void askMain(KRVCMainRequest request) override;
  bool isGameChildOpen(int kind) const override;
  bool hasGameChild(int kind) const override;
  void playSoundEffect(int number) override;
  void refreshTroopList() override;
  bool hasTroopListOption() const override;
  bool isTroopListOptionVisible() const override;
  void dockTroopListOption() override;
  bool hasHistoryOption() const override;
  bool isHistoryOptionVisible() const override;
  void dockHistoryOption() override;
  void showTroopEverywhere(int list, int troop) override;
  void refreshPanelTroop() override;
  bool isDeveloperMode() const override;

 private:
  KRVCGame& m_world;
};

// Registers the factories of the floating windows this build has with the main window.
void registerGameWindows();
