// The rule edit dialog: the name and options of one user rule set, for the rule list.
#pragma once

#include <optional>

#include "framework/dialog/dialog.h"
#include "windows/common/window_context.h"
#include "world/data/rule_set.h"

class KRVCRuleEditDialog : public qkCModalDialog {
 public:
  // templateId: the game's 123; the editor's form has its own template of the same caption.
  KRVCRuleEditDialog(qkCWindow* parent, const KRVCRuleSet& set, UINT templateId = 123);

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  int updateData(int direction) override;

  std::string m_name;
  std::string m_date;
  std::string m_time;
  KRVCRuleValues m_rules;

 private:
  void confirm();

  qkCWindow* m_pParent;
  std::optional<KRVCOpenDialogGuard> m_counted;
};
