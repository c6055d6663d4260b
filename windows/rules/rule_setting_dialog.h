// The rule settings dialog: one of the rule sets or a custom combination for a game being set up
// (or, for a developer, the running game), rearranging the hex layers when stacking changes.
#pragma once

#include <memory>
#include <optional>

#include "framework/dialog/dialog.h"
#include "windows/common/window_context.h"
#include "world/data/rule_set.h"

class KRVCGame;
class KRVCRuleTroops;

class KRVCRuleSettingDialog : public qkCModalDialog {
 public:
  KRVCRuleSettingDialog(qkCWindow* parent, KRVCGame& game, const KRVCRuleValues& rules, bool editable);
  // The troops are asked through troops, which must outlive the dialog.
  KRVCRuleSettingDialog(qkCWindow* parent, KRVCRuleTroops& troops, const KRVCRuleValues& rules, bool editable);
  ~KRVCRuleSettingDialog() override;

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;
  int updateData(int direction) override;

  // The chosen block after result 1; the caller copies it into the game.
  KRVCRuleValues m_rules;

 private:
  void chooseSet(int number);
  void showOptions();
  void closeWithResult(int result);

  std::uint8_t m_bEditable;
  std::uint8_t m_nOriginalStack;
  std::optional<KRVCOpenDialogGuard> m_counted;
  std::unique_ptr<KRVCRuleTroops> m_pOwnedTroops;
  KRVCRuleTroops& m_troops;
};
