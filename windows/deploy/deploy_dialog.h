// The developer's deployment dialog: puts a new troop of any weapon of a side's production type on
// a hex, free and at once. Every weapon of the type is listed (drawn grey, as none is bought); the
// game refuses what the hex cannot take and the dialog says so.
#pragma once

#include <vector>

#include "framework/dialog/dialog.h"
#include "framework/gdi/font.h"

class KRVCGame;
class KRVCProductionWeaponListBox;

class KRVCDeployDialog : public qkCModalDialog {
 public:
  enum Control { kWeapons = 1000, kTerrain = 1001, kTerrainName = 1002, kOk = 1007, kCancel = 1008 };
  static constexpr int kTemplate = 109;

  KRVCDeployDialog(qkCWindow* parent, KRVCGame& game, int col, int row, int side);
  ~KRVCDeployDialog() override;

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  // The weapon indexes in list order.
  const std::vector<int>& getWeapons() const { return m_weapons; }

 private:
  void deploy();
  void warn(const char* text);

  qkCWindow* m_pParent;
  KRVCGame& m_game;
  int m_nCol, m_nRow, m_nSide;
  std::vector<int> m_weapons;
  qkCFont m_font;
  KRVCProductionWeaponListBox* m_pWeaponList = nullptr;
};
