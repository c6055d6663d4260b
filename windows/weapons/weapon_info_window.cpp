/*
 * Draws one weapon's details into an off-screen canvas and answers paint messages from it, so a
 * change on screen is always made in the canvas first. Stepping to another weapon redraws the
 * whole canvas, while a new pack or move mode restores and redraws just the rectangles that depend
 * on it. The neighbours come from the shared weapon list state, so Previous and Next follow the
 * list's order and filter. Closing goes through the window context by slot number.
 */
#include "windows/weapons/weapon_info_window.h"

#include "framework/app/application.h"
#include "framework/control/skin/skin_button.h"
#include "platform/core/paint.h"
#include "platform/ui/window_manager.h"
#include "windows/common/moving_rect.h"
#include "windows/common/window_context.h"
#include "windows/common/window_templates.h"
#include "windows/weapons/weapon_panel.h"
#include "windows/weapons/weapon_drawing.h"
#include "windows/common/picture_window.h"

namespace {

// Client rectangles that depend on the pack. The same values restore the canvas and invalidate the
// window, so each must cover all that its drawing routine paints, or old text stays behind the
// new.
constexpr RECT kMoveArea{18, 430, 436, 498};
constexpr RECT kSupplyArea{456, 314, 698, 448};
constexpr RECT kArmsArea{8, 530, 712, 626};

}  // namespace

KRVCWeaponInfoWindow::KRVCWeaponInfoWindow(qkCWindow* owner, int weapon, int slot)
    : qkCModelessDialog(KRVC_DLG_WEAPON_INFO, owner, nullptr), m_pOwner(owner), m_canvas("info_heiki.bmp"), m_slot(slot), m_weapon(weapon) {}

KRVCWeaponInfoWindow::~KRVCWeaponInfoWindow() = default;

void KRVCWeaponInfoWindow::askToClose() { getWindowContext().closeWeaponInfo(m_slot); }

// The pack is set before drawAll and updateNavigation read it, and the buttons must exist before
// updateNavigation looks them up by id. A canvas that failed to load is reported last, and the
// window then asks to be closed.
int KRVCWeaponInfoWindow::onInitDialog() {
  const KRVCWeapon& w = getWindowContext().weapons()[m_weapon];
  placeClientCentred(m_hWnd, 720, 640, m_pOwner ? m_pOwner->getHandle() : nullptr);
  m_pack = w.defaultPack;
  drawAll();
  createWeaponPanelButtons(this);
  updateNavigation();
  settleDialogPlacement(*this, "WeaponInfo");
  if (!m_canvas.exists()) {
    getWindowContext().showMessageBox(m_pOwner ? m_pOwner->getHandle() : nullptr,
                                      "メモリが不足しています。ウィンドウを開くことができません。", "注意", MB_OK);
    askToClose();
  }
  return 1;
}

// Restoring the bare picture first matters because text is drawn with a transparent background and
// would pile up. The null troop means that no particular troop's supply is given.
void KRVCWeaponInfoWindow::drawAll() {
  if (!m_canvas.exists()) return;
  m_canvas.restore(nullptr);
  KRVCCanvas::Painter painter(m_canvas);
  KRVCWeaponDrawing drawing = makeWeaponDrawing();
  drawing.drawWeaponSummary(painter.dc(), m_weapon, -1);
  drawing.drawMoveTable(painter.dc(), m_pack, m_weapon, m_highSpeed != 0);
  drawing.drawPackSupply(painter.dc(), m_pack, m_weapon, nullptr);
  drawing.drawArmamentTable(painter.dc(), m_pack, m_weapon, getWindowContext().panelSheet(), 0, 296, 0);
}

// Repaints from the canvas only; the caller must have redrawn that part of the canvas already.
void KRVCWeaponInfoWindow::restoreAndRedraw(const RECT& area) {
  InvalidateRect(m_hWnd, &area, FALSE);
  UpdateWindow(m_hWnd);
}

// The latches are set before the early return, so the buttons are right even when the pack does
// not change.
void KRVCWeaponInfoWindow::showPack(int pack) {
  for (int p = 0; p < KRVC_PACK_COUNT; ++p) {
    if (auto* button = dynamic_cast<qkCSkinButton*>(fromHandle(GetDlgItem(m_hWnd, kPack0 + p)))) {
      button->m_bLatched = p == pack ? 1 : 0;
      InvalidateRect(button->getHandle(), nullptr, FALSE);
    }
  }
  if (pack == m_pack) return;
  m_pack = pack;
  if (!m_canvas.exists()) return;
  for (const RECT& r : {kMoveArea, kSupplyArea, kArmsArea}) m_canvas.restore(&r);
  {
    // The braces end the painter's life before UpdateWindow paints from the same canvas.
    KRVCCanvas::Painter painter(m_canvas);
    KRVCWeaponDrawing drawing = makeWeaponDrawing();
    drawing.drawMoveTable(painter.dc(), m_pack, m_weapon, m_highSpeed != 0);
    drawing.drawPackSupply(painter.dc(), m_pack, m_weapon, nullptr);
    drawing.drawArmamentTable(painter.dc(), m_pack, m_weapon, getWindowContext().panelSheet(), 0, 296, 0);
  }
  for (const RECT& r : {kMoveArea, kSupplyArea, kArmsArea}) InvalidateRect(m_hWnd, &r, FALSE);
  UpdateWindow(m_hWnd);
}

