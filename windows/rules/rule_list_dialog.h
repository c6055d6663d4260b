// The rule list: the twenty user rule sets as slots, each edited with the rule edit dialog and
// written to its rule file at once.
#pragma once

#include <memory>
#include <optional>

#include "framework/control/control.h"
#include "framework/dialog/dialog.h"
#include "framework/gdi/bitmap.h"
#include "windows/common/window_context.h"

constexpr int KRVC_USER_RULE_SLOTS = 20;

class KRVCRuleSlotButton : public qkCControl {
 public:
  KRVCRuleSlotButton(qkCWindow* parent, int slot, qkCBitmap* background, qkCBitmap* buttons, int x, int y, bool selected);
  void drawItem(DRAWITEMSTRUCT* item) override;

  int m_slot;
  qkCBitmap* m_pBackground;
  qkCBitmap* m_pButtons;
  int m_x, m_y;
  int m_selected;
};

class KRVCRuleListDialog : public qkCModalDialog {
 public:
  enum Control { kClose = 1000, kEdit = 1001, kSlot0 = 1002 };
  // ruleEditTemplate: the template of the rule edit dialog this list opens.
  explicit KRVCRuleListDialog(qkCWindow* parent, UINT ruleEditTemplate = 123);
  ~KRVCRuleListDialog() override;

  int onInitDialog() override;
  int onMessage(qkCMessage& msg) override;
  int onCommand(qkCMessage& msg, UINT id, UINT code) override;

  int selectedSlot() const { return m_selected; }
  void selectSlot(int slot);
  void editSlot(int slot);

 private:
  qkCWindow* m_pParent;
  std::unique_ptr<qkCBitmap> m_pBackground;
  std::unique_ptr<qkCBitmap> m_pButtons;
  int m_selected = 0;
  UINT m_ruleEditTemplate;
  std::optional<KRVCOpenDialogGuard> m_counted;
};
