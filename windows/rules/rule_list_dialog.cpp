/*
 * Lists the user rule sets as owner-drawn rows and opens the edit dialog on one of them. A row
 * holds only its slot number and reads the set from the window context whenever it is drawn, so a
 * changed set needs just a repaint to show. An edit works on a copy; if it is confirmed, the copy
 * gets the current date and time, replaces the shared set, and is saved after the row has been
 * redrawn.
 */
#include "windows/rules/rule_list_dialog.h"

#include <ctime>

#include "framework/control/skin/skin_button.h"
#include "platform/core/paint.h"
#include "platform/controls/controls.h"
#include "platform/ui/window_manager.h"
#include "windows/common/picture_window.h"
#include "windows/common/text_cells.h"
#include "windows/rules/rule_edit_dialog.h"

namespace {

// User slots follow the built-in sets, so slot 0 is entry KRVC_BUILTIN_RULE_SETS. The result
// refers to the shared set itself, and assigning to it changes that set.
KRVCRuleSet& userSet(int slot) { return getWindowContext().ruleSets()[slot + KRVC_BUILTIN_RULE_SETS]; }

}  // namespace

// Both pictures are borrowed from the dialog and must stay alive while the row can be drawn.
KRVCRuleSlotButton::KRVCRuleSlotButton(qkCWindow* parent, int slot, qkCBitmap* background, qkCBitmap* buttons, int x, int y, bool selected)
    : qkCControl(WC_BUTTONA, parent, static_cast<UINT>(KRVCRuleListDialog::kSlot0 + slot), BS_OWNERDRAW | BS_NOTIFY),
      m_slot(slot), m_pBackground(background), m_pButtons(buttons), m_x(x), m_y(y), m_selected(selected ? 1 : 0) {
  createInRect(x, y, 232, 20);
}

void KRVCRuleSlotButton::drawItem(DRAWITEMSTRUCT* item) {
  HDC dc = item->hDC;
  // Either picture may be null, in which case the row gets its text without a new background.
  if (m_selected) {
    if (m_pButtons) copyPiece(dc, *m_pButtons, 0, 320, 232, 20, 0, 0);
  } else if (m_pBackground) {
    copyPiece(dc, *m_pBackground, m_x, m_y, 232, 20, 0, 0);
  }
  HGDIOBJ oldFont = SelectObject(dc, getWindowContext().font12());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, KRVC_WHITE);
  const KRVCRuleSet& set = userSet(m_slot);
  // An empty name marks an unused slot, whatever its date and time hold.
  if (!set.name.empty()) {
    drawCellText(dc, set.name.c_str(), 8, 4, 80, 16);
    drawCellText(dc, set.date.c_str(), 96, 4, 156, 16);
    drawCellText(dc, set.time.c_str(), 172, 4, 220, 16);
  } else {
    drawCellCentred(dc, "--------", 8, 4, 80, 16);
  }
  SelectObject(dc, oldFont);
}

KRVCRuleListDialog::KRVCRuleListDialog(qkCWindow* parent, UINT ruleEditTemplate)
    : qkCModalDialog(101, parent, nullptr), m_pParent(parent), m_ruleEditTemplate(ruleEditTemplate) {
  if (getWindowContext().isGameForm()) m_counted.emplace();
  m_pBackground = loadWindowPicture("slot_rule.bmp");
  m_pButtons = loadWindowPicture("edit_btn.bmp");
}

KRVCRuleListDialog::~KRVCRuleListDialog() = default;

int KRVCRuleListDialog::onInitDialog() {
  placeClientCentred(m_hWnd, 248, 480, m_pParent ? m_pParent->getHandle() : nullptr);
  // Rows are 20 pixels high and stacked without gaps, so row 3 starts at y = 96.
  for (int i = 0; i < KRVC_USER_RULE_SLOTS; ++i)
    new KRVCRuleSlotButton(this, i, m_pBackground.get(), m_pButtons.get(), 8, 36 + 20 * i, i == m_selected);
  new qkCSkinEditBtn72x24(this, 0, kEdit, 80, 448);
  new qkCSkinEditBtn72x24(this, 2, kClose, 168, 448);
  settleDialogPlacement(*this, "RuleList");
  return 1;
}

// Moves the selection and redraws only the rows whose flag changes, at most the old and the new
// one.
void KRVCRuleListDialog::selectSlot(int slot) {
  for (int i = 0; i < KRVC_USER_RULE_SLOTS; ++i) {
    auto* button = dynamic_cast<KRVCRuleSlotButton*>(fromHandle(GetDlgItem(m_hWnd, kSlot0 + i)));
    if (!button) continue;
    int selected = i == slot ? 1 : 0;
    if (button->m_selected != selected) {
      button->m_selected = selected;
      InvalidateRect(button->getHandle(), nullptr, FALSE);
      UpdateWindow(button->getHandle());
    }
  }
  m_selected = slot;
}

void KRVCRuleListDialog::editSlot(int slot) {
  // The dialog gets a copy, so a cancelled edit leaves the shared set untouched.
  KRVCRuleSet copy = userSet(slot);
  KRVCRuleEditDialog edit(this, copy, m_ruleEditTemplate);
  edit.create();
  if (edit.getResult() != 1) return;
  copy.name = edit.m_name;
  copy.values = edit.m_rules;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // tm_year counts from 1900 and tm_mon from 0, so 100 and 0 are written as 2000 and 01.
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  copy.date = text;
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  copy.time = text;
  // Must come before the repaint below, because the row reads its text from the shared set.
  userSet(slot) = copy;
  // The list first paints what the closed edit dialog uncovered, which draws its background over
  // the slot buttons; the edited slot is drawn after that, or it would stay covered.
  UpdateWindow(m_hWnd);
  HWND button = GetDlgItem(m_hWnd, kSlot0 + slot);
  InvalidateRect(button, nullptr, FALSE);
  UpdateWindow(button);
  // Saving takes the index over all sets, not the user slot, hence the same offset as in userSet.
  getWindowContext().saveRuleSet(slot + KRVC_BUILTIN_RULE_SETS);
}

int KRVCRuleListDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id >= kSlot0 && id < kSlot0 + KRVC_USER_RULE_SLOTS) {
    int slot = static_cast<int>(id - kSlot0);
    selectSlot(slot);
    // The row is already selected at this point, so the highlight and the edited set agree.
    if (code == BN_DOUBLECLICKED) editSlot(slot);
    return 1;
  }
  switch (id) {
    case kEdit: editSlot(m_selected); return 1;
    case kClose:
      setResult(1);
      destroy();
      return 1;
    // Answered without effect, so Enter and Esc do not close the list.
    case IDOK:
    case IDCANCEL: return 1;
  }
  return 0;
}

int KRVCRuleListDialog::onMessage(qkCMessage& msg) {
  HBITMAP background = m_pBackground ? m_pBackground->getHandle() : nullptr;
  if (handlePictureDialogMessage(*this, msg, background)) return 1;
  switch (msg.message) {
    // Answered here, so the base class does not see it.
    case WM_ACTIVATEAPP: return 1;
    case WM_DESTROY: savePlacement("RuleList"); return 0;
  }
  return qkCModalDialog::onMessage(msg);
}
