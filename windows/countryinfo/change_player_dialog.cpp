/*
 * Shows a popup in which each living side is handed to a person or to the computer. Names and
 * captions are painted once into the background bitmap, and a combo box per side is laid over it.
 * Choices stay in the boxes until the kOk button makes updateData write them to the world; leaving
 * by any other handled way writes nothing and gives result 0.
 */
#include "windows/countryinfo/change_player_dialog.h"

#include "framework/gdi/dc.h"
#include "platform/controls/controls.h"
#include "platform/core/paint.h"
#include "platform/gfx/gdi.h"
#include "platform/ui/window_manager.h"
#include "windows/common/picture_window.h"
#include <tuple>
#include "windows/common/text_cells.h"
#include "windows/common/window_templates.h"
#include "windows/countryinfo/side_table.h"
#include "world/model/game.h"

namespace {

constexpr const char* kPlacement = "ChangePlayer";

}  // namespace

KRVCChangePlayerDialog::KRVCChangePlayerDialog(qkCWindow* parent, KRVCGame& world)
    : qkCModalDialog(KRVC_DLG_EMPTY_POPUP, parent, nullptr), m_world(world), m_pParentWindow(parent), m_pBackground(loadWindowPicture("changeplayer.bmp")) {}

KRVCChangePlayerDialog::~KRVCChangePlayerDialog() = default;

int KRVCChangePlayerDialog::onInitDialog() {
  placeClientCentred(m_hWnd, 603, 169, m_pParentWindow ? m_pParentWindow->getHandle() : nullptr);
  settleDialogPlacement(*this, kPlacement);
  if (m_pBackground) {
    qkCMemoryDC dc;
    HGDIOBJ old = SelectObject(dc, m_pBackground->getHandle());
    HGDIOBJ oldFont = SelectObject(dc, getWindowContext().font14());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, PALETTERGB(0, 0, 0));
    const std::pair<const char*, int> captions[3] = {{"国      色", 6}, {"陣  営  名", 29}, {"参  戦  者", 50}};
    // The sides stand in two rows of four, 69 pixels apart, so each caption is drawn twice.
    for (auto [text, top] : captions)
      for (int offset : {0, 69}) drawCellText(dc, text, 4, top + offset, 104, top + offset + 14, DT_CENTER);
    SetTextColor(dc, KRVC_WHITE);
    for (int i = 0; i < KRVCGame::kCountries; ++i)
      if (m_world.takesPart(i)) {
        // Side 5 falls in the second row: 5 / 4 is 1, which puts its name at 27 + 69 = 96.
        const int x = sideTableColumnX(i), top = 27 + 69 * (i / 4);
        drawCellText(dc, m_world.getCountry(i).m_name, x, top, x + 122, top + 14, DT_CENTER);
      }
    // The bitmap has to leave this DC before painting can use it, as GDI lets a bitmap be selected
    // into one DC at a time.
    SelectObject(dc, oldFont);
    SelectObject(dc, old);
  }
  // Sides that cannot be changed get a box too, so control kFirstBox + i belongs to side i;
  // updateData relies on this.
  for (int i = 0; i < KRVCGame::kCountries; ++i) {
    HWND box = CreateWindowExA(WS_EX_CLIENTEDGE, WC_COMBOBOXA, "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
                               sideTableColumnX(i), 46 + 69 * (i / 4), 122, 64, m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kFirstBox + i)), nullptr, nullptr);
    SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(getWindowContext().font12()), 0);
    const KRVCCountry& side = m_world.getCountry(i);
    if (!m_world.takesPart(i) || !m_world.isCountryAlive(i)) {
      SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_world.takesPart(i) ? "滅亡" : "不参戦"));
      SendMessageA(box, CB_SETCURSEL, 0, 0);
      EnableWindow(box, FALSE);
    } else {
      SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("USER"));
      SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("COMP"));
      // Index 0 is USER and 1 is COMP, the order updateData reads back. Any control but Human
      // shows as COMP.
      SendMessageA(box, CB_SETCURSEL, side.m_control == KRVCCountry::Human ? 0 : 1, 0);
    }
  }
  for (auto [id, text, x] : {std::tuple<UINT, const char*, int>{kOk, "OK", 398}, {kCancel, "ｷｬﾝｾﾙ", 504}}) {
    HWND button = CreateWindowExA(0, WC_BUTTONA, text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, x, 140, 96, 24, m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(getWindowContext().font14()), 0);
  }
  return 1;
}

int KRVCChangePlayerDialog::updateData(int direction) {
  // Only direction 1 does work, since onInitDialog has already filled the boxes.
  if (direction != 1) return 1;
  for (int i = 0; i < KRVCGame::kCountries; ++i) {
    // The disabled box of a fallen side has its one entry at index 0, which would otherwise be
    // read as Human.
    if (!m_world.isCountryAlive(i)) continue;
    const LRESULT choice = SendDlgItemMessageA(m_hWnd, static_cast<int>(kFirstBox + i), CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative value when nothing is selected; the side then keeps its
    // control.
    if (choice < 0) continue;
    m_world.getCountry(i).m_control = choice == 0 ? KRVCCountry::Human : KRVCCountry::Computer;
  }
  return 1;
}

int KRVCChangePlayerDialog::onCommand(qkCMessage& msg, UINT id, UINT code) {
  if (id == kOk) {
    // The boxes are read first because destroy takes them away with the dialog.
    updateData(1);
    setResult(1);
    destroy();
    return 1;
  }
  if (id == kCancel || id == IDCANCEL) {
    setResult(0);
    destroy();
    return 1;
  }
  // IDOK is not kOk: it is reported as handled but neither stores the choices nor closes the
  // dialog.
  return id == IDOK ? 1 : 0;
}

int KRVCChangePlayerDialog::onMessage(qkCMessage& msg) {
  HBITMAP picture = m_pBackground ? m_pBackground->getHandle() : nullptr;
  if (answerPicturePaint(m_hWnd, msg, picture, true)) return 1;
  if (closeOnFaceRightClick(*this, msg)) return 1;
  switch (msg.message) {
    case WM_NCHITTEST:
      // The whole face counts as a caption, so the popup can be dragged anywhere outside its
      // controls. A dialog procedure hands such an answer back through DWLP_MSGRESULT, and mouse
      // clicks on the face then arrive as non-client messages.
      msg.result = HTCAPTION;
      SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, HTCAPTION);
      return 1;
    case WM_CLOSE:
    case WM_RBUTTONDOWN:
      setResult(0);
      destroy();
      return 1;
    // Saved here, while the window still has its position.
    case WM_DESTROY: savePlacement(kPlacement); return 0;
  }
  return qkCModalDialog::onMessage(msg);
}
