/*
 * Shows the user production types as rows of a dialog and lets the mode decide what the action
 * does to the selected row: edit, import or export. Each row is an owner-drawn button that reads
 * its text from a summary held by the dialog, so a changed type shows only after updateSlot has
 * recomputed the summary and repaintSlot has drawn the row. The constructor fills the summaries
 * before onInitDialog hands their addresses to the buttons. Import and delete save the library
 * from here, while a finished edit only refreshes the row.
 */
#include "windows/products/product_list_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/control/skin/skin_button.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/ui/window_manager.h"
#include "windows/common/picture_window.h"
#include "windows/common/text_cells.h"
#include "windows/products/product_edit_dialog.h"
#include "windows/products/user_product_files.h"

namespace {

// The counts array of a summary has one entry more than this, its first one counting all weapons,
// so the two sizes must change together.
constexpr int kDomains = 5;

const KRVCProductType& userType(int slot) { return getWindowContext().products().getProductType(KRVC_USER_PRODUCT_ID_BASE + slot); }

HBITMAP handleOf(const std::unique_ptr<qkCBitmap>& bitmap) { return bitmap ? bitmap->getHandle() : nullptr; }

}  // namespace

// Walks the weapon table and adds up the weapons whose bit is set in the type. Two set weapons
// with prices 30 and 50 in domains 0 and 2 give the counts 2, 1, 0, 1, 0, 0 and a total of 800.
KRVCProductSlotSummary summarizeProductType(const KRVCProductType& type, std::span<const KRVCWeapon> weapons) {
  KRVCProductSlotSummary summary;
  std::memcpy(summary.name, type.name, sizeof summary.name);
  summary.name[sizeof summary.name - 1] = '\0';  // the stored name need not be terminated
  // The smaller bound keeps w inside the table and below KRVC_MAX_WEAPONS.
  std::size_t count = std::min<std::size_t>(weapons.size(), KRVC_MAX_WEAPONS);
  for (std::size_t w = 0; w < count; ++w) {
    if (!type.hasWeapon(static_cast<int>(w))) continue;
    ++summary.counts[0];
    // A weapon of domain 5 or above still counts in the first column and in the price, but has no
    // column of its own; the test keeps the index at 5 or less.
    if (weapons[w].domain < kDomains) ++summary.counts[1 + weapons[w].domain];
    summary.total += weapons[w].price * 10;
  }
  return summary;
}

// The button keeps the summary pointer and the bitmap handles without copying what they refer to,
// so the dialog must keep all of them alive while the button can be drawn.
KRVCProductSlotButton::KRVCProductSlotButton(qkCWindow* parent, UINT id, const KRVCProductSlotSummary* summary, HBITMAP background,
                                             HBITMAP skin, int x, int y, bool selected)
    : qkCControl(WC_BUTTONA, parent, id, BS_OWNERDRAW | BS_NOTIFY), m_pSummary(summary), m_background(background), m_skin(skin),
      m_x(x), m_y(y), m_selected(selected ? 1 : 0) {
  createInRect(x, y, 464, 20);
}

void KRVCProductSlotButton::drawItem(DRAWITEMSTRUCT* item) {
  HDC dc = item->hDC;
  if (m_selected)
    copyPiece(dc, m_skin, 0, 280, 464, 20, 0, 0);
  else
    copyPiece(dc, m_background, m_x, m_y, 464, 20, 0, 0);
  HGDIOBJ oldFont = SelectObject(dc, getWindowContext().font12());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, KRVC_WHITE);
  bool named = m_pSummary->name[0] != '\0';
  drawCellText(dc, named ? m_pSummary->name : "--------------------------------", 8, 4, 92, 16);
  char text[24];
  for (int k = 0; k < 6; ++k) {
    // Column k starts 48 pixels after the one before it, so k = 2 is drawn from x 224 to 242.
    std::snprintf(text, sizeof text, "%3d", m_pSummary->counts[k]);
    drawCellText(dc, named ? text : "---", 128 + 48 * k, 4, 146 + 48 * k, 16);
  }
  std::snprintf(text, sizeof text, "%8d", m_pSummary->total);
  drawCellText(dc, named ? text : "--------", 408, 4, 456, 16);
  // The device context is only lent to this method and must get its old font back.
  SelectObject(dc, oldFont);
}

// A mode outside the range becomes the nearest valid one, so 5 acts as export.
KRVCProductListDialog::KRVCProductListDialog(qkCWindow* parent, int mode)
    : qkCModalDialog(101, parent, nullptr), m_pParent(parent), m_mode(std::clamp(mode, 0, 2)) {
  if (getWindowContext().isGameForm()) m_counted.emplace();
  m_pBackground = loadWindowPicture("slot_type.bmp");
  m_pSkin = loadWindowPicture("edit_btn.bmp");
  for (int i = 0; i < KRVC_USER_PRODUCT_SLOTS; ++i) updateSlot(i);
}

KRVCProductListDialog::~KRVCProductListDialog() = default;

// Recomputes the summary in place, which keeps the address held by the row's button valid. Nothing
// is redrawn here, and a slot out of range is ignored.
void KRVCProductListDialog::updateSlot(int slot) {
  if (slot < 0 || slot >= KRVC_USER_PRODUCT_SLOTS) return;
  m_summaries[slot] = summarizeProductType(userType(slot), getWindowContext().weapons());
}

bool KRVCProductListDialog::selectedHasName() const { return m_summaries[m_selected].name[0] != '\0'; }

// Only export needs a named slot. Import leaves the button enabled, since an empty slot is a valid
// target.
void KRVCProductListDialog::updateSelectButton() {
  if (m_mode == kExportMode) EnableWindow(GetDlgItem(m_hWnd, kAction), selectedHasName() ? TRUE : FALSE);
}