void KRVCWeaponInfoWindow::setMoveMode(bool highSpeed) {
  // Kept so that later pack and weapon changes draw the table in the same mode.
  m_highSpeed = highSpeed ? 1 : 0;
  showMoveMode(m_hWnd, kNormalMove, kFastMove, m_canvas, kMoveArea, m_pack, m_weapon, highSpeed);
  if (!m_canvas.exists()) return;
  restoreAndRedraw(kMoveArea);
}

// Hides the buttons that lead nowhere: a neighbour of -1, a transformWeapon of 0 and packs this
// weapon cannot use.
void KRVCWeaponInfoWindow::updateNavigation() {
  KRVCWindowContext& context = getWindowContext();
  const KRVCWeaponListState& list = context.weaponList();
  KRVCWeaponNeighbours n = findWeaponNeighbours(list, context.filterType(list.filter), m_weapon);
  m_prevWeapon = n.previous;
  m_nextWeapon = n.next;
  const KRVCWeapon& w = context.weapons()[m_weapon];
  ShowWindow(GetDlgItem(m_hWnd, kPrevious), m_prevWeapon >= 0 ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(m_hWnd, kNext), m_nextWeapon >= 0 ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(m_hWnd, kBaseForm), w.transformWeapon != 0 ? SW_SHOW : SW_HIDE);
  for (int p = 0; p < KRVC_PACK_COUNT; ++p) {
    HWND item = GetDlgItem(m_hWnd, kPack0 + p);
    if (auto* button = dynamic_cast<qkCSkinButton*>(fromHandle(item))) button->m_bLatched = p == m_pack ? 1 : 0;
    ShowWindow(item, w.isPackUsable(p) ? SW_SHOW : SW_HIDE);
  }
}

void KRVCWeaponInfoWindow::showWeapon(int weapon) {
  const auto& weapons = getWindowContext().weapons();
  // Also rejects the -1 of a missing neighbour. Past this point the pack returns to the new
  // weapon's default.
  if (weapon < 0 || weapon >= static_cast<int>(weapons.size())) return;
  m_weapon = weapon;
  m_pack = weapons[weapon].defaultPack;
  drawAll();
  updateNavigation();
  InvalidateRect(m_hWnd, nullptr, FALSE);
  UpdateWindow(m_hWnd);
  getWindowContext().updateWeaponInfoSlot(m_slot, weapon);
}

int KRVCWeaponInfoWindow::onCommand(qkCMessage& msg, UINT id, UINT code) {
  switch (id) {
    case kPrevious: showWeapon(m_prevWeapon); return 1;
    case kNext: showWeapon(m_nextWeapon); return 1;
    // transformWeapon is an index plus 1: 13 opens weapon 12, and 0 becomes -1, which showWeapon
    // ignores.
    case kBaseForm: showWeapon(getWindowContext().weapons()[m_weapon].transformWeapon - 1); return 1;
    case kClose: askToClose(); return 1;
    case kNormalMove: setMoveMode(false); return 1;
    case kFastMove: setMoveMode(true); return 1;
    case IDOK:
    case IDCANCEL: return 1;  // Enter and Escape do nothing here
    default:
      if (id >= kPack0 && id < kPack0 + KRVC_PACK_COUNT) {
        showPack(static_cast<int>(id - kPack0));
        return 1;
      }
      return 0;
  }
}

int KRVCWeaponInfoWindow::onMessage(qkCMessage& msg) {
  if (answerPicturePaint(m_hWnd, msg, m_canvas.handle())) return 1;
  switch (msg.message) {
    // A dragged window stays within reach.
    case WM_MOVING: clampMovingRect(*reinterpret_cast<RECT*>(msg.lParam)); break;
    case WM_CTLCOLORSTATIC: msg.result = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH)); return 1;
    case WM_CLOSE:
    case WM_RBUTTONDOWN: askToClose(); return 1;
    // Every slot saves under this one name, so the window destroyed last decides the stored
    // placement.
    case WM_DESTROY: savePlacement("WeaponInfo"); return 0;
  }
  return qkCModelessDialog::onMessage(msg);
}
