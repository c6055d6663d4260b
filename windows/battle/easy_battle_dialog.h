// The still battle-result window shown instead of the battle scene: both troops, the slot each
// fired with, and their units crossed out one step every 200 ms; a critical hit's badge blinks.
// It closes itself 2.5 s after the last cross.
#pragma once

#include "engine/combat/combat_record.h"
#include "windows/battle/fight_panel_dialog.h"

class KRVCGame;

class KRVCEasyBattleDialog : public KRVCFightPanelDialog {
 public:
  enum Control { kClose = 1000 };
  enum Timer { kCloseTimer = 1, kLossTimer = 2, kBlinkTimer = 3 };

  KRVCEasyBattleDialog(qkCWindow* owner, const KRVCGame& game);
  ~KRVCEasyBattleDialog() override;

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  int getDropStep() const { return m_dropStep; }
  int getBlinkCount() const { return m_blinkCount; }
  // Units lost of an entry as the window crosses them out.
  int getLosses(int side) const;

 private:
  bool isVisible(int side) const;
  void drawAll();
  void lossStep();
  void blink();

  const KRVCGame& m_game;
  KRVCCombatRecord m_record;
  int m_dropStep = 0;
  int m_blinkCount = 0;
};