int KRVCProductListDialog::onInitDialog() {
  placeClientCentred(m_hWnd, 480, 480, m_pParent ? m_pParent->getHandle() : nullptr);
  settleDialogPlacement(*this, "ProductList");
  // The rows are found again by their ids, kSlot0 + i, so these must stay consecutive. Row 3 lies
  // at y = 36 + 60 = 96.
  for (int i = 0; i < KRVC_USER_PRODUCT_SLOTS; ++i)
    new KRVCProductSlotButton(this, static_cast<UINT>(kSlot0 + i), &m_summaries[i], handleOf(m_pBackground), handleOf(m_pSkin), 8,
                              36 + 20 * i, i == m_selected);
  if (m_mode == kEditMode) {
    new qkCSkinEditBtn72x24(this, 1, kDelete, 312, 448);
    EnableWindow(GetDlgItem(m_hWnd, kDelete), selectedHasName() ? TRUE : FALSE);
    new qkCSkinEditBtn72x24(this, 0, kAction, 224, 448);
  } else {
    new qkCSkinEditBtn72x24(this, m_mode == kImportMode ? 3 : 4, kAction, 312, 448);
    updateSelectButton();
  }
  new qkCSkinEditBtn72x24(this, 2, kClose, 400, 448);
  return 1;
}

void KRVCProductListDialog::repaintSlot(int slot) {
  // The list first paints what a window closed over it (the editor, a file dialog, a question)
  // uncovered, which draws its background over the rows; the row is drawn after that, or it would
  // stay covered.
  UpdateWindow(m_hWnd);
  HWND button = GetDlgItem(m_hWnd, kSlot0 + slot);
  InvalidateRect(button, nullptr, FALSE);
  UpdateWindow(button);
}

// Repaints only rows whose flag changes: going from row 2 to row 5 draws those two, and clicking
// the selected row draws none.
void KRVCProductListDialog::selectSlot(int slot) {
  for (int i = 0; i < KRVC_USER_PRODUCT_SLOTS; ++i) {
    auto* button = dynamic_cast<KRVCProductSlotButton*>(fromHandle(GetDlgItem(m_hWnd, kSlot0 + i)));
    std::uint8_t selected = i == slot ? 1 : 0;
    if (button && button->m_selected != selected) {
      button->m_selected = selected;
      repaintSlot(i);
    }
  }
  // Must be set before the buttons are updated, because selectedHasName reads it.
  m_selected = slot;
  if (m_mode == kEditMode) EnableWindow(GetDlgItem(m_hWnd, kDelete), selectedHasName() ? TRUE : FALSE);
  updateSelectButton();
}

void KRVCProductListDialog::runAction() {
  int slot = m_selected;
  int id = KRVC_USER_PRODUCT_ID_BASE + slot;
  switch (m_mode) {
    case kEditMode: {
      KRVCProductEditDialog edit(this, slot);
      edit.create();
      // Any result other than 1 leaves the summary and the row as they were.
      if (edit.getResult() != 1) return;
      updateSlot(slot);
      repaintSlot(slot);
      EnableWindow(GetDlgItem(m_hWnd, kDelete), selectedHasName() ? TRUE : FALSE);
      return;
    }
    case kImportMode:
      // The question comes before the file dialog, and an empty slot is filled without asking.
      if (selectedHasName() &&
          getWindowContext().showMessageBox(m_hWnd, "既存の生産タイプに上書きしますか？", "確認", MB_YESNO) != IDYES)
        return;
      if (importUserProductFile(m_hWnd, id) != 1) return;
      getWindowContext().saveUserProductTypes();
      updateSlot(slot);
      repaintSlot(slot);
      return;
    case kExportMode:
      // A double click on a row gets here even while the action button is disabled, so the name is
      // tested again.
      if (selectedHasName()) exportUserProductFile(m_hWnd, id);
      return;
  }
}

void KRVCProductListDialog::deleteSelected() {
  if (m_mode != kEditMode || !selectedHasName()) return;
  char text[128];
  // The name comes from the summary, which still holds it until updateSlot runs below.
  std::snprintf(text, sizeof text, "生産タイプ[ %s ]を削除しますか？", m_summaries[m_selected].name);
  if (getWindowContext().showMessageBox(m_hWnd, text, "確認", MB_YESNO) != IDYES) return;
  getWindowContext().products().clearProductType(KRVC_USER_PRODUCT_ID_BASE + m_selected);
  getWindowContext().saveUserProductTypes();
  updateSlot(m_selected);
  EnableWindow(GetDlgItem(m_hWnd, kDelete), FALSE);
  repaintSlot(m_selected);
}

// The first click of a double click has already selected the row when the action runs on it. IDOK
// and IDCANCEL are answered without effect, so Enter and Esc do not close the list.
int KRVCProductListDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id >= kSlot0 && id < kSlot0 + KRVC_USER_PRODUCT_SLOTS) {
    selectSlot(static_cast<int>(id - kSlot0));
    if (code == BN_DOUBLECLICKED) runAction();
    return 1;
  }
  switch (id) {
    case kAction: runAction(); return 1;
    case kDelete: deleteSelected(); return 1;
    case kClose:
      setResult(1);
      destroy();
      return 1;
    case IDOK:
    case IDCANCEL: return 1;
  }
  return 0;
}

int KRVCProductListDialog::onMessage(qkCMessage& msg) {
  HBITMAP background = handleOf(m_pBackground);
  if (handlePictureDialogMessage(*this, msg, background)) return 1;
  switch (msg.message) {
    // Saved under the same key that onInitDialog passes to settleDialogPlacement.
    case WM_DESTROY: savePlacement("ProductList"); return 0;
  }
  return qkCModalDialog::onMessage(msg);
}
