// The rule info window: a read-only view of the running game's rules. Modeless; the main window
// opens it and destroys it when asked to close it.
#pragma once

#include "framework/dialog/dialog.h"
#include "world/data/rule_set.h"

class KRVCGame;

class KRVCRuleWindow : public qkCModelessDialog {
 public:
  KRVCRuleWindow(qkCWindow* parent, const KRVCGame& game);

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  // Copies the game's rules again and shows them; the main window calls it when they change.
  void refresh();

  KRVCRuleValues m_rules;

 private:
  const KRVCGame& m_game;
};
