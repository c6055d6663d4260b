/*
 * Lays out the rename controls by hand and turns an accepted name into an order for the game,
 * without writing to the troop itself. Confirming runs through updateData, which reads, trims and
 * checks the text and closes with 1 once the order is issued. The ways of cancelling go straight
 * to end with 0.
 */
#include "windows/troops/troop_rename_dialog.h"

#include <cstring>
#include <string>

#include "platform/controls/controls.h"
#include "platform/core/cp932.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/picture_window.h"
#include "windows/common/window_templates.h"
#include "world/model/game.h"

namespace {

constexpr int kClientWidth = 246;
constexpr int kClientHeight = 74;
// Used as a byte count when the name is cut. A full-width character takes two bytes in code page
// 932, so sixteen of them fill the limit.
constexpr int kNameLimit = 32;

HWND makeControl(HWND parent, const char* className, const char* text, UINT id, DWORD style, DWORD exStyle, int x, int y, int w,
                 int h) {
  HWND control = CreateWindowExA(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  if (control) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(getWindowContext().font14()), 0);
  return control;
}

}  // namespace

KRVCTroopRenameDialog::KRVCTroopRenameDialog(qkCWindow* troopList, KRVCGame& world, int list, int troop)
    : qkCModalDialog(KRVC_DLG_TROOP_RENAME, troopList, nullptr), m_pTroopList(troopList), m_world(world), m_list(list), m_troop(troop) {}

int KRVCTroopRenameDialog::onInitDialog() {
  placeClientCentred(m_hWnd, kClientWidth, kClientHeight, m_pTroopList ? m_pTroopList->getHandle() : nullptr);
  RECT r;
  GetWindowRect(m_hWnd, &r);
  moveInWorkArea(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE, 1);
  settleDialogPlacement(*this);
  const KRVCTroop& t = m_world.getTroop(m_list, m_troop);
  // The stored name may fill its array with no terminator, so the length is bounded by the array's
  // size.
  const std::string name(t.m_name, strnlen(t.m_name, sizeof t.m_name));
  makeControl(m_hWnd, WC_STATICA, "部隊名の変更", kLabel, SS_LEFT, 0, 4, 4, 84, 14);
  HWND edit = makeControl(m_hWnd, WC_EDITA, name.c_str(), kName, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 4, 20, 238, 22);
  SendMessageA(edit, EM_LIMITTEXT, kNameLimit, 0);
  makeControl(m_hWnd, WC_BUTTONA, "OK", kOk, BS_PUSHBUTTON | WS_TABSTOP, 0, 19, 46, 96, 24);
  makeControl(m_hWnd, WC_BUTTONA, "ｷｬﾝｾﾙ", kCancel, BS_PUSHBUTTON | WS_TABSTOP, 0, 127, 46, 96, 24);
  SetFocus(edit);
  return 0;
}

void KRVCTroopRenameDialog::end(int result) {
  setResult(result);
  destroy();
}

int KRVCTroopRenameDialog::onCommand(qkCMessage&, UINT id, UINT) {
  switch (id) {
    // The dialog manager reports Enter as IDOK and Escape as IDCANCEL. The buttons here have ids
    // of their own, so both pairs are handled.
    case IDOK:
    case kOk: updateData(1); return 1;
    case IDCANCEL:
    case kCancel: end(0); return 1;
    default: return 0;
  }
}

int KRVCTroopRenameDialog::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_CLOSE:
    case WM_RBUTTONDOWN: end(0); return 1;
    case WM_ACTIVATEAPP: return msg.wParam == 1 ? 1 : 0;
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); return 1;
    default: return 0;
  }
}

int KRVCTroopRenameDialog::updateData(int direction) {
  // Only direction 1, from the controls to the data, does anything; the edit box is filled once,
  // in onInitDialog.
  if (direction != 1) return 0;
  char text[64] = {};
  GetDlgItemTextA(m_hWnd, kName, text, sizeof text);
  // Trailing blanks go; leading ones are part of the name.
  const std::string name = cp932::trimTrailingSpaces(text);
  // A refused name leaves the dialog open, with no result set, so the user can type again.
  if (name.empty()) {
    getWindowContext().showMessageBox(m_hWnd, "部隊名が空白です。\n部隊名を入力してください。", "注意", MB_OK);
    return 0;
  }
  // The name reaches the troop as an order, on every machine at the same minute.
  m_world.issueTroopCommand(m_list, m_troop, makeRenameOrder(name.substr(0, cp932::safeCutLength(name, kNameLimit))));
  end(1);
  return 1;
}
