/*
 * Lets the user pick a weapon and puts a troop with it on the hex given at construction.
 * onInitDialog() collects the weapon indexes in m_weapons and fills the list with positions in
 * that vector; deploy() turns the selected position back into a weapon index and asks the game to
 * place it. The dialog ends with result 1 only after a successful placement, while a refusal
 * leaves it open for another choice. The game's count of open dialogs follows the lifetime of the
 * object.
 */
#include "windows/deploy/deploy_dialog.h"

#include "framework/control/skin/skin_button.h"
#include "platform/controls/controls.h"
#include "platform/core/message_box.h"
#include "platform/ui/window_manager.h"
#include "windows/common/picture_window.h"
#include "windows/common/window_context.h"
#include "windows/production/production_dialog.h"
#include "world/model/game.h"
#include "world/model/locked_buildings.h"

namespace {

// For a child window the menu argument of CreateWindowExA carries the control id. A null font
// leaves the control with its default one.
HWND makeControl(HWND parent, const char* cls, const char* text, DWORD style, UINT id, int x, int y, int w, int h, HFONT font) {
  HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  if (c && font) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return c;
}

}  // namespace

KRVCDeployDialog::KRVCDeployDialog(qkCWindow* parent, KRVCGame& game, int col, int row, int side)
    : qkCModalDialog(kTemplate, parent, nullptr), m_pParent(parent), m_game(game), m_nCol(col), m_nRow(row), m_nSide(side) {
  // Balanced by the -1 in the destructor, so the count holds for as long as the object exists.
  m_game.addOpenDialog(1);
  // WM_SETFONT does not hand the font over to a control, so the font is a member and outlives
  // onInitDialog().
  m_font.create(14, FW_NORMAL, "ＭＳ ゴシック");
}

KRVCDeployDialog::~KRVCDeployDialog() { m_game.addOpenDialog(-1); }

int KRVCDeployDialog::onInitDialog() {
  SetWindowTextA(m_hWnd, "生 産");
  placeClientCentred(m_hWnd, 556, 300, m_pParent ? m_pParent->getHandle() : nullptr);
  HFONT font = static_cast<HFONT>(m_font.getHandle());
  const KRVCGameTables* data = m_game.getGameTables();
  const KRVCProductType& type = m_game.getCountryProductType(m_nSide);
  // Without game tables no weapon is listed, and deploy() can then only warn.
  for (int w = 0; data && w < static_cast<int>(data->weapons.size()); ++w)
    if (type.hasWeapon(w)) m_weapons.push_back(w);
  m_pWeaponList = new KRVCProductionWeaponListBox(this, m_game, m_nSide, m_weapons);
  // Set before the window is created, so that creation can use the style.
  m_pWeaponList->m_dwExStyle |= WS_EX_CLIENTEDGE;
  m_pWeaponList->createInRect(8, 8, 420, 242);
  SendMessageA(m_pWeaponList->getHandle(), LB_SETITEMHEIGHT, 0, 17);
  // Nothing is bought here: every weapon is drawn grey.
  m_pWeaponList->m_layerMask = 0;
  // The item value is the position k in m_weapons, not a string pointer; deploy() reads it back
  // with LB_GETITEMDATA.
  for (std::size_t k = 0; k < m_weapons.size(); ++k) SendMessageA(m_pWeaponList->getHandle(), LB_ADDSTRING, 0, static_cast<LPARAM>(k));
  const int land = m_game.getCell(m_nCol, m_nRow).m_land;
  int owner = 0;
  // The building counts owners from 1, the picture from 0: owner 3 becomes 2, and an unowned
  // building (0) becomes 8. A hex without a building keeps 0.
  if (const auto b = copyBuildingAt(m_game, m_nCol, m_nRow)) owner = b->m_owner ? b->m_owner - 1 : 8;
  makeTerrainPicture(this, kTerrain, 432, 8, m_game, m_nCol, m_nRow, owner);
  if (data && land >= 0 && land < static_cast<int>(data->lands.size()))
    makeControl(m_hWnd, WC_STATICA, data->lands[land].name, 0, kTerrainName, 464, 17, 84, 14, font);
  makeControl(m_hWnd, WC_BUTTONA, "OK", BS_PUSHBUTTON, kOk, 340, 268, 96, 24, font);
  makeControl(m_hWnd, WC_BUTTONA, "ｷｬﾝｾﾙ", BS_PUSHBUTTON, kCancel, 452, 268, 96, 24, font);
  settleDialogPlacement(*this);
  return 1;
}

void KRVCDeployDialog::warn(const char* text) { getWindowContext().showMessageBox(m_hWnd, text, "警告", MB_OK); }

void KRVCDeployDialog::deploy() {
  // Without a selection the list box answers LB_ERR, which is -1. It passes through k as -1 and
  // ends in the warning.
  const LRESULT sel = m_pWeaponList ? SendMessageA(m_pWeaponList->getHandle(), LB_GETCURSEL, 0, 0) : -1;
  const LRESULT k = sel >= 0 ? SendMessageA(m_pWeaponList->getHandle(), LB_GETITEMDATA, sel, 0) : -1;
  if (k < 0 || k >= static_cast<LRESULT>(m_weapons.size())) {
    warn("配置する兵器を選択してください。");
    return;
  }
  if (!m_game.deployTroop(m_nCol, m_nRow, m_nSide, m_weapons[k])) {
    warn("この地点に兵器を配置することができませんでした。");
    return;
  }
  m_nResult = 1;
  destroy();
}

int KRVCDeployDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  // A double click on a weapon does the same as OK.
  if (id == kOk || (id == kWeapons && code == LBN_DBLCLK)) {
    deploy();
    return 1;
  }
  if (id == kCancel) {
    m_nResult = 0;
    destroy();
    return 1;
  }
  return 0;
}

int KRVCDeployDialog::onMessage(qkCMessage& msg) {
  switch (msg.message) {
    case WM_CLOSE:
    // A right click closes the dialog like Cancel, with result 0.
    case WM_RBUTTONDOWN:
      m_nResult = 0;
      destroy();
      return 1;
    case WM_ACTIVATEAPP:
      return msg.wParam == 1 ? 1 : 0;
    default: return 0;
  }
}
