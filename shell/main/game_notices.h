// The game's modal notices and reports as the main window and its hooks reach them: the income
// report, the building and defeat notices, the event popups of the troop pass and the end-of-game
// report. The notices' own library registers them at start-up; without them nothing is shown and
// every caller goes on at once.
#pragma once

#include "engine/executor/troop_executor.h"

class KRVCMainWindow;
struct KRVCBuilding;
struct KRVCPillbox;

class KRVCGameNotices : public KRVCExecutorDisplay {
 public:
  ~KRVCGameNotices() override = default;
  virtual void showIncomeReport(KRVCMainWindow& main, int income) {}
  virtual void showOccupationNotice(KRVCMainWindow& main, const KRVCBuilding& before, const KRVCBuilding& after) {}
  virtual void showDestructionNotice(KRVCMainWindow& main, const KRVCBuilding& before, const KRVCBuilding& after) {}
  virtual void showRepairNotice(KRVCMainWindow& main, const KRVCBuilding& before, const KRVCBuilding& after) {}
  virtual void showPillboxDestructionNotice(KRVCMainWindow& main, const KRVCPillbox& before, const KRVCPillbox& after) {}
  virtual void showDefeatNotice(KRVCMainWindow& main, int side, int reason) {}
  // Runs the end-of-game report modally; returns when the player has closed it.
  virtual void showEndReport(KRVCMainWindow& main) {}
};

// The program's one set of notices (kept for the program's life), or the silent default.
void registerGameNotices(KRVCGameNotices* notices);
KRVCGameNotices& gameNotices();
