// The arms change window: a weapon's four packs side by side with their full capacities and the
// armament table of the chosen pack. Modal; opened for a placed troop or for a weapon to produce.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "framework/dialog/dialog.h"
#include "framework/gdi/bitmap.h"
#include "windows/common/picture_window.h"
#include "windows/common/window_context.h"

class KRVCGame;

class KRVCArmChangeDialog : public qkCModalDialog {
 public:
  enum Control { kConfirm = 1001, kCancel = 1002, kPack0 = 1004 };

  // For a troop of a game: list code and troop index. initialPack -1: the troop's current pack.
  KRVCArmChangeDialog(qkCWindow* owner, const KRVCGame& game, int list, int troop, int initialPack);
  // For a bare weapon (the production dialog). initialPack -1: the weapon's default pack.
  // troopName: the editor's troop whose first pack is chosen, named in the title.
  KRVCArmChangeDialog(qkCWindow* owner, int weapon, int initialPack, std::string troopName = {});
  ~KRVCArmChangeDialog() override;

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  // Read by the caller after a result of 1.
  int m_chosenPack = 0;
  int m_initialPack;

 private:
  void draw();
  void drawPackPanel(HDC dc, int pack) const;
  void choosePack(int pack);
  void closeWithResult(int result);

  qkCWindow* m_pParent;
  const KRVCGame* m_pGame;
  KRVCCanvas m_canvas;
  std::unique_ptr<qkCBitmap> m_pButtonSheet;
  int m_list;
  int m_troop;  // the weapon index when m_list is -1
  std::string m_troopName;
  int m_weapon = 0;
  std::optional<KRVCOpenDialogGuard> m_counted;
};
