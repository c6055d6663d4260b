/*
 * Runs a modal box that shows a troop's weapon and lets its name be edited. The constructor keeps
 * only the troop's side and number, and onInitDialog sizes the window and fills the controls from
 * the document. OK passes through onCommand to updateData, which writes the name back and closes
 * the box with result 1. Cancel and WM_CLOSE end it with result 0 and leave the document alone.
 */
#include "editor/windows/map/troop_property_dialog.h"

#include <cstring>

#include "editor/document/document.h"
#include "platform/controls/controls.h"
#include "platform/core/cp932.h"
#include "platform/core/message_box.h"
#include "windows/common/moving_rect.h"

namespace {

// Both restorePlacement and savePlacement use this key, so a changed spelling would lose
// placements already stored.
constexpr const char* kPlacementName = "PropartyTroop";
constexpr int kClientWidth = 320;
constexpr int kClientHeight = 80;

}  // namespace

platform::ui::DialogTemplate troopPropertyDialogTemplate() {
  platform::ui::DialogTemplate t;
  t.caption = "部隊ﾌﾟﾛﾊﾟﾃｨ";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  // This size is provisional: onInitDialog resizes the window to a client area of 320 x 80 pixels.
  t.cx = 200;
  t.cy = 60;
  return t;
}

KRVMECTroopPropertyDialog::KRVMECTroopPropertyDialog(qkCWindow* parent, KRVMECDocument& doc, int side, int troop, int x,
                                                     int y)
    : qkCModalDialog(kTroopPropertyTemplate, parent, nullptr), m_doc(doc), m_nSide(side), m_nTroop(troop), m_x(x), m_y(y) {
  m_font.create(14, FW_NORMAL, "ＭＳ ゴシック");
}

int KRVMECTroopPropertyDialog::onInitDialog() {
  RECT window{}, client{};
  GetWindowRect(m_hWnd, &window);
  GetClientRect(m_hWnd, &client);
  // Outer size minus client size is the frame, so a window 206 wide with a client area of 200
  // becomes 6 + 320 = 326 wide.
  const int width = (window.right - window.left) - (client.right - client.left) + kClientWidth;
  const int height = (window.bottom - window.top) - (client.bottom - client.top) + kClientHeight;
  POINT at{m_x, m_y};
  if (m_pParent) ClientToScreen(m_pParent->getHandle(), &at);
  moveInWorkArea(at.x, at.y, width, height, TRUE, 1);

  const KRVCTroop& t = m_doc.troop(m_nSide, m_nTroop);
  const KRVCWeapon* w = m_doc.weapon(t.m_weapon);
  // strnlen stops at the field's end, so a name that fills it without a terminating zero is not
  // read past; an unknown weapon shows as empty text.
  const std::string weaponName = w ? std::string(w->name, strnlen(w->name, sizeof w->name)) : std::string();
  const std::string troopName(t.m_name, strnlen(t.m_name, sizeof t.m_name));
  struct Control {
    const char* className;
    const char* text;
    UINT id;
    DWORD style;
    DWORD exStyle;
    int x, y, w, h;
  };
  const Control controls[] = {
      {"STATIC", "兵器名称：", 1000, SS_LEFT, 0, 4, 4, 70, 14},
      {"STATIC", weaponName.c_str(), kWeaponName, SS_LEFT, 0, 78, 4, 224, 14},
      {"STATIC", "部隊名称：", 1002, SS_LEFT, 0, 4, 28, 70, 14},
      {"EDIT", troopName.c_str(), kNameEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, 74, 24, 238, 22},
      {"BUTTON", "ＯＫ", kOk, BS_PUSHBUTTON | WS_TABSTOP, 0, 180, 52, 64, 24},
      {"BUTTON", "ｷｬﾝｾﾙ", kCancel, BS_PUSHBUTTON | WS_TABSTOP, 0, 250, 52, 64, 24},
  };
  for (const Control& c : controls) {
    // For a child window the menu argument carries the control's id, by which onCommand and
    // updateData find it again.
    HWND control = CreateWindowExA(c.exStyle, c.className, c.text, WS_CHILD | WS_VISIBLE | c.style, c.x, c.y, c.w, c.h,
                                   m_hWnd, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(c.id)), nullptr, nullptr);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.getHandle()), 0);
  }
  // The limit binds what the user enters, not text set by the program, so updateData still cuts
  // the name to its field.
  SendDlgItemMessageA(m_hWnd, kNameEdit, EM_LIMITTEXT, 32, 0);
  restorePlacement(kPlacementName, false, true);
  return 1;
}

int KRVMECTroopPropertyDialog::onCommand(qkCMessage&, UINT id, UINT) {
  // Windows sends IDCANCEL for the Escape key, though no control here has that id.
  if (id == IDCANCEL || id == kCancel) {
    setResult(0);
    destroy();
    return 1;
  }
  if (id == kOk) {
    updateData(1);
    return 1;
  }
  return 0;
}

int KRVMECTroopPropertyDialog::onMessage(qkCMessage& msg) {
  if (msg.message == WM_CLOSE) {
    setResult(0);
    destroy();
    return 1;
  }
  // A dragged dialog stays within reach.
  if (msg.message == WM_MOVING) clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam));
  if (msg.message == WM_DESTROY) savePlacement(kPlacementName);
  return 0;
}

int KRVMECTroopPropertyDialog::updateData(int direction) {
  if (direction != 1) return 1;
  char text[64] = {};
  GetDlgItemTextA(m_hWnd, kNameEdit, text, sizeof text);
  const std::string name = cp932::trimTrailingSpaces(text);
  if (name.empty()) {
    MessageBoxA(m_hWnd, "部隊名を入力してください。", "注意", MB_OK);
    return 0;
  }
  KRVCTroop& t = m_doc.troop(m_nSide, m_nTroop);
  // The order matters: clearing after the push would drop the new step, and the push must come
  // before the old name is overwritten below.
  m_doc.clearHistory();
  m_doc.pushTroopUndo(t.m_col, t.m_row, m_nSide, m_nTroop);
  std::memset(t.m_name, 0, sizeof t.m_name);
  // The edit box holds at most 32 bytes; the field keeps its terminating zero.
  std::memcpy(t.m_name, name.data(), std::min(name.size(), sizeof t.m_name - 1));
  m_doc.saved = 0;
  setResult(1);
  destroy();
  return 1;
}
