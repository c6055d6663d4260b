// The notices the game program shows, registered with the main window at start-up.
#pragma once

#include "shell/main/game_notices.h"
#include "shell/main/game_sound.h"
#include "shell/main/main_window.h"
#include "shell/notices/defeat_notice.h"
#include "shell/notices/notice_dialog.h"
#include "world/model/building.h"
#include "world/model/game.h"

// Each notice is shown modally on the calling thread (the game thread for the game's events)
// with the main window as its owner, and the call returns when it has closed.
class KRVCShellNotices : public KRVCGameNotices {
 public:
  void showIncomeReport(KRVCMainWindow& main, int income) override {
    KRVCIncomeDialog dialog(&main, main.world(), main.world().getLocalCountry(), income);
    dialog.create();
  }
  void showOccupationNotice(KRVCMainWindow& main, const KRVCBuilding& before, const KRVCBuilding& after) override {
    KRVCOccupationNotice notice(&main, main.world(), after, before, after.m_owner - 1);
    notice.create();
  }
  void showDestructionNotice(KRVCMainWindow& main, const KRVCBuilding& before, const KRVCBuilding& after) override {
    KRVCDestructionNotice notice(&main, main.world(), after, before, 0);
    notice.create();
  }
  void showRepairNotice(KRVCMainWindow& main, const KRVCBuilding& before, const KRVCBuilding& after) override {
    KRVCRepairNotice notice(&main, main.world(), after, before);
    notice.create();
  }
  void showPillboxDestructionNotice(KRVCMainWindow& main, const KRVCPillbox& before, const KRVCPillbox& after) override {
    KRVCPillboxDestructionNotice notice(&main, main.world(), after, before);
    notice.create();
  }
  void showDefeatNotice(KRVCMainWindow& main, int side, int reason) override {
    KRVCSoundAccess music;
    if (KRVCGameSound* sound = main.soundEngines()) music = sound->access();
    KRVCDefeatNotice notice(&main, main.world(), side, reason, music);
    notice.create();
  }

  // The troop pass's side.
  void refreshPanelTroop() override {
    if (KRVCMainWindow* main = KRVCMainWindow::get()) main->refreshPanelTroop();
  }
  bool isPanelTroop(int list, int index) const override {
    KRVCMainWindow* main = KRVCMainWindow::get();
    if (main == nullptr) return false;
    int shownList = -1, shownIndex = -1;
    main->getPanelTroop(shownList, shownIndex);
    return shownList == list && shownIndex == index;
  }
  // The map redraws the hit hex while the game thread waits; a stop meanwhile ends the procedure
  // that waited, and the missile stays as it was.
  void showMissileImpact(int col, int row) override {
    KRVCMainWindow* main = KRVCMainWindow::get();
    if (main == nullptr) return;
    main->world().requestHexRedraw(col, row);
    main->bringToFrontAndEndIfStopped();
  }
  void showEventNotice(int kind, int list, int index) override {
    KRVCMainWindow* main = KRVCMainWindow::get();
    if (main == nullptr || !main->isMainWindowShown()) return;
    KRVCEventNotice notice(main, main->world(), kind, list, index);
    notice.create();
  }
};


// Registers the notices (the report's library registers its richer set instead).
void registerShellNotices();
