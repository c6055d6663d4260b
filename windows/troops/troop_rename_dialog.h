// The troop list's rename dialog ("部隊名の変更"): an edit box with the troop's name, OK and Cancel.
// Offered only while the game clock stands, so that the game thread never reads a half-written
// name. A name of nothing but blanks is refused.
#pragma once

#include "framework/dialog/dialog.h"
#include "windows/common/window_context.h"

class KRVCGame;

class KRVCTroopRenameDialog : public qkCModalDialog {
 public:
  enum Control { kOk = 1000, kCancel = 1001, kName = 1002, kLabel = 1003 };

  // Run it with create(); the result is 1 when the name was changed, else 0.
  KRVCTroopRenameDialog(qkCWindow* troopList, KRVCGame& world, int list, int troop);

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  int updateData(int direction) override;

 private:
  void end(int result);

  KRVCOpenDialogGuard m_openDialog;
  qkCWindow* m_pTroopList;
  KRVCGame& m_world;
  int m_list;
  int m_troop;
};
